// The simulated board's scan, written by the boardsim program and read as
// the program reads a capture (load, whiten, detect), shows its projected
// area where the detection finds it, for each monitor shape and mark colour.
#include "image/composition/load_board_image.h"
#include "image/composition/whiten_board_image.h"
#include "image/detection/detect.h"
#include "scan_image.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace r57;

class ScanDetect : public ::testing::Test {
protected:
    r57::testing::TempFolder m_folder{"boardsim-detect"};
    const std::filesystem::path &m_dir = m_folder.path();
};

int runBoardsim(const std::string &args) {
    const std::string cmd = "'" BOARDSIM_PATH "' " + args;
    const int raw = std::system(cmd.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST_F(ScanDetect, DetectionFindsTheProjectedAreaForEachMonitorAndColour) {
    struct Monitor {
        int width, height;
    };
    const char *colours[] = {"white", "red", "green", "blue", "black"};
    for (const Monitor monitor : {Monitor{1024, 768}, Monitor{1920, 1080}}) {
        for (int colour = 0; colour < 5; ++colour) {
            const std::string label = std::to_string(monitor.width) + "x" +
                                      std::to_string(monitor.height) + " " + colours[colour];
            boardsim::ScanSpec spec;
            spec.monitorWidth = monitor.width;
            spec.monitorHeight = monitor.height;
            spec.markColour = *boardsim::markColourByName(colours[colour]);
            spec.seed = static_cast<std::uint32_t>(11 + colour);
            const auto file = m_dir / "scan.png";
            ASSERT_EQ(runBoardsim("--write-scan '" + file.string() + "' --scan-size 2400x1800" +
                                  " --monitor " + label.substr(0, label.find(' ')) +
                                  " --mark-colour " + colours[colour] + " --seed " +
                                  std::to_string(spec.seed)),
                      0)
                << label;

            // The area a projector set up for the board shows: centred,
            // the monitor's shape, 85 to 92 % of the sheet one way.
            const auto area = boardsim::scanLayout(spec).monitorCorners;
            const double width = area[2].x - area[3].x;
            const double height = area[3].y - area[0].y;
            EXPECT_NEAR(width / height, static_cast<double>(monitor.width) / monitor.height, 0.01)
                << label;
            EXPECT_TRUE((width >= 0.85 * spec.width && width <= 0.92 * spec.width) ||
                        (height >= 0.85 * spec.height && height <= 0.92 * spec.height))
                << label;
            EXPECT_NEAR((area[0].y + area[3].y) / 2, spec.height / 2.0, 1) << label;
            EXPECT_NEAR((area[2].x + area[3].x) / 2, spec.width / 2.0, 1) << label;

            image::BoardImage board;
            ASSERT_EQ(image::LoadBoardImage(file, {}, board), image::kLoadOk) << label;
            image::WhitenBoardImage(board.body);
            image::ProjectionCorners corners;
            ASSERT_EQ(image::Detect(board.body, colour, false, corners), 0) << label;
            ASSERT_FALSE(corners.allZero()) << label;
            // A few pixels off at most: coloured rings have a black outline
            // that their colour class does not count, and the detection
            // extends the marks' edges linearly over a keystoned area.
            for (std::size_t i = 0; i < 4; ++i) {
                EXPECT_NEAR(corners.p[i].x, area[i].x, 8) << label << " corner " << i;
                EXPECT_NEAR(corners.p[i].y, area[i].y, 8) << label << " corner " << i;
            }
        }
    }
}

} // namespace
