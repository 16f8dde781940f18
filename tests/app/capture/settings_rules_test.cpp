// The settings dialog's rules and the LAN board search, without a window.
#include "board_adapters/board_search.h"
#include "capture/settings_rules.h"
#include "image/geometry/monitor_table.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Only the characters of the address are checked, so 300 passes as an octet, and a trailing space
// fails. The port must be digits within 0..65535, so a minus sign, a letter, 65536 and a too-long
// digit string all fail. Two empty fields are accepted. When both fields are wrong, only Address
// is reported.
TEST(SettingsRules, ConnectionFieldChecks) {
    using r57::capture::SettingsProblem;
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
    // The streamed text quotes the failing pair, so a trailing space stays visible.
    for (const Case &c : cases) {
        EXPECT_EQ(r57::capture::checkConnectionFields(c.address, c.port), c.expected)
            << "'" << c.address << "' '" << c.port << "'";
    }
}

// An empty field gives the default 60001, and leading zeros are read as decimal, so "0080" gives
// 80.
TEST(SettingsRules, PortFieldValue) {
    EXPECT_EQ(r57::capture::portFromField(""), 60001);
    EXPECT_EQ(r57::capture::portFromField("65535"), 65535);
    EXPECT_EQ(r57::capture::portFromField("0080"), 80);
}

// An entry yields an address only in the form "address (model)". The not-found text, an empty
// entry and a bare address all yield an empty string.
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
        EXPECT_EQ(r57::capture::addressFromBoardListEntry(c.entry), c.address) << c.entry;
    }
}

// Entry i gets the number i + 1, because n is read as the index before it is incremented. The
// final n becomes the count.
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

// Per the expectation, the five device names map in order to "Display 1", "Display 2", "Display
// 5", the bare "DISPLAY7" and "Display 3".
TEST(SettingsRules, MonitorListNaming) {
    const std::array<std::string, 5> texts{"Display 1", "Display 2", "Display 3", "Display 4",
                                           "Display 5"};
    const auto table = tableOfNames(
        {"\\\\.\\DISPLAY12", "DISPLAY2", "\\\\.\\DISPLAY5", "\\\\.\\DISPLAY7", "X\\DISPLAY43"});
    const std::vector<std::string> expected{"Display 1", "Display 2", "Display 5", "DISPLAY7",
                                            "Display 3"};
    EXPECT_EQ(r57::capture::monitorListEntries(table, texts), expected);
}

// 1001 against 1000 is refused while 1002 is allowed, so the boundary lies between them.
TEST(SettingsRules, SearchOnlyAfterTwoSeconds) {
    EXPECT_FALSE(r57::capture::boardSearchAllowed(1001, 1000));
    EXPECT_TRUE(r57::capture::boardSearchAllowed(1002, 1000));
}

// A scripted board library: three boards answer the broadcast; one has the
// right model, one does not answer the model query, one is another product.
const char *g_list = "127.0.0.2;127.0.0.3;127.0.0.4;127.0.0.5";
// At -1 the fake reports the real string length. Any other value is reported as the length
// whatever the buffer holds.
int g_listLength = -1;

// Copies the list and its terminator into the caller's buffer. An empty list leaves both the
// buffer and the length untouched and still returns success.
int fakeList(char *list, int *length) {
    const std::size_t n = std::strlen(g_list);
    if (n > 0) {
        std::memcpy(list, g_list, n + 1);
        *length = g_listLength >= 0 ? g_listLength : static_cast<int>(n);
    }
    return 0;
}

// Only .2 (R-57) and .4 (X-99) answer the model query, and other addresses fail with -1. It also
// checks that the search queries with local port 60001.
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

// .3 fails the model query and .4 reports X-99, so only .2 is listed, formatted as "address
// (model)".
TEST(BoardSearch, KeepsBoardsWhoseModelStartsWithR) {
    g_list = "127.0.0.2;127.0.0.3;127.0.0.4;127.0.0.5"; // text after the last ";" is ignored
    g_listLength = -1;
    const auto entries = r57::adapters::searchBoards({fakeList, fakeType}, 60001, "none");
    EXPECT_EQ(entries, std::vector<std::string>{"127.0.0.2 (R-57)"});
}

TEST(BoardSearch, NothingQualifyingListsTheNotFoundText) {
    // An empty list, a board that does not answer, and a model not starting with R each leave
    // nothing, so only the caller's not-found text is listed.
    for (const char *list : {"", "127.0.0.3;", "127.0.0.4;"}) {
        g_list = list;
        g_listLength = -1;
        EXPECT_EQ(r57::adapters::searchBoards({fakeList, fakeType}, 60001, "Board not found"),
                  std::vector<std::string>{"Board not found"})
            << list;
    }
}

TEST(BoardSearch, ALengthBeyondTheBufferIsCut) {
    g_list = "127.0.0.2;";
    // The reported length of 2^30 far exceeds the text, yet the one board is still found.
    g_listLength = 1 << 30;
    EXPECT_EQ(r57::adapters::searchBoards({fakeList, fakeType}, 60001, "none"),
              std::vector<std::string>{"127.0.0.2 (R-57)"});
}

} // namespace
