// Printing through a real CUPS queue: a private scheduler with a cups-pdf
// queue (cups_queue.sh). The job's options and pages come from the
// scheduler's debug log and page log, the page as drawn from the document
// file the scheduler keeps.
#include "gui/output/print_controller.h"

#include "../shell/qt_app.h"
#include "temp_folder.h"

#include <QPrinter>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace r57::output {
namespace {

// The queue name is passed to cups_queue.sh when it starts and stops, matched at the start of
// page-log lines, and expected as the dialog's default printer.
constexpr const char *kQueue = "R57TEST";

// Gives the command's exit code, or -1 when the shell did not exit normally, for example when it
// was killed by a signal.
int run(const std::string &command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Gives everything the command wrote to standard output, or an empty string if the pipe could not
// be opened.
std::string capture(const std::string &command) {
    std::string out;
    if (FILE *pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            out.append(buffer, n);
        }
        ::pclose(pipe);
    }
    return out;
}

class CupsPrint : public ::testing::Test {
protected:
    // Starts one private scheduler for the whole suite. The script writes the socket path to
    // standard output and its reasons for any failure to standard error, and each goes to its own
    // file.
    static void SetUpTestSuite() {
        testApp();
        s_folder = new r57::testing::TempFolder;
        const std::string script = std::string(R57_TEST_SOURCE_DIR) + "/cups_queue.sh";
        const int status = run(script + " start " + s_folder->path().string() + " " + kQueue +
                               " > " + (s_folder->path() / "socket").string() + " 2> " +
                               (s_folder->path() / "why").string());
        if (status == 0) {
            std::string socket = r57::testing::readBytes(s_folder->path() / "socket");
            // Trailing newlines are removed so that CUPS_SERVER gets a bare socket path; the CUPS
            // client in this process and in its children then talks to this scheduler.
            socket.erase(socket.find_last_not_of('\n') + 1);
            ::setenv("CUPS_SERVER", socket.c_str(), 1);
            s_started = true;
        } else {
            // The script's error output is kept so that each test can say why it failed or was
            // skipped.
            s_why = r57::testing::readBytes(s_folder->path() / "why");
        }
    }
    // Runs even when the start failed, so the script's stop must cope with a folder where nothing
    // is running.
    static void TearDownTestSuite() {
        const std::string script = std::string(R57_TEST_SOURCE_DIR) + "/cups_queue.sh";
        run(script + " stop " + s_folder->path().string() + " " + kQueue);
        delete s_folder;
    }
    void SetUp() override {
        // A failed start makes every test skip, unless R57_REQUIRE_CUPS is set, in which case
        // every test fails.
        if (!s_started) {
            // CI sets R57_REQUIRE_CUPS: there the queue must work.
            if (std::getenv("R57_REQUIRE_CUPS") != nullptr) {
                FAIL() << "CUPS could not be started: " << s_why;
            }
            GTEST_SKIP() << "CUPS could not be started: " << s_why;
        }
    }

    static std::filesystem::path dir() { return s_folder->path(); }

    // Waits for job `id` in the page log; its line, or empty.
    static std::string waitForJob(int id) {
        // The trailing space keeps job 1 from matching the line of job 12, and rfind at position 0
        // is a starts-with test.
        const std::string key = std::string(kQueue) + " root " + std::to_string(id) + " ";
        // Polls up to 300 times at 100 ms, about 30 seconds, because the scheduler logs a page
        // only after the job's filters finish.
        for (int i = 0; i < 300; ++i) {
            std::istringstream log(r57::testing::readBytes(dir() / "log" / "page_log"));
            for (std::string line; std::getline(log, line);) {
                if (line.rfind(key, 0) == 0) {
                    return line;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return {};
    }
    // Counts the job control files in the spool, whose names begin with "c0". A test takes its new
    // job's id as this count plus one, which needs the scheduler to number jobs from 1 in order
    // and keep each control file.
    static int jobCount() {
        int count = 0;
        for (const auto &entry : std::filesystem::directory_iterator(dir() / "spool")) {
            count += entry.path().filename().string().rfind("c0", 0) == 0 ? 1 : 0;
        }
        return count;
    }
    // Gives the error_log lines tagged with this job. The trailing space in the tag keeps job 1
    // from picking up the lines of job 10.
    static std::string jobLog(int id) {
        std::istringstream log(r57::testing::readBytes(dir() / "log" / "error_log"));
        const std::string tag = "[Job " + std::to_string(id) + "] ";
        std::string lines;
        for (std::string line; std::getline(log, line);) {
            if (line.find(tag) != std::string::npos) {
                lines += line + "\n";
            }
        }
        return lines;
    }

    static r57::testing::TempFolder *s_folder;
    static bool s_started;
    static std::string s_why;
};

r57::testing::TempFolder *CupsPrint::s_folder = nullptr;
bool CupsPrint::s_started = false;
std::string CupsPrint::s_why;

// Builds a source whose merge always gives a black raster of the given size, with the same size
// recorded as the loaded one.
OutputSource source(int width, int height) {
    OutputSource s;
    s.merge = [=] { return std::optional<image::Raster>(image::Raster(width, height, {0, 0, 0})); };
    s.loadedWidth = width;
    s.loadedHeight = height;
    return s;
}

struct Box {
    // The -1 edges mean that no dark pixel was seen. Width and height stay 0 when the page could
    // not be rendered.
    int left = -1, top = -1, right = -1, bottom = -1, width = 0, height = 0;
};

// The dark pixels' bounding box of page 1 of a PDF rendered at 72 dpi
// (one pixel per point).
Box darkBox(const std::filesystem::path &pdf, const std::filesystem::path &work) {
    Box box;
    // With -singlefile and -gray, pdftoppm writes a single page.pgm and adds no page number to the
    // name.
    if (run("pdftoppm -r 72 -gray -singlefile '" + pdf.string() + "' '" + (work / "page").string() +
            "'") != 0) {
        return box;
    }
    std::ifstream in(work / "page.pgm", std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> box.width >> box.height >> maxValue;
    // Skips the single whitespace byte that ends the PGM header, so that the first pixel is not
    // lost. The read assumes one byte per sample.
    in.get();
    std::string pixels((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Starts left and top past the far edge. A page with no dark pixel keeps left=width,
    // top=height and right=bottom=-1.
    box.left = box.width;
    box.top = box.height;
    for (int y = 0; y < box.height; ++y) {
        for (int x = 0; x < box.width; ++x) {
            if (static_cast<unsigned char>(pixels[static_cast<std::size_t>(y * box.width + x)]) <
                128) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
        }
    }
    return box;
}

TEST_F(CupsPrint, ThreeUncollatedCopiesOfALandscapePageWithTheImageInsideTheMargin) {
    config::IniSettings settings;
    PrintController controller(settings, nullptr);
    std::vector<std::string> messages;
    controller.setMessageSink(
        [&](const std::string &, const std::string &text) { messages.push_back(text); });
    double resolution = 0;
    controller.setPrintDialog([&](QPrinter &printer) {
        EXPECT_EQ(printer.printerName().toStdString(), kQueue) << "the default printer";
        EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
        // Three copies are asked for in the dialog, so the count has to reach CUPS through the
        // QPrinter.
        printer.setCopyCount(3);
        resolution = printer.resolution();
        return true;
    });
    const int before = jobCount();
    // 400 x 300 merged at 2x the output size: the output size decides.
    OutputSource s = source(800, 600);
    s.loadedWidth = 400;
    s.loadedHeight = 300;
    EXPECT_EQ(controller.printActionClick(true, s), PrintResult::Printed);
    EXPECT_TRUE(messages.empty());
    // Only valid if no other job reached the spool since `before` was taken.
    const int id = before + 1;

    const std::string pageLine = waitForJob(id);
    ASSERT_FALSE(pageLine.empty()) << "no job in the page log";
    EXPECT_NE(pageLine.find(" total 3 "), std::string::npos) << pageLine;
    const std::string log = jobLog(id);
    // In the CUPS filter interface, argv[3] is the job title and argv[4] is the copy count.
    EXPECT_NE(log.find("argv[3]=\"Scanslate\""), std::string::npos);
    EXPECT_NE(log.find("argv[4]=\"3\""), std::string::npos);
    // Collated copies would be three pages of one copy each.
    EXPECT_NE(log.find("PAGE: 1 3"), std::string::npos) << log;
    // No Collate option may reach the filters at all.
    EXPECT_EQ(log.find("Collate"), std::string::npos);

    // The document as the program sent it.
    char document[32];
    // The scheduler keeps the job's first document as d followed by the five-digit job id and
    // -001, for example d00004-001 for job 4.
    std::snprintf(document, sizeof document, "d%05d-001", id);
    const std::string info = capture("pdfinfo " + (dir() / "spool" / document).string());
    // 842 x 595 points is A4 in landscape.
    EXPECT_NE(info.find("Page size:       842 x 595 pts"), std::string::npos) << info;
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    const Box box = darkBox(dir() / "spool" / document, dir());
    ASSERT_GT(resolution, 0);
    // Converts a margin of 100 printer dots into points. At 600 dpi that gives 12 pt, so the
    // height is 595-24=571, the width is 571*4/3≈761.3, and the left edge is (842-761.3)/2≈40.3.
    const double margin = 100 * 72.0 / resolution;
    // 4:3 in the landscape box: full height between the margins, centred.
    const double height = 595 - 2 * margin;
    const double width = height * 4 / 3;
    EXPECT_NEAR(box.top, margin, 1.5);
    // bottom and right are the last dark row and column, so adding 1 gives the far edge to compare
    // with.
    EXPECT_NEAR(box.bottom + 1, 595 - margin, 1.5);
    EXPECT_NEAR(box.left, (842 - width) / 2, 1.5);
    EXPECT_NEAR(box.right + 1, (842 + width) / 2, 1.5);
    // And the queue made its PDF of it.
    bool produced = false;
    // cups-pdf writes its output into the out folder, and any .pdf file there counts.
    for (const auto &entry : std::filesystem::directory_iterator(dir() / "out")) {
        produced = produced || entry.path().extension() == ".pdf";
    }
    EXPECT_TRUE(produced);
}

TEST_F(CupsPrint, CancelledDialogPrintsNothingAndSaysNothing) {
    config::IniSettings settings;
    PrintController controller(settings, nullptr);
    std::vector<std::string> messages;
    controller.setMessageSink(
        [&](const std::string &, const std::string &text) { messages.push_back(text); });
    controller.setPrintDialog([](QPrinter &) { return false; });
    const int before = jobCount();
    // A cancelled dialog must stop the print with either value of the first argument, without a
    // job and without a message.
    EXPECT_EQ(controller.printActionClick(true, source(40, 30)), PrintResult::Stopped);
    EXPECT_EQ(controller.printActionClick(false, source(40, 30)), PrintResult::Stopped);
    EXPECT_EQ(jobCount(), before);
    EXPECT_TRUE(messages.empty());
}

TEST_F(CupsPrint, RefusingQueueAndFailedMergeShowTheMessage) {
    config::IniSettings settings;
    PrintController controller(settings, nullptr);
    std::vector<std::string> messages;
    controller.setMessageSink(
        [&](const std::string &, const std::string &text) { messages.push_back(text); });
    controller.setPrintDialog([](QPrinter &) { return true; });
    // The queue is shared by the whole suite, so it is made to accept jobs again before the merge
    // failure is tested, and before later tests run.
    ASSERT_EQ(run(std::string("cupsreject ") + kQueue), 0);
    EXPECT_EQ(controller.printActionClick(true, source(40, 30)), PrintResult::Refused);
    ASSERT_EQ(run(std::string("cupsaccept ") + kQueue), 0);
    OutputSource broken = source(40, 30);
    // An empty optional stands for a merge that failed.
    broken.merge = [] { return std::optional<image::Raster>(); };
    EXPECT_EQ(controller.printActionClick(true, broken), PrintResult::Refused);
    EXPECT_EQ(messages, (std::vector<std::string>{settings.MsgPrintErr, settings.MsgPrintErr}));
}

TEST_F(CupsPrint, CommandLinePrintsTheSavedFileTheSameWay) {
    const std::filesystem::path file = dir() / "saved.png";
    // ImageMagick's convert makes a 300x300 black PNG.
    ASSERT_EQ(run("convert -size 300x300 xc:black '" + file.string() + "'"), 0);
    const int before = jobCount();
    ASSERT_EQ(run(std::string(R57_CLI) + " print '" + file.string() + "' --printer " + kQueue +
                  " --copies 3"),
              0);
    const std::string pageLine = waitForJob(before + 1);
    EXPECT_NE(pageLine.find(" total 3 "), std::string::npos) << pageLine;
    EXPECT_NE(jobLog(before + 1).find("PAGE: 1 3"), std::string::npos);
    // A queue that does not exist must make the command exit with status 1.
    EXPECT_EQ(run(std::string(R57_CLI) + " print '" + file.string() + "' --printer NoSuchQueue"),
              1);
}

} // namespace
} // namespace r57::output
