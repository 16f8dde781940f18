// Hundreds of captures and feeds in a row through the workflows, against
// boardsim over loopback and a drive folder, with a fault drawn for each:
// afterwards nothing may be left behind. Real threads, sockets, files and
// clock, in a network namespace of its own; the workflows run with short
// waits and limits set through their working values. The draw's seed is
// random and printed; R57_SOAK_SEED replays one.
#include "board_adapters/boardlink_channel.h"
#include "board_adapters/usb_board_channel.h"
#include "capture/capture_workflow.h"
#include "capture/feed_workflow.h"
#include "capture/headless_main_window.h"
#include "image/codecs/read_image_file.h"
#include "own_network.h"
#include "ports/usb_protocol.h"
#include "process_figures.h"
#include "soak_boards.h"
#include "soak_ports.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>

namespace r57::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using capture::CaptureEnd;
using capture::FeedEnd;

constexpr int Operations = 300;
constexpr int LocalPort = 61141;
constexpr long RssGrowthLimitKb = 10 * 1024;

enum class Fault {
    Clean,
    Refused,       // the board refuses the capture command
    Busy,          // the board reports busy
    Password,      // the board is locked; the user answers, errs or gives up
    Failed,        // the board fails halfway through the scan
    StreamCut,     // the image stream ends halfway
    NoConnectBack, // the image never comes
    Silent,        // the board stops answering
    Cancel,        // the user cancels at a random poll
    UsbFailure,    // result status 2
    UsbError,      // result status 3 with an error code
    UsbStall,      // progress stops: the 30-second stall
    DriveVanishes, // the board's drive goes away at a random moment of the scan
};

const char *faultName(Fault fault) {
    static const std::map<Fault, const char *> names{{Fault::Clean, "clean"},
                                                     {Fault::Refused, "refused"},
                                                     {Fault::Busy, "busy"},
                                                     {Fault::Password, "password"},
                                                     {Fault::Failed, "failed"},
                                                     {Fault::StreamCut, "stream-cut"},
                                                     {Fault::NoConnectBack, "no-connect-back"},
                                                     {Fault::Silent, "silent"},
                                                     {Fault::Cancel, "cancel"},
                                                     {Fault::UsbFailure, "usb-status2"},
                                                     {Fault::UsbError, "usb-status3"},
                                                     {Fault::UsbStall, "usb-stall"},
                                                     {Fault::DriveVanishes, "drive-vanishes"}};
    return names.at(fault);
}

struct Operation {
    bool usb = false;
    bool feed = false;
    Fault fault = Fault::Clean;
};

// The short waits and limits of the run: every path of the workflows is
// taken as in the program, only sooner. The board needs well under the
// command settle to acknowledge; a stall is 31 ticks, about a second.
capture::WorkflowTimings soakTimings() {
    capture::WorkflowTimings t;
    t.pollInterval = 25ms;
    t.stallTick = 30ms;
    t.commandSettle = 400ms;
    t.imageAppearLimit = 1500ms;
    t.receptionLimit = 30s;
    t.usbImageWait = 500ms;
    t.usbFeedSettle = 50ms;
    return t;
}
constexpr auto UsbPassInterval = 10ms;
constexpr int UsbResponseTimeoutMs = 100; // a missing drive costs this each poll
// How long the LAN cancel board scans and feeds, and the polls at which the
// user may press Cancel: some presses come after the board has finished.
// A USB scan takes the quick boards' 0.05 s, some polls.
constexpr const char *CancelJobSeconds = "0.3";
constexpr int LastLanCancelPoll = 12;
constexpr int LastUsbCancelPoll = 4;

// Weights: clean the most, the slow ones rarer. A LAN capture that
// receives an image takes the board library's fixed 2 s (1 s before it
// listens, 1 s of idle receives at the end), a silent board its 2.6 s
// presence check; so most operations go over USB.
constexpr double UsbShare = 0.8;
constexpr std::array<std::pair<Fault, int>, 9> LanFaults{{{Fault::Clean, 8},
                                                          {Fault::Refused, 8},
                                                          {Fault::Busy, 8},
                                                          {Fault::Password, 8},
                                                          {Fault::Failed, 8},
                                                          {Fault::StreamCut, 4},
                                                          {Fault::NoConnectBack, 3},
                                                          {Fault::Silent, 1},
                                                          {Fault::Cancel, 6}}};
constexpr std::array<std::pair<Fault, int>, 6> UsbFaults{{{Fault::Clean, 35},
                                                          {Fault::UsbFailure, 8},
                                                          {Fault::UsbError, 8},
                                                          {Fault::UsbStall, 2},
                                                          {Fault::DriveVanishes, 6},
                                                          {Fault::Cancel, 8}}};

template <std::size_t N>
Fault drawFault(std::mt19937 &random, const std::array<std::pair<Fault, int>, N> &faults) {
    std::array<int, N> weights{};
    for (std::size_t i = 0; i < N; ++i) {
        weights[i] = faults[i].second;
    }
    std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());
    return faults[pick(random)].first;
}

// boardsim's --usb-fault for a fault; the others need none.
std::string usbFaultOption(Fault fault) {
    switch (fault) {
    case Fault::UsbFailure:
        return "status2";
    case Fault::UsbError:
        return "status3:3";
    case Fault::UsbStall:
        return "stall";
    default:
        return "";
    }
}

// How each fault may end; a capture or feed that ends otherwise is a finding.
std::set<CaptureEnd> allowedCaptureEnds(Fault fault) {
    switch (fault) {
    case Fault::Clean:
        return {CaptureEnd::Composed};
    case Fault::Refused:
    case Fault::Failed:
    case Fault::UsbError:
        return {CaptureEnd::Refused};
    case Fault::Busy:
    case Fault::UsbFailure: // the board's status 2 reads as busy
        return {CaptureEnd::Busy};
    case Fault::Password:
        return {CaptureEnd::Composed, CaptureEnd::PasswordCancelled};
    case Fault::StreamCut:
        // The board closes early as if done: the library cannot tell, the
        // image does not load.
        return {CaptureEnd::OpenFailed, CaptureEnd::NoImage};
    case Fault::NoConnectBack:
        return {CaptureEnd::NoImage};
    case Fault::Silent:
        return {CaptureEnd::NoBoard, CaptureEnd::BoardLost, CaptureEnd::Refused,
                CaptureEnd::NoImage};
    case Fault::Cancel:
        // The board may finish before the press; a USB board answers the
        // cancel command with its result.
        return {CaptureEnd::Cancelled, CaptureEnd::Composed, CaptureEnd::Refused};
    case Fault::UsbStall:
        return {CaptureEnd::Stalled};
    case Fault::DriveVanishes:
        // Late in the scan a missing drive may be the board writing its
        // image: the capture waits for it and may stall first.
        return {CaptureEnd::BoardLost, CaptureEnd::Stalled};
    }
    return {};
}

std::set<FeedEnd> allowedFeedEnds(const Operation &op) {
    if (op.usb) {
        // The feed only writes its command; the board's faults are its scans'.
        return {FeedEnd::Done};
    }
    switch (op.fault) {
    case Fault::Busy:
        return {FeedEnd::Busy};
    case Fault::Password:
        return {FeedEnd::Done, FeedEnd::PasswordCancelled};
    case Fault::Silent:
        return {FeedEnd::NoBoard, FeedEnd::BoardLost, FeedEnd::Busy};
    case Fault::Cancel:
        return {FeedEnd::Cancelled, FeedEnd::Done};
    case Fault::Failed:
        // The board still reports the failure of an earlier capture.
        return {FeedEnd::Done, FeedEnd::Failed};
    default:
        return {FeedEnd::Done};
    }
}

class FixedScreen final : public ports::ScreenSource {
public:
    bool CaptureProjectorDisplay(image::Raster &screenshot) override {
        screenshot = image::Raster(64, 48);
        return true;
    }
};

// The image window: whether the last capture shown was composed from a
// complete scan of the board's size.
class CheckingView final : public capture::ScanView {
public:
    CheckingView(int width, int height) : m_width(width), m_height(height) {}
    void showScan(image::ComposedScan scan) override {
        loaded = scan.composed() && scan.loadedWidth == m_width && scan.loadedHeight == m_height;
    }
    bool loaded = false;

private:
    int m_width;
    int m_height;
};

const char *envText(const char *name) {
    const char *text = std::getenv(name);
    return text != nullptr && *text != '\0' ? text : nullptr;
}

std::string describe(int index, const Operation &op) {
    return "operation " + std::to_string(index) + ": " + (op.usb ? "USB " : "LAN ") +
           (op.feed ? "feed" : "capture") + ", " + faultName(op.fault);
}

TEST(CaptureSoak, FaultsInARowLeaveNothingBehind) {
    // First, while the process has one thread and no socket.
    std::string why;
    const bool ownNetwork = envText("R57_SOAK_SHARED_NETWORK") == nullptr && enterOwnNetwork(why);
    const unsigned seed =
        envText("R57_SOAK_SEED") != nullptr
            ? static_cast<unsigned>(std::strtoul(envText("R57_SOAK_SEED"), nullptr, 10))
            : std::random_device{}();
    ::setenv("BOARDLINK_TRACE", "0", 1);                         // before any library call
    const bool verbose = envText("R57_SOAK_VERBOSE") != nullptr; // one line per operation
    std::printf("soak: %d operations, seed %u (replay: R57_SOAK_SEED=%u)\n", Operations, seed,
                seed);
    std::printf("soak: network: %s\n",
                ownNetwork ? "a namespace of its own"
                           : ("the machine's (UDP 6011 and the ports may be contended" +
                              (why.empty() ? std::string() : ": " + why) + ")")
                                 .c_str());
    std::fflush(stdout);
    std::mt19937 random(seed);
    const auto started = std::chrono::steady_clock::now();

    TempFolder work;
    const fs::path dataFolder = work.path() / "data";
    const fs::path savedFolder = work.path() / "saved";
    fs::create_directories(dataFolder);
    if (!writeScanImage(work.path())) {
        FAIL() << "boardsim cannot write its scan";
    }

    // One LAN board per fault; the cancel board scans and feeds long enough
    // to be cancelled.
    std::map<Fault, LanBoard> lan;
    const std::vector<std::pair<Fault, std::vector<std::string>>> lanSetups{
        {Fault::Clean, {}},
        {Fault::Refused, {"--capture-ack", "21"}},
        {Fault::Busy, {"--busy"}},
        {Fault::Password, {"--password", "42"}},
        {Fault::Failed, {"--fail-capture"}},
        {Fault::StreamCut, {"--abort-stream"}},
        {Fault::NoConnectBack, {"--no-connect-back"}},
        {Fault::Silent, {}},
        {Fault::Cancel, {"--capture-time", CancelJobSeconds, "--feed-time", CancelJobSeconds}}};
    int host = 41;
    for (const auto &[fault, options] : lanSetups) {
        auto &board =
            lan.try_emplace(fault, "127.0.0." + std::to_string(host++), options, work.path())
                .first->second;
        if (fault != Fault::Silent) {
            ASSERT_TRUE(board.start()) << board.log();
        }
    }
    UsbBoard usbBoard(work.path() / "drive", work.path());
    std::optional<std::string> usbFault; // the running USB board's
    // A stalled scan never ends on the board: until it starts again it
    // answers the next capture with busy.
    bool usbBoardStuck = false;

    config::IniSettings texts;
    SoakUi ui;
    ports::SystemClock clock;
    capture::HeadlessMainWindow window;
    adapters::BoardlinkChannel lanChannel;
    capture::WorkingValues values;
    values.timings = soakTimings();
    platform::DriveRoots drives = platform::systemDriveRoots();
    drives.simulatedDrives = usbBoard.declaration();
    usb::UsbChannel usbChannel(
        {ui, clock, values.ModelText, drives, UsbPassInterval, UsbResponseTimeoutMs});
    adapters::UsbBoardChannelAdapter usbAdapter(usbChannel);
    CheckingView imageWindow(ScanWidth, ScanHeight);
    const capture::WorkflowPorts ports{ui,    clock,  window,     lanChannel,  usbAdapter,
                                       texts, values, dataFolder, &imageWindow};
    FixedScreen screen;

    int imagesChecked = 0;
    int composed = 0;
    int cleanCaptures = 0;
    bool handOverOk = true;
    struct Tally {
        int count = 0;
        double seconds = 0;
        void add(std::chrono::steady_clock::time_point since) {
            ++count;
            seconds +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
        }
    };
    std::map<std::string, Tally> tally;
    Tally boardStarts; // boards started again between operations
    ProcessFigures baseline;

    for (int i = 0; i < Operations; ++i) {
        Operation op;
        if (i == 0) {
            op = {false, false, Fault::Clean}; // the baseline capture
        } else {
            op.usb = std::bernoulli_distribution(UsbShare)(random);
            op.feed = std::bernoulli_distribution(0.4)(random);
            op.fault = op.usb ? drawFault(random, UsbFaults) : drawFault(random, LanFaults);
        }
        const std::string what = describe(i, op);

        std::deque<std::string> passwords;
        if (op.fault == Fault::Password) {
            const int answer = std::uniform_int_distribution<int>(0, 3)(random);
            passwords = answer == 0   ? std::deque<std::string>{}
                        : answer == 1 ? std::deque<std::string>{"7", "42"}
                                      : std::deque<std::string>{"42"};
        }
        const int cancelAt = op.fault == Fault::Cancel
                                 ? std::uniform_int_distribution<int>(
                                       1, op.usb ? LastUsbCancelPoll : LastLanCancelPoll)(random)
                                 : -1;
        ui.script(passwords, cancelAt);
        if (op.fault == Fault::DriveVanishes) {
            // Unplugged at a random moment of the scan: the first report at
            // or past a percentage (the board reports 100 before its result).
            const int at = std::uniform_int_distribution<int>(0, 100)(random);
            ui.onProgress = [&usbBoard, at, gone = false](int percent) mutable {
                if (!gone && percent >= at) {
                    gone = true;
                    usbBoard.vanish();
                }
            };
        }

        capture::CaptureRequest request;
        capture::BoardConnection &connection = request.connection.emplace();
        connection.BoardPort = LocalPort;
        request.screenshot = &screen;
        request.tasks.show = true;
        // Every capture also saved automatically into one folder: a name
        // each, never one lost.
        request.tasks.autoSave = capture::AutoSaveTask{savedFolder, output::FileTypeCode::Jpeg};
        if (op.usb) {
            connection.ConnectMode = capture::ConnectionMode::Usb;
            // The clean board also serves the cancel and the unplugging;
            // after an unplugging it starts again on a fresh folder.
            const std::string fault = usbFaultOption(op.fault);
            if (usbFault != fault || usbBoard.vanished()) {
                const auto startedAt = std::chrono::steady_clock::now();
                // A USB feed only writes its command: the board ends it at once.
                ASSERT_TRUE(usbBoard.start(fault, {"--feed-time", "0"})) << what << usbBoard.log();
                usbFault = fault;
                usbBoardStuck = false;
                boardStarts.add(startedAt);
            }
        } else {
            connection.ConnectMode = capture::ConnectionMode::Network;
            LanBoard &board = lan.at(op.fault);
            connection.BoardAddress = board.address();
            if (op.fault == Fault::Silent) {
                // Silent from the start or partway through; a fresh process each time.
                const int after = std::bernoulli_distribution(0.5)(random) ? 0 : 3;
                const auto startedAt = std::chrono::steady_clock::now();
                ASSERT_TRUE(board.start({"--silent-after", std::to_string(after)})) << what;
                boardStarts.add(startedAt);
            }
        }

        imageWindow.loaded = false;
        const bool &loaded = imageWindow.loaded;

        // On a finding, the board's own account of the operation.
        const auto boardLog = [&] {
            const std::string log = op.usb ? usbBoard.log() : lan.at(op.fault).log();
            const std::size_t tail = 4000;
            return "\n--- board log (end) ---\n" +
                   (log.size() > tail ? log.substr(log.size() - tail) : log);
        };
        const auto opStarted = std::chrono::steady_clock::now();
        if (op.feed) {
            values.LastBoardCommandTime = 0; // the user waited between presses
            const capture::FeedOutcome outcome = capture::FeedWorkflow(ports).run(request);
            EXPECT_TRUE(allowedFeedEnds(op).count(outcome.end) == 1)
                << what << " ended " << static_cast<int>(outcome.end) << " (" << ui.lastMessage
                << ")" << boardLog();
        } else {
            const capture::CaptureOutcome outcome = capture::CaptureWorkflow(ports).run(request);
            // A scan can end before the drawn moment of the unplugging: the
            // board's last progress file may be read empty as it is rewritten,
            // and its result comes next. Then nothing went wrong.
            const Fault met =
                op.fault == Fault::DriveVanishes && !usbBoard.vanished() ? Fault::Clean : op.fault;
            const std::set<CaptureEnd> allowed = op.fault == Fault::UsbStall && usbBoardStuck
                                                     ? std::set<CaptureEnd>{CaptureEnd::Busy}
                                                     : allowedCaptureEnds(met);
            usbBoardStuck = usbBoardStuck ||
                            (op.fault == Fault::UsbStall && outcome.end == CaptureEnd::Stalled);
            EXPECT_TRUE(allowed.count(outcome.end) == 1)
                << what << " ended " << static_cast<int>(outcome.end) << " (" << ui.lastMessage
                << ")" << boardLog();
            if (outcome.end == CaptureEnd::Composed) {
                ++composed;
                EXPECT_FALSE(outcome.autoSaved.empty()) << what << ": " << outcome.autoSaveError;
                imagesChecked += loaded ? 1 : 0;
            }
            if (op.fault == Fault::Clean) {
                ++cleanCaptures;
                handOverOk = handOverOk && outcome.end == CaptureEnd::Composed && loaded;
            }
        }
        if (verbose) {
            std::printf("soak: %s ended (%s)\n", what.c_str(), ui.lastMessage.c_str());
        }
        tally[std::string(op.usb ? "usb " : "lan ") + (op.feed ? "feed " : "capture ") +
              faultName(op.fault)]
            .add(opStarted);
        // Every way out gives the main window back with nothing left running.
        EXPECT_TRUE(window.buttonsAttached) << what;
        EXPECT_TRUE(window.keepVisibleTimerRunning) << what;
        EXPECT_FALSE(values.AutoPlayBlocked) << what;
        EXPECT_FALSE(ui.progressOpen || ui.dialogMisuse) << what;
        if (i == 0) {
            ASSERT_TRUE(handOverOk) << "the first, clean capture failed\n"
                                    << lan.at(Fault::Clean).log();
            baseline = takeProcessFigures();
        }
    }

    const ProcessFigures after = takeProcessFigures();
    const bool portFree = tcpPortBindsAtOnce(LocalPort);
    const int leftFiles = entriesIn(dataFolder);
    // The automatic saves: one whole image per composed capture, nothing else.
    int savedWhole = 0;
    std::set<std::string> savedNames;
    for (const fs::directory_entry &entry : fs::directory_iterator(savedFolder)) {
        savedNames.insert(entry.path().filename().string());
        image::Raster saved;
        savedWhole += image::readImageFile(entry.path(), saved).status == image::ReadStatus::Ok &&
                              !saved.empty()
                          ? 1
                          : 0;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    for (const auto &[what, kind] : tally) {
        std::printf("soak:   %4d x %-28s %6.1f s\n", kind.count, what.c_str(), kind.seconds);
    }
    std::printf("soak:   %4d x %-28s %6.1f s\n", boardStarts.count, "board started again",
                boardStarts.seconds);
    std::printf("soak: descriptors %d -> %d, threads %d -> %d, resident memory %ld kB -> %ld kB "
                "(%+ld kB)\n",
                baseline.descriptors, after.descriptors, baseline.threads, after.threads,
                baseline.residentKb, after.residentKb, after.residentKb - baseline.residentKb);
    std::printf("soak: port %d binds at once: %s; files left in the data folder: %d\n", LocalPort,
                portFree ? "yes" : "no", leftFiles);
    std::printf("soak: clean captures %d, all complete: %s; composed %d, images checked %d\n",
                cleanCaptures, handOverOk ? "yes" : "no", composed, imagesChecked);
    std::printf("soak: saved automatically %zu files, %d whole\n", savedNames.size(), savedWhole);
    std::printf("soak: %.1f s for %d operations (seed %u)\n", seconds, Operations, seed);
    std::fflush(stdout);

    EXPECT_EQ(after.descriptors, baseline.descriptors);
    EXPECT_EQ(after.threads, baseline.threads);
    EXPECT_TRUE(portFree);
    EXPECT_EQ(leftFiles, 0);
    EXPECT_TRUE(handOverOk);
    EXPECT_EQ(imagesChecked, composed);
    EXPECT_EQ(static_cast<int>(savedNames.size()), composed);
    EXPECT_EQ(savedWhole, composed);
    EXPECT_LT(after.residentKb - baseline.residentKb, RssGrowthLimitKb);
}

} // namespace
} // namespace r57::testing
