// boardsim: a simulated capture whiteboard for the demo and the tests.
#include "board_state.h"
#include "lan_side.h"
#include "logger.h"
#include "net_util.h"
#include "png_writer.h"
#include "scan_image.h"
#include "usb_side.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace r57::boardsim;

// Raw command-line values. Sizes, colour and password are checked and converted after parsing.
// Password stays -1 when the option is absent, and then no password is set.
struct Options {
    std::string address;
    bool noBroadcast = false;
    bool noConnectBack = false;
    bool verbose = false;
    BoardBehaviour behaviour;
    int password = -1;
    int captureAck = 6;
    std::vector<int> info;
    std::string imagePath;
    std::string scanSize = "2400x1800";
    std::string monitorSize = "1024x768";
    std::string markColour = "red";
    std::uint32_t seed = 1;
    std::string writeScan;
    std::string usbDrive;
    std::string usbFault;
};

// Accepts exactly "<int>x<int>" or "<int>X<int>". sscanf must fill three fields, so "2400x1800"
// gives 2400 and 1800, while "2400x1800p" also fills the trailing char and is refused. Signs are
// not rejected here; checkScanSpec bounds the values.
bool parseSize(const std::string &text, int &width, int &height) {
    int w = 0;
    int h = 0;
    char x = 0;
    char extra = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X')) {
        return false;
    }
    width = w;
    height = h;
    return true;
}

// Reads the whole file as bytes, giving nullopt when it cannot be opened or the stream reports a
// bad read.
std::optional<std::vector<std::uint8_t>> readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
    if (in.bad()) {
        return std::nullopt;
    }
    return bytes;
}

// Creates or truncates the file. The stream is checked after close, so a failed open, write or
// final flush all return false.
bool writeFile(const std::string &path, const std::vector<std::uint8_t> &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

// The image the board sends: the given PNG, or a generated scan.
std::optional<std::vector<std::uint8_t>> boardImage(const Options &o, std::string &error) {
    // A given image passes through unchanged once its eight-byte PNG signature is checked;
    // otherwise a scan is generated from the size, monitor, colour and seed options.
    if (!o.imagePath.empty()) {
        auto bytes = readFile(o.imagePath);
        if (!bytes) {
            error = "cannot read " + o.imagePath;
            return std::nullopt;
        }
        if (!hasPngSignature(*bytes)) {
            error = o.imagePath + " is not a PNG file";
            return std::nullopt;
        }
        return bytes;
    }
    ScanSpec spec;
    // Each step stops at the first bad option and leaves its message in error for the caller to
    // log.
    if (!parseSize(o.scanSize, spec.width, spec.height)) {
        error = "--scan-size wants WIDTHxHEIGHT, got " + o.scanSize;
        return std::nullopt;
    }
    if (!parseSize(o.monitorSize, spec.monitorWidth, spec.monitorHeight)) {
        error = "--monitor wants WIDTHxHEIGHT, got " + o.monitorSize;
        return std::nullopt;
    }
    const auto colour = markColourByName(o.markColour);
    if (!colour) {
        error = "--mark-colour wants white, red, green, blue, black or 0 to 4";
        return std::nullopt;
    }
    spec.markColour = *colour;
    spec.seed = o.seed;
    // checkScanSpec returns an empty string for a usable spec and a message naming the allowed
    // range otherwise; for example "--scan-size 32x32" parses but fails here.
    if (std::string why = checkScanSpec(spec); !why.empty()) {
        error = why;
        return std::nullopt;
    }
    // The spec was already accepted, so an empty result here can only mean the encoder failed.
    auto png = generateScanPng(spec);
    if (png.empty()) {
        error = "could not encode the generated scan";
        return std::nullopt;
    }
    return png;
}

// Registers every option into o with per-option checks only. How options combine is decided later,
// in the serve taking argc and argv.
void addOptions(CLI::App &app, Options &o) {
    app.add_option("--address", o.address,
                   "Serve a LAN board on this IPv4 address (a loopback address such as 127.0.0.2)");
    app.add_flag("--no-broadcast", o.noBroadcast,
                 "Answer only probes sent to the board's own address, not broadcasts");
    app.add_flag("-v,--verbose", o.verbose, "Log every probe, command and transfer to stderr");

    auto *board = "Board";
    app.add_option("--model", o.behaviour.model,
                   "Model name reported to the PC: the model word and its variant letter, such as "
                   "R-57S, R-58S or the wide R-57W; the PC takes the model from the first four "
                   "characters and the variant from the fifth (at most 17 characters)")
        ->capture_default_str()
        ->check([](const std::string &m) {
            // CLI11 treats an empty string from a check as success and any other string as the
            // error message.
            return m.size() <= 17 ? std::string() : std::string("at most 17 characters");
        })
        ->group(board);
    // Values are split at commas and each is range checked; serve copies at most four of them into
    // the behaviour.
    app.add_option("--info", o.info, "Information values 1 to 4, comma separated (0 to 65535)")
        ->delimiter(',')
        ->expected(4)
        ->check(CLI::Range(0, 65535))
        ->group(board);
    // Kept as an int so that -1 can mean no password; it becomes a byte only when set.
    app.add_option("--password", o.password,
                   "Lock the board with this password byte (0 to 255): state 2 detail 1 until a "
                   "request carries it")
        ->check(CLI::Range(0, 255))
        ->group(board);
    app.add_option("--capture-time", o.behaviour.captureSeconds,
                   "Seconds of scanning before the image goes out")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 3600.0))
        ->group(board);
    app.add_option("--feed-time", o.behaviour.feedSeconds, "Seconds a feed keeps the board working")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 3600.0))
        ->group(board);
    app.add_option("--connect-timeout", o.behaviour.connectSeconds,
                   "Seconds the image connection to the PC is retried")
        ->capture_default_str()
        ->check(CLI::Range(0.1, 3600.0))
        ->group(board);

    auto *faults = "Faults";
    // Stored as an int and narrowed to a byte later; the range check keeps that cast exact.
    app.add_option("--capture-ack", o.captureAck,
                   "Acknowledge for captures; anything but 6 refuses them")
        ->capture_default_str()
        ->check(CLI::Range(0, 255))
        ->group(faults);
    app.add_flag("--busy", o.behaviour.busy, "Report state 3 (busy) and refuse every job")
        ->group(faults);
    app.add_flag("--fail-capture", o.behaviour.failCapture,
                 "Fail every capture halfway through the scan (state 2 detail 2)")
        ->group(faults);
    app.add_flag("--no-connect-back", o.noConnectBack,
                 "Finish the scan but never open the image connection")
        ->group(faults);
    app.add_flag("--abort-stream", o.behaviour.abortStream,
                 "Close the image connection after half of the stream")
        ->group(faults);
    // Goes straight into the behaviour, and the check refuses negative counts.
    app.add_option("--silent-after", o.behaviour.silentAfter,
                   "Stop answering anything after this many commands (0: from the start)")
        ->check(CLI::NonNegativeNumber)
        ->group(faults);

    auto *usb = "USB";
    app.add_option("--usb", o.usbDrive,
                   "Serve a USB board on a folder that stands for its drive: LABEL=DIR")
        ->group(usb);
    app.add_option("--usb-fault", o.usbFault,
                   "USB board fault: status2, status3:CODE, stall, vanish-remove, vanish-rename")
        ->group(usb);

    auto *image = "Image";
    // ExistingFile only checks that the path exists; boardImage checks the content.
    app.add_option("--image", o.imagePath, "Send this PNG file instead of a generated scan")
        ->check(CLI::ExistingFile)
        ->group(image);
    app.add_option("--scan-size", o.scanSize, "Size of the generated scan, WIDTHxHEIGHT")
        ->capture_default_str()
        ->group(image);
    app.add_option("--monitor", o.monitorSize,
                   "Projector monitor the ring marks are sized for, WIDTHxHEIGHT")
        ->capture_default_str()
        ->group(image);
    app.add_option("--mark-colour", o.markColour,
                   "Ring mark colour: white, red, green, blue, black (or 0 to 4)")
        ->capture_default_str()
        ->group(image);
    app.add_option("--seed", o.seed, "Seed of the paper noise and the handwriting")
        ->capture_default_str()
        ->group(image);
    // The file is written before any board starts. When neither --address nor --usb is given, the
    // program exits with 0 after writing it.
    app.add_option("--write-scan", o.writeScan,
                   "Write the image the board sends to this file (and exit unless a board is "
                   "served)")
        ->group(image);
}

// Starts each side in order; if one fails to start, stop is called on every side and 1 is
// returned. Otherwise the main thread waits for a stop signal in 200 ms slices and checks between
// slices whether any side has failed. It stops all sides before returning 0 after a signal or 1
// after a failure.
int serve(std::vector<std::unique_ptr<BoardSide>> &sides, const Logger &log) {
    for (auto &side : sides) {
        if (std::string error = side->start(); !error.empty()) {
            log.error(error);
            // stop runs on every side, including those after the failing one that were never
            // started.
            for (auto &s : sides) {
                s->stop();
            }
            return 1;
        }
    }
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    int status = 0;
    for (;;) {
        // The slice bounds how long a failed side can go unnoticed.
        const timespec slice{0, 200'000'000};
        // The stop signals are blocked, so they stay pending until sigtimedwait takes them here.
        // On timeout it returns -1 and the loop moves on to the failure check.
        const int signal = ::sigtimedwait(&stopSignals, nullptr, &slice);
        if (signal == SIGINT || signal == SIGTERM) {
            log.info("stopping");
            break;
        }
        bool failed = false;
        // Once one side reports failure, the rest are not asked.
        for (const auto &side : sides) {
            failed = failed || side->failed();
        }
        if (failed) {
            status = 1;
            break;
        }
    }
    // Every side is stopped whether the loop ended by signal or by failure.
    for (auto &side : sides) {
        side->stop();
    }
    return status;
}

} // namespace

// Parses options, builds the image and the sides, then hands over to the serving loop. It exits
// with 2 for bad usage, 1 for run-time failures and 0 when nothing is left to serve. This
// file-static overload and the one taking the side list share a name; the call with sides and log
// resolves by its arguments.
static int serve(int argc, char **argv) {
    // Stop signals are taken by the main thread alone; the threads the sides
    // start inherit the blocked mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    ::pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // With SIGPIPE ignored, writing to a peer that closed its socket fails with EPIPE instead of
    // ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    CLI::App app{"boardsim: a simulated capture whiteboard (LAN: discovery on UDP 6010, commands "
                 "on TCP 60000, image pushed back to the PC)"};
    Options o;
    addOptions(app, o);
    // On a parse error or --help, the macro returns CLI11's exit code from this function.
    CLI11_PARSE(app, argc, argv);

    // The LAN logger is prefixed with the address, or with "-" when no LAN board is served.
    const Logger log(o.address.empty() ? "-" : o.address, o.verbose);
    const Logger usbLog("usb", o.verbose);
    // --write-scan alone is a valid job: the image is written and the program exits without
    // serving.
    if (o.address.empty() && o.writeScan.empty() && o.usbDrive.empty()) {
        log.error("nothing to do: give --address or --usb (and see --help)");
        return 2;
    }
    if (o.password >= 0) {
        o.behaviour.password = static_cast<std::uint8_t>(o.password);
    }
    // Exact narrowing: the option's range check keeps the value within 0 to 255.
    o.behaviour.captureAck = static_cast<std::uint8_t>(o.captureAck);
    o.behaviour.connectBack = !o.noConnectBack;
    // Missing values keep the behaviour's defaults, and values beyond four are ignored.
    for (std::size_t i = 0; i < o.info.size() && i < 4; ++i) {
        o.behaviour.info[i] = static_cast<std::uint16_t>(o.info[i]);
    }

    std::string error;
    auto image = boardImage(o, error);
    if (!image) {
        log.error(error);
        return 2;
    }
    // Written before any side starts, so a bad path ends the run with status 1 and no board
    // served.
    if (!o.writeScan.empty() && !writeFile(o.writeScan, *image)) {
        log.error("cannot write " + o.writeScan);
        return 1;
    }
    // One read-only image is shared by every side that is built below.
    auto sharedImage = std::make_shared<const std::vector<std::uint8_t>>(std::move(*image));

    // Boards before the sides that serve them: the sides go first.
    std::unique_ptr<BoardState> lanBoard;
    std::vector<std::unique_ptr<BoardSide>> sides;
    if (!o.address.empty()) {
        LanSettings settings;
        if (!parseIpv4(o.address, settings.address)) {
            log.error("--address wants a dotted IPv4 address, got " + o.address);
            return 2;
        }
        settings.broadcast = !o.noBroadcast;
        lanBoard = std::make_unique<BoardState>(o.behaviour);
        // The LAN side is given a reference to *lanBoard, which is why the board has to outlive
        // the side.
        sides.push_back(std::make_unique<LanSide>(settings, *lanBoard, log, sharedImage));
    }
    if (!o.usbDrive.empty()) {
        UsbSettings usbSettings;
        if (!parseUsbDrive(o.usbDrive, usbSettings)) {
            log.error("--usb wants LABEL=DIR, got " + o.usbDrive);
            return 2;
        }
        if (!o.usbFault.empty() && !parseUsbFault(o.usbFault, usbSettings)) {
            log.error("--usb-fault wants status2, status3:CODE (1 to 255), stall, vanish-remove "
                      "or vanish-rename, got " +
                      o.usbFault);
            return 2;
        }
        // The USB side is handed the behaviour itself, not lanBoard; no BoardState is created for
        // it here.
        sides.push_back(std::make_unique<UsbSide>(usbSettings, o.behaviour, sharedImage, usbLog));
    }
    // Reached only when --write-scan was the only job.
    if (sides.empty()) {
        return 0;
    }
    return serve(sides, log);
}

int main(int argc, char **argv) {
    try {
        // Any exception escaping the run is printed with the program name and ends it with status
        // 1.
        return serve(argc, argv);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "boardsim: %s\n", e.what());
    }
    return 1;
}
