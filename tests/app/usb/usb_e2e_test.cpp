// The channel with its real worker against the simulated board on a folder
// that stands for the board's drive.
#include "usb_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

// Declared so that posix_spawn can hand the test's own environment to the simulated board
// unchanged.
extern char **environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Owns one simulated board process for the life of a test. The destructor ends the process with
// SIGTERM and reaps it with waitpid, so no child outlives the fixture.
class Board {
public:
    // argv holds pointers into program and args, both of which outlive the posix_spawn call. The
    // program path comes first as argv[0], and the list ends with the null that posix_spawn
    // requires.
    explicit Board(std::vector<std::string> args) {
        std::vector<char *> argv;
        std::string program = BOARDSIM_PATH;
        argv.push_back(program.data());
        for (auto &a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        // On failure m_pid goes back to -1, so started() reports false and the destructor signals
        // nothing.
        if (::posix_spawn(&m_pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
            m_pid = -1;
        }
    }
    ~Board() {
        // Only a started child is signalled; kill with a pid of -1 would reach every process the
        // test may signal.
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }
    bool started() const { return m_pid > 0; }

private:
    pid_t m_pid = -1;
};

// Checks the condition before each deadline test, so one that already holds returns true without
// sleeping; otherwise it polls every 20 ms until limit has passed.
bool waitFor(const std::function<bool()> &condition, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

class UsbEndToEnd : public ::testing::Test {
protected:
    // The board gets a fixed model and info set, which are the values the capture test reads back
    // from the result. Any extra arguments are appended after them. Readiness means cmd/ exists in
    // the drive folder, and that wait is allowed up to 60 s.
    void startBoard(std::vector<std::string> extra) {
        std::vector<std::string> args{
            "--usb",      "R-57=" + drive.string(), "--model", "R-57S", "--info",
            "100,0,50,7", "--capture-time",         "1"};
        args.insert(args.end(), extra.begin(), extra.end());
        board = std::make_unique<Board>(args);
        ASSERT_TRUE(board->started());
        ASSERT_TRUE(waitFor([&] { return fs::is_directory(drive / "cmd"); }, 60s));
    }

    // The capture as the program runs it: find, clean up, start the worker, send.
    void sendCapture() {
        std::string root;
        ASSERT_TRUE(channel.FindBoardDrive(root));
        // The root is expected as the drive path with a slash appended, and ModelText as the
        // drive's label followed by a space.
        EXPECT_EQ(root, drive.string() + "/");
        EXPECT_EQ(ModelText, "R-57 ");
        // Old progress, result and command files are removed before the worker starts, so the
        // first answer read comes from this capture.
        channel.DeleteProgressFile(root);
        channel.DeleteResultFile(root);
        channel.DeleteCommandFile(root);
        ASSERT_TRUE(channel.StartCommunicationThread());
        // Generous: the machine may be loaded; the retry path is covered elsewhere.
        ASSERT_EQ(channel.SendBoardCommand(r57::usb::BoardCommandCapture, 20000, true), 0);
    }

    // Polls as the progress dialog does until a result arrives; the progress values seen.
    std::vector<int> pollUntilResult() {
        std::vector<int> progress;
        const auto end = std::chrono::steady_clock::now() + 120s;
        // Each round reads the volume start, then the response. A progress answer adds its value
        // in order, and a result ends the poll. After 120 s a non-fatal failure is recorded and
        // the values seen so far are returned.
        while (std::chrono::steady_clock::now() < end) {
            channel.ReadBoardVolumeStart();
            const int answer = channel.ReadBoardResponse();
            if (answer == r57::usb::ResponseResult) {
                return progress;
            }
            if (answer == r57::usb::ResponseProgress) {
                progress.push_back(channel.GetBoardProgress());
            }
            std::this_thread::sleep_for(50ms);
        }
        ADD_FAILURE() << "no result within the limit";
        return progress;
    }

    r57::testing::BoardFolder folder; // only for its prepared, empty mount table
    fs::path drive = fs::path(folder.root()) / "drive";
    r57::testing::ScriptUi ui;
    r57::ports::SystemClock clock;
    std::string ModelText;
    // A copy of the folder's roots that points simulatedDrives at drive/ under the label R-57. It
    // depends on folder and drive being declared above it, because members are initialized in
    // declaration order.
    r57::platform::DriveRoots roots = [this] {
        auto r = folder.roots();
        r.simulatedDrives = "R-57=" + drive.string();
        return r;
    }();
    r57::usb::UsbChannel channel{{ui, clock, ModelText, roots}};
    // Declared last, so it is destroyed first: the board process is stopped before the channel and
    // the folder go away.
    std::unique_ptr<Board> board;
};

} // namespace

// Expects progress that never falls, starts above 0 and ends at or below 100. The result must
// carry the --info values and the last letter of the --model argument. The image must start with
// the PNG signature, result.bin must be gone once read, and the Ui must show no message.
TEST_F(UsbEndToEnd, CaptureThroughProgressToResultAndImage) {
    startBoard({});
    sendCapture();
    const auto progress = pollUntilResult();

    ASSERT_FALSE(progress.empty()) << "the board reports progress before its result";
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_GT(progress.front(), 0);
    EXPECT_LE(progress.back(), 100);
    r57::usb::UsbResultRecord result;
    channel.GetBoardResult(result);
    EXPECT_EQ(result.Magic, 0x01234567u);
    EXPECT_EQ(result.Status, 0);
    EXPECT_EQ(result.ErrorCode, 0);
    EXPECT_EQ(result.Value1, 100);
    EXPECT_EQ(result.Value2, 0);
    EXPECT_EQ(result.Value3, 50);
    EXPECT_EQ(result.Value4, 7);
    EXPECT_EQ(result.ModelVariant, 'S');

    std::ifstream image(drive / "GBImage.png", std::ios::binary);
    std::string head(8, '\0');
    ASSERT_TRUE(image.read(head.data(), 8));
    EXPECT_EQ(head, "\x89PNG\r\n\x1a\n");
    EXPECT_FALSE(fs::exists(drive / "cmd/result.bin")) << "a read result is deleted";
    EXPECT_TRUE(channel.StopCommunicationThread());
    EXPECT_TRUE(ui.messages.empty());
}

// With this fault argument the result must carry status 3 and error code 3, and no image may be
// written.
TEST_F(UsbEndToEnd, BoardErrorArrivesAsStatus3WithItsCode) {
    startBoard({"--usb-fault", "status3:3"});
    sendCapture();
    pollUntilResult();
    r57::usb::UsbResultRecord result;
    channel.GetBoardResult(result);
    EXPECT_EQ(result.Status, 3);
    EXPECT_EQ(result.ErrorCode, 3);
    EXPECT_FALSE(fs::exists(drive / "GBImage.png"));
}

// Once the board has renamed cmd/ to cmd.vanished, a read must find nothing and the worker must
// still stop cleanly.
TEST_F(UsbEndToEnd, VanishingFolderLeavesNothingToRead) {
    startBoard({"--usb-fault", "vanish-rename"});
    sendCapture();
    ASSERT_TRUE(waitFor([&] { return fs::exists(drive / "cmd.vanished"); }, 120s));
    EXPECT_EQ(channel.ReadBoardResponse(), r57::usb::ResponseNothing);
    EXPECT_TRUE(channel.StopCommunicationThread());
}
