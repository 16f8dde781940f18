// r57cli detect and compose end to end, on scans made by the simulated
// board's generator (PNG as the board sends them, and the same as JPEG).
#include "image/composition/load_board_image.h"
#include "scan_image.h"

#include "image_files.h"
#include "reference_jpeg.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace r57::image {
namespace {

// status stays -1 unless the shell exited normally.
struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Reads the whole file as bytes. A file that cannot be opened gives an empty string.
std::string slurp(const std::filesystem::path &p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Wraps the text in single quotes for the shell. Each quote inside becomes '\'' (close, escaped
// quote, reopen), so it's becomes 'it'\''s'.
std::string quote(const std::string &s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs r57cli through the shell with stdout and stderr sent to files in dir. Each run overwrites
// the previous run's files.
CliRun runCli(const std::vector<std::string> &args, const std::filesystem::path &dir) {
    std::string cmd = quote(R57CLI_PATH);
    for (const auto &a : args)
        cmd += " " + quote(a);
    const auto out = dir / "stdout.txt";
    const auto err = dir / "stderr.txt";
    cmd += " >" + quote(out.string()) + " 2>" + quote(err.string());
    CliRun r;
    const int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

class CliImage : public ::testing::Test {
protected:
    // Made once for all the tests: the seeded scan as PNG, the same pixels as a JPEG at quality
    // 92, the monitor corners the generator placed, and a 1024 x 768 screenshot whose blue is 200
    // in the upper half and 120 in the lower.
    static void SetUpTestSuite() {
        s_dir = new r57::testing::TempFolder;
        boardsim::ScanSpec spec; // 2400 x 1800, monitor 1024 x 768, red marks
        spec.seed = 3;
        const auto png = boardsim::generateScanPng(spec);
        test::writeBytes(s_dir->path() / "GBImage.png", png);
        const boardsim::ScanImage scan = boardsim::generateScan(spec);
        test::writeBytes(
            s_dir->path() / "scan.jpg",
            r57::testing::referenceJpeg(scan.width, scan.height, 3, scan.rgb, {.quality = 92}));
        s_monitor = boardsim::scanLayout(spec).monitorCorners;
        std::vector<std::uint8_t> shot;
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x)
                shot.insert(shot.end(), {20, 40, static_cast<std::uint8_t>(y < 384 ? 200 : 120)});
        test::writeBytes(s_dir->path() / "shot.png",
                         test::encodePng({1024, 768, 2, 8, false, shot, {}, {}}));
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    static std::filesystem::path at(const char *name) { return s_dir->path() / name; }

    static r57::testing::TempFolder *s_dir;
    static std::array<boardsim::PointF, 4> s_monitor;
};

// The static members are defined out of class, empty until SetUpTestSuite runs.
r57::testing::TempFolder *CliImage::s_dir = nullptr;
std::array<boardsim::PointF, 4> CliImage::s_monitor{};

TEST_F(CliImage, DetectFindsTheMonitorOnPngAndJpegScans) {
    for (const char *file : {"GBImage.png", "scan.jpg"}) {
        const CliRun r = runCli({"detect", at(file).string(), "--mark-colour", "1"}, s_dir->path());
        ASSERT_EQ(r.status, 0) << r.err;
        const auto j = nlohmann::json::parse(r.out);
        ASSERT_EQ(j.at("corners").size(), 4u);
        EXPECT_EQ(j.at("missing"), nlohmann::json::array());
        for (std::size_t i = 0; i < 4; ++i) {
            const int x = j["corners"][i][0];
            const int y = j["corners"][i][1];
            // The tolerance is 2% of the scan size: under 48 px in x and under 36 px in y.
            EXPECT_LT(std::abs(x - s_monitor[i].x), 0.02 * 2400) << file << " corner " << i;
            EXPECT_LT(std::abs(y - s_monitor[i].y), 0.02 * 1800) << file << " corner " << i;
        }
    }
}

TEST_F(CliImage, DetectWithAnotherColourFindsNothing) {
    const CliRun r =
        runCli({"detect", at("GBImage.png").string(), "--mark-colour", "2"}, s_dir->path());
    ASSERT_EQ(r.status, 0) << r.err;
    // Without marks of that colour, detect still exits with 0. It reports all four corners as
    // [0,0] and names all four as missing.
    EXPECT_EQ(nlohmann::json::parse(r.out),
              nlohmann::json::parse(R"({"corners": [[0,0],[0,0],[0,0],[0,0]],
                  "missing": ["top-left", "top-right", "bottom-right", "bottom-left"]})"));
}

TEST_F(CliImage, ComposeWritesEachFormatAtTheBoardsSize) {
    // The upper-case OUT.PNG is accepted like the rest. A non-zero first corner shows that the
    // marks were found.
    for (const char *name : {"out.jpg", "OUT.PNG", "out.jpeg", "out.pdf"}) {
        const auto out = at(name);
        const CliRun r = runCli({"compose", at("GBImage.png").string(), at("shot.png").string(),
                                 "-o", out.string(), "--mark-colour", "1", "--json"},
                                s_dir->path());
        ASSERT_EQ(r.status, 0) << name << ": " << r.err;
        ASSERT_TRUE(std::filesystem::exists(out)) << name;
        const auto j = nlohmann::json::parse(r.out);
        EXPECT_EQ(j.at("width"), 2400);
        EXPECT_EQ(j.at("height"), 1800);
        EXPECT_NE(j.at("corners")[0][0], 0);
    }
    const std::string pdf = slurp(at("out.pdf"));
    EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
    // The PNG: projection inside the found area, paper outside it.
    BoardImage b;
    ASSERT_EQ(LoadBoardImage(at("OUT.PNG"), {}, b), kLoadOk);
    EXPECT_EQ(b.body.width(), 2400);
    EXPECT_EQ(b.body.height(), 1800);
    const auto &m = s_monitor;
    // The column is the middle of the top edge. The rows are 30% and 70% down the left edge,
    // inside the screenshot's upper and lower halves. The 6 of slack allows for resampling.
    const int cx = static_cast<int>((m[0].x + m[1].x) / 2);
    const int upper = static_cast<int>(m[0].y + (m[3].y - m[0].y) * 0.3);
    const int lower = static_cast<int>(m[0].y + (m[3].y - m[0].y) * 0.7);
    const Rgb top = b.body.pixel(cx, upper), bottom = b.body.pixel(cx, lower);
    EXPECT_NEAR(top.b, 200, 6);
    EXPECT_NEAR(bottom.b, 120, 6);
    EXPECT_NEAR(top.g, 40, 6);
    // A corner pixel far from the monitor area keeps the white of the paper.
    EXPECT_EQ(b.body.pixel(5, 5), (Rgb{255, 255, 255}));
}

TEST_F(CliImage, ComposeWithoutMarksUsesTheDefaultPosition) {
    // A tenth of the display the image window would fit on the screen: by
    // default the screenshot's own (1024 x 768), else the one --screen gives.
    const struct {
        std::vector<std::string> screen;
        const char *corner;
    } cases[] = {{{}, "[76, 57]"}, {{"--screen", "1920x1080"}, "[112, 84]"}};
    for (const auto &c : cases) {
        std::vector<std::string> args{"compose",
                                      at("scan.jpg").string(),
                                      at("shot.png").string(),
                                      "-o",
                                      at("default.png").string(),
                                      "--mark-colour",
                                      "3",
                                      "--json"};
        args.insert(args.end(), c.screen.begin(), c.screen.end());
        const CliRun r = runCli(args, s_dir->path());
        ASSERT_EQ(r.status, 0) << r.err;
        const auto j = nlohmann::json::parse(r.out);
        EXPECT_EQ(j["corners"][0], nlohmann::json::parse(c.corner)) << c.corner;
        EXPECT_EQ(j["detected"][2], nlohmann::json::parse("[0, 0]"));
    }
}

TEST_F(CliImage, BadArgumentsAndFilesFailWithAMessage) {
    struct Case {
        std::vector<std::string> args;
        int status;
        // The empty default is found at offset 0 in any text. Cases without a message therefore
        // check only the status and that something was written to stderr.
        const char *says = ""; // part of the message
    };
    const std::string board = at("GBImage.png").string(), shot = at("shot.png").string();
    const std::string out = at("x.png").string();
    const Case cases[] = {
        {{"detect", at("missing.png").string()}, 4, "(code -1)"},
        {{"detect", shot, "--mark-colour", "5"}, 2},
        {{"detect"}, 2},
        {{"--settings", at("absent.ini").string(), "detect", board}, 2},
        {{"compose", board, shot, "-o", at("out.gif").string()}, 2},
        {{"compose", board, shot}, 2},
        {{"compose", board, shot, "-o", out, "--screen", "wide"}, 2},
        {{"compose", board, shot, "-o", out, "--strips", "5"}, 2},
        {{"compose", board, at("stdout.txt").string(), "-o", out}, 4},
        {{"compose", board, shot, "-o", (s_dir->path() / "no" / "such" / "dir.png").string()},
         4,
         ": No such file or directory"},
    };
    for (const Case &c : cases) {
        const CliRun r = runCli(c.args, s_dir->path());
        // The first two arguments identify which case failed.
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << (c.args.size() > 1 ? c.args[1] : "");
        EXPECT_FALSE(r.err.empty());
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

} // namespace
} // namespace r57::image
