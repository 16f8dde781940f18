// The window-free rules of the main window, the settings dialog and the marks.
#include "config/ui/boardsearch.h"
#include "config/ui/settingsrules.h"
#include "image/ui/markergeometry.h"
#include "image/ui/markerring.h"
#include "image/ui/monitortable.h"
#include "shell/mainwindowmodel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using r57::image::Rgb;

TEST(MainWindowRules, PositionSitsFivePercentFromTheTopRightCorner) {
    struct Case {
        int w, h, left, top;
    };
    for (const Case c : {Case{1920, 1080, 1614, 54}, Case{1024, 768, 763, 38},
                         Case{800, 600, 550, 30}, Case{1366, 768, 1088, 38}}) {
        const auto p = r57::shell::mainWindowPosition(c.w, c.h);
        EXPECT_EQ(p.left, c.left) << c.w << "x" << c.h;
        EXPECT_EQ(p.top, c.top) << c.w << "x" << c.h;
    }
}

TEST(MainWindowRules, OnlyTheTopStripDrags) {
    EXPECT_TRUE(r57::shell::backgroundPressStartsDrag(0));
    EXPECT_TRUE(r57::shell::backgroundPressStartsDrag(22));
    EXPECT_FALSE(r57::shell::backgroundPressStartsDrag(23));
    EXPECT_FALSE(r57::shell::backgroundPressStartsDrag(81));
}

TEST(MainWindowRules, MarkColoursByIndex) {
    using r57::shell::markColourForIndex;
    EXPECT_EQ(markColourForIndex(0), (Rgb{255, 255, 255}));
    EXPECT_EQ(markColourForIndex(1), (Rgb{255, 0, 0}));
    EXPECT_EQ(markColourForIndex(2), (Rgb{0, 255, 0}));
    EXPECT_EQ(markColourForIndex(3), (Rgb{0, 0, 255}));
    EXPECT_EQ(markColourForIndex(4), (Rgb{0, 0, 0}));
    EXPECT_FALSE(markColourForIndex(5));
    EXPECT_FALSE(markColourForIndex(-1));
}

TEST(MainWindowRules, MarkButtonAlternatesOnAndOff) {
    r57::capture::WorkingValues v;
    v.MarkClicksEnabled = true;
    v.MarkColourIndex = 1;
    auto first = r57::shell::toggleMarksState(v);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->show);
    EXPECT_EQ(first->colour, (Rgb{255, 0, 0}));
    EXPECT_FALSE(v.MarkPhase);
    auto second = r57::shell::toggleMarksState(v);
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->show);
    EXPECT_FALSE(v.MarksShown);
    EXPECT_TRUE(v.MarkPhase);
}

TEST(MainWindowRules, IndexOutsideTheColoursNeverShowsButStillFlipsThePhase) {
    r57::capture::WorkingValues v;
    v.MarkClicksEnabled = true;
    v.MarkColourIndex = 5;
    v.MarkColour = Rgb{0, 0, 255};
    for (int click = 0; click < 4; ++click) {
        const bool phaseBefore = v.MarkPhase;
        auto request = r57::shell::toggleMarksState(v);
        ASSERT_TRUE(request);
        EXPECT_FALSE(request->show);
        EXPECT_FALSE(v.MarksShown);
        EXPECT_NE(v.MarkPhase, phaseBefore);
        EXPECT_EQ(v.MarkColour, (Rgb{0, 0, 255})); // the old colour stays
    }
}

TEST(MainWindowRules, MarkClicksDisabledChangeNothing) {
    r57::capture::WorkingValues v;
    v.MarkClicksEnabled = false;
    EXPECT_FALSE(r57::shell::toggleMarksState(v));
    EXPECT_TRUE(v.MarkPhase);
    EXPECT_FALSE(v.MarksShown);
}

TEST(SettingsRules, ConnectionFieldChecks) {
    using r57::config::SettingsProblem;
    struct Case {
        const char *address;
        const char *port;
        SettingsProblem expected;
    };
    const Case cases[] = {
        {"192.168.0.300", "60001", SettingsProblem::None}, // only the characters count
        {"192.168.0.a", "60001", SettingsProblem::Address},
        {"", "", SettingsProblem::None},
        {"10.0.0.1", "65535", SettingsProblem::None},
        {"10.0.0.1", "0", SettingsProblem::None},
        {"10.0.0.1", "65536", SettingsProblem::Port},
        {"10.0.0.1", "99999999999999999999", SettingsProblem::Port},
        {"10.0.0.1", "80a", SettingsProblem::Port},
        {"10.0.0.1", "-1", SettingsProblem::Port},
        {"10.0.0.1 ", "80", SettingsProblem::Address},
        {"192.168.0.a", "80a", SettingsProblem::Address}, // both wrong: the address only
    };
    for (const Case &c : cases) {
        EXPECT_EQ(r57::config::checkConnectionFields(c.address, c.port), c.expected)
            << "'" << c.address << "' '" << c.port << "'";
    }
}

TEST(SettingsRules, PortFieldValue) {
    EXPECT_EQ(r57::config::portFromField(""), 60001);
    EXPECT_EQ(r57::config::portFromField("65535"), 65535);
    EXPECT_EQ(r57::config::portFromField("0080"), 80);
}

TEST(SettingsRules, BoardListEntryGivesItsAddress) {
    struct Case {
        const char *entry;
        const char *address;
    };
    const Case cases[] = {
        {"192.168.0.10 (R-57)", "192.168.0.10"},
        {"10.0.0.1 (R-58S)", "10.0.0.1"},
        {"127.0.0.2 (R-57-LONG-MODEL)", "127.0.0.2"},
        {"Board not found", ""},
        {"board.x (R-57)", ""}, // the first dot comes too late for an address
        {"", ""},
        {"192.168.0.10", ""}, // no model part
    };
    for (const Case &c : cases) {
        EXPECT_EQ(r57::config::addressFromBoardListEntry(c.entry), c.address) << c.entry;
    }
}

r57::image::MonitorTable tableOfNames(std::initializer_list<const char *> names) {
    r57::image::MonitorTable table;
    int n = 0;
    for (const char *name : names) {
        auto &e = table.entries[static_cast<std::size_t>(n)];
        e.number = ++n;
        e.deviceName = name;
    }
    table.count = n;
    return table;
}

TEST(SettingsRules, MonitorListNaming) {
    const std::array<std::string, 5> texts{"Display 1", "Display 2", "Display 3", "Display 4",
                                           "Display 5"};
    const auto table = tableOfNames(
        {"\\\\.\\DISPLAY12", "DISPLAY2", "\\\\.\\DISPLAY5", "\\\\.\\DISPLAY7", "X\\DISPLAY43"});
    const std::vector<std::string> expected{"Display 1", "Display 2", "Display 5", "DISPLAY7",
                                            "Display 3"};
    EXPECT_EQ(r57::config::monitorListEntries(table, texts), expected);
}

TEST(SettingsRules, MonitorTableFromScreens) {
    r57::image::MonitorTable table;
    std::vector<r57::image::ScreenArea> screens;
    for (int i = 0; i < 12; ++i) {
        screens.push_back({i * 100 - 100, 0, 100, 50, i == 1});
    }
    r57::image::fillMonitorTable(table, screens);
    EXPECT_EQ(table.count, 12);
    EXPECT_EQ(table.entries[0].deviceName, "DISPLAY1");
    EXPECT_EQ(table.entries[9].deviceName, "DISPLAY10");
    EXPECT_EQ(table.entries[0].left, -100);
    EXPECT_EQ(table.entries[0].right, 0);
    EXPECT_EQ(table.entries[1].flags, r57::image::MonitorPrimaryFlag);
    EXPECT_EQ(r57::image::monitorContaining(table, -1, 10), 0);
    EXPECT_EQ(r57::image::monitorContaining(table, 0, 10), 1);
    EXPECT_EQ(r57::image::monitorContaining(table, 0, 50), -1);
}

TEST(SettingsRules, SearchOnlyAfterTwoSeconds) {
    EXPECT_FALSE(r57::config::boardSearchAllowed(1001, 1000));
    EXPECT_TRUE(r57::config::boardSearchAllowed(1002, 1000));
}

// A scripted board library: three boards answer the broadcast; one has the
// right model, one does not answer the model query, one is another product.
const char *g_list = "127.0.0.2;127.0.0.3;127.0.0.4;127.0.0.5";
int g_listLength = -1;

int fakeList(char *list, int *length) {
    const std::size_t n = std::strlen(g_list);
    if (n > 0) {
        std::memcpy(list, g_list, n + 1);
        *length = g_listLength >= 0 ? g_listLength : static_cast<int>(n);
    }
    return 0;
}

int fakeType(const char *address, int localPort, char *model, int *length) {
    EXPECT_EQ(localPort, 60001);
    const std::string a(address);
    const char *answer = a == "127.0.0.2" ? "R-57" : a == "127.0.0.4" ? "X-99" : nullptr;
    if (answer == nullptr) {
        return -1;
    }
    std::strcpy(model, answer);
    *length = static_cast<int>(std::strlen(answer));
    return 0;
}

TEST(BoardSearch, KeepsBoardsWhoseModelStartsWithR) {
    g_list = "127.0.0.2;127.0.0.3;127.0.0.4;127.0.0.5"; // text after the last ";" is ignored
    g_listLength = -1;
    const auto entries = r57::config::searchBoards({fakeList, fakeType}, 60001, "none");
    EXPECT_EQ(entries, std::vector<std::string>{"127.0.0.2 (R-57)"});
}

TEST(BoardSearch, NothingQualifyingListsTheNotFoundText) {
    for (const char *list : {"", "127.0.0.3;", "127.0.0.4;"}) {
        g_list = list;
        g_listLength = -1;
        EXPECT_EQ(r57::config::searchBoards({fakeList, fakeType}, 60001, "Board not found"),
                  std::vector<std::string>{"Board not found"})
            << list;
    }
}

TEST(BoardSearch, ALengthBeyondTheBufferIsCut) {
    g_list = "127.0.0.2;";
    g_listLength = 1 << 30;
    EXPECT_EQ(r57::config::searchBoards({fakeList, fakeType}, 60001, "none"),
              std::vector<std::string>{"127.0.0.2 (R-57)"});
}

TEST(MarkerRules, Geometry) {
    struct Case {
        r57::image::ScreenArea monitor;
        int d, k, m;
    };
    const Case cases[] = {{{0, 0, 1024, 768}, 27, 4, 16}, {{0, 0, 1920, 1080}, 51, 8, 23}};
    for (const Case &c : cases) {
        const auto g = r57::image::computeMarkerGeometry(c.monitor);
        EXPECT_EQ(g.d, c.d);
        EXPECT_EQ(g.k, c.k);
        EXPECT_EQ(g.m, c.m);
    }
    // A monitor left of the primary one: the places follow its own rectangle.
    const auto g = r57::image::computeMarkerGeometry({-1024, 100, 1024, 768});
    EXPECT_EQ(g.places[0].x, -1024);
    EXPECT_EQ(g.places[0].y, 116);
    EXPECT_EQ(g.places[1].x, -27);
    EXPECT_EQ(g.places[1].y, 116);
    EXPECT_EQ(g.places[2].x, -27);
    EXPECT_EQ(g.places[2].y, 100 + 768 - 27 - 16);
    EXPECT_EQ(g.places[3].x, -1024);
    EXPECT_EQ(g.places[3].y, 100 + 768 - 27 - 16);
}

TEST(MarkerRules, RingPixels) {
    using r57::image::MarkerKeyColour;
    struct Case {
        Rgb mark;
        Rgb outline;
    };
    for (const Case c : {Case{{255, 0, 0}, {0, 0, 0}}, Case{{255, 255, 255}, {0, 0, 0}},
                         Case{{0, 0, 0}, {255, 255, 255}}}) {
        const auto ring = r57::image::renderMarkerRing(27, 4, c.mark);
        ASSERT_EQ(ring.width(), 27);
        ASSERT_EQ(ring.height(), 27);
        EXPECT_EQ(ring.pixel(0, 0), MarkerKeyColour);   // outside
        EXPECT_EQ(ring.pixel(26, 26), MarkerKeyColour); // outside
        EXPECT_EQ(ring.pixel(13, 13), MarkerKeyColour); // inside
        EXPECT_EQ(ring.pixel(13, 5), MarkerKeyColour);  // inside, next to the inner edge
        EXPECT_EQ(ring.pixel(13, 0), c.outline);        // outer outline
        EXPECT_EQ(ring.pixel(0, 13), c.outline);
        EXPECT_EQ(ring.pixel(13, 2), c.mark); // the ring
        EXPECT_EQ(ring.pixel(24, 13), c.mark);
        EXPECT_EQ(ring.pixel(13, 4), c.outline); // inner outline
        // Symmetric: the ring looks the same from every side.
        for (int y = 0; y < 27; ++y) {
            for (int x = 0; x < 27; ++x) {
                ASSERT_EQ(ring.pixel(x, y), ring.pixel(26 - x, y)) << x << "," << y;
                ASSERT_EQ(ring.pixel(x, y), ring.pixel(y, x)) << x << "," << y;
            }
        }
    }
}

} // namespace
