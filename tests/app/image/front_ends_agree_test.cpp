// The image window and r57cli compose a board scan the same way: for each
// input, the window's saved raster (offscreen) and r57cli compose's output
// are equal byte for byte, and a scan that does not compose gives both the
// same result code. Both read one settings file whose kernels are not the
// compiled-in ones.
#include "child_process.h"
#include "config/ini_file_io.h"
#include "gui/image/image_window.h"
#include "image/codecs/read_image_file.h"
#include "image_files.h"
#include "output/output_source.h"
#include "qt_app.h"
#include "scan_image.h"
#include "temp_folder.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace r57::image {
namespace {

namespace fs = std::filesystem;

constexpr int kHeader = 60; // strip heights as a board's page values give them
constexpr int kFooter = 40;

struct Case {
    const char *name;
    int markColour;           // 0 to 4, the class the detection looks for
    Size shot;                // the projector screenshot: 4:3 or 16:9
    bool strips = false;      // the board's values ask for the strips
    int dropMark = -1;        // a ring mark painted over
    const char *file = "png"; // png, text or empty
    int drawnColour = -1;     // the marks' colour when not markColour's
};

void PrintTo(const Case &c, std::ostream *os) {
    *os << c.name;
}

std::vector<std::uint8_t> rgbPng(int width, int height, const std::vector<std::uint8_t> &rgb) {
    return test::encodePng({width, height, 2, 8, false, rgb, {}, {}});
}

// A slide with detail everywhere, so that the smoothing shows.
std::vector<std::uint8_t> screenshotPng(Size size) {
    std::vector<std::uint8_t> rgb;
    rgb.reserve(static_cast<std::size_t>(size.width) * size.height * 3);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            rgb.insert(rgb.end(), {static_cast<std::uint8_t>((x * 7) ^ (y * 3)),
                                   static_cast<std::uint8_t>(y % 2 ? 40 : 210),
                                   static_cast<std::uint8_t>(x / 5)});
    return rgbPng(size.width, size.height, rgb);
}

std::vector<std::uint8_t> scanPng(const Case &c) {
    boardsim::ScanSpec spec;
    spec.width = 1200;
    spec.height = c.strips ? kHeader + 1728 + kFooter : 900;
    spec.monitorWidth = c.shot.width;
    spec.monitorHeight = c.shot.height;
    spec.markColour = *boardsim::markColourByName(
        std::to_string(c.drawnColour >= 0 ? c.drawnColour : c.markColour));
    spec.seed = 7;
    boardsim::ScanImage scan = boardsim::generateScan(spec);
    if (c.dropMark >= 0) {
        // Paper where the ring was.
        const boardsim::PointF centre = boardsim::scanLayout(spec).markCentres.at(c.dropMark);
        for (int y = static_cast<int>(centre.y) - 40; y < static_cast<int>(centre.y) + 40; ++y)
            for (int x = static_cast<int>(centre.x) - 40; x < static_cast<int>(centre.x) + 40; ++x)
                if (x >= 0 && y >= 0 && x < scan.width && y < scan.height)
                    std::memset(&scan.rgb[(static_cast<std::size_t>(y) * scan.width + x) * 3], 245,
                                3);
    }
    return rgbPng(scan.width, scan.height, scan.rgb);
}

bool sameRaster(const Raster &a, const Raster &b) {
    if (a.width() != b.width() || a.height() != b.height())
        return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.row(y), b.row(y), static_cast<std::size_t>(a.width()) * 3) != 0)
            return false;
    return true;
}

// r57cli's "(code N)" of a scan that did not compose.
std::optional<int> reportedCode(const std::string &err) {
    const std::size_t at = err.find("(code ");
    if (at == std::string::npos)
        return std::nullopt;
    return std::stoi(err.substr(at + 6));
}

class FrontEndsAgree : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() {
        s_dir = new r57::testing::TempFolder;
        // A sharpening kernel for large slides and none for small ones.
        std::ofstream(s_dir->path() / "settings.ini")
            << "[Filters]\nFilter0=0\nFilter1=-1\nFilter2=0\nFilter3=-1\nFilter4=8\n"
               "Filter5=-1\nFilter6=0\nFilter7=-1\nFilter8=0\nFilterDiv=4\n"
               "FilterL0=0\nFilterL1=0\nFilterL2=0\nFilterL3=0\nFilterL4=1\nFilterL5=0\n"
               "FilterL6=0\nFilterL7=0\nFilterL8=0\nFilterLDiv=1\n";
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    static r57::testing::TempFolder *s_dir;
};

r57::testing::TempFolder *FrontEndsAgree::s_dir = nullptr;

TEST_P(FrontEndsAgree, OnTheComposedRasterAndTheResultCode) {
    const Case &c = GetParam();
    testApp();
    const fs::path dir = s_dir->path();
    const fs::path ini = dir / "settings.ini";
    const fs::path board = dir / (std::string(c.name) + ".png");
    const fs::path shotFile = dir / (std::string(c.name) + "-shot.png");
    const fs::path cliOut = dir / (std::string(c.name) + "-cli.png");
    if (std::string(c.file) == "png")
        test::writeBytes(board, scanPng(c));
    else if (std::string(c.file) == "text")
        test::writeBytes(board, {'n', 'o', ' ', 'P', 'N', 'G'});
    else
        test::writeBytes(board, {});
    test::writeBytes(shotFile, screenshotPng(c.shot));

    // The program: the image window opens the scan with the screenshot.
    config::IniSettings settings;
    config::LoadIniSettings(settings, ini);
    ImageWindow window(settings);
    ImageWindowHost host;
    host.inputs = [&c] {
        ImageWindowInputs in;
        in.MarkColourIndex = c.markColour;
        in.BoardValue1 = kHeader;
        in.BoardValue3 = kFooter;
        return in;
    };
    host.showMessage = [](const std::string &) {};
    window.setHost(std::move(host));
    window.setStripMode(c.strips);
    Raster shot;
    ASSERT_EQ(readImageFile(shotFile, shot).status, ReadStatus::Ok);
    window.setScreenshot(std::move(shot));
    const int programCode = window.openBoardFile(board);

    // r57cli, told the screen the window fitted its display on.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    std::vector<std::string> argv{R57CLI_PATH,
                                  "--settings",
                                  ini.string(),
                                  "compose",
                                  board.string(),
                                  shotFile.string(),
                                  "-o",
                                  cliOut.string(),
                                  "--mark-colour",
                                  std::to_string(c.markColour),
                                  "--screen",
                                  std::to_string(screen.width()) + "x" +
                                      std::to_string(screen.height())};
    if (c.strips) {
        argv.push_back("--strips");
        argv.push_back(std::to_string(kHeader) + "," + std::to_string(kFooter));
    }
    const r57::testing::RunResult cli = r57::testing::runProgram(argv);

    if (programCode != 0) {
        EXPECT_NE(cli.exitCode, 0);
        EXPECT_EQ(reportedCode(cli.err), programCode) << cli.err;
        EXPECT_FALSE(fs::exists(cliOut));
        return;
    }
    ASSERT_EQ(cli.exitCode, 0) << cli.err;
    const output::OutputImage program = output::MakeOutputImage(window.outputSource());
    ASSERT_EQ(program.status, output::OutputImageStatus::Ok);
    Raster written;
    ASSERT_EQ(readImageFile(cliOut, written).status, ReadStatus::Ok);
    EXPECT_TRUE(sameRaster(program.image, written))
        << program.image.width() << "x" << program.image.height() << " against " << written.width()
        << "x" << written.height();
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, FrontEndsAgree,
    ::testing::Values(
        Case{"white_marks_4_3", 0, {1024, 768}}, Case{"red_marks_16_9", 1, {1280, 720}},
        Case{"green_marks_4_3", 2, {1024, 768}}, Case{"blue_marks_16_9", 3, {1280, 720}},
        Case{"black_marks_4_3", 4, {1024, 768}}, Case{"strips_16_9", 1, {1280, 720}, true},
        Case{"top_right_mark_missing", 1, {1024, 768}, false, 1},
        Case{"no_marks_of_its_colour", 3, {1024, 768}, false, -1, "png", 1},
        Case{"undecodable_file", 1, {1024, 768}, false, -1, "text"},
        Case{"empty_file", 1, {1024, 768}, false, -1, "empty"}),
    [](const auto &test) { return std::string(test.param.name); });

} // namespace
} // namespace r57::image
