// The command lines of r57cli and of r57software (--open, --screenshot).
// Input: a byte choosing the program (and whether to parse twice), then
// the arguments split on NUL.
// Properties: parsing never crashes or ends the process; the same line
// parses the same way twice; a request names a command that the line
// names, its numbers lie in their declared ranges, and the options of the
// other commands stay as they were; r57software asks for a scan only with
// --open and a name, and ends the program exactly when it gives no request.
#include "command_line.h"
#include "fuzz_check.h"
#include "shell/open_scan_request.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

using namespace r57;
using namespace r57::cli;

namespace {

const char *commandName(Command c) {
    constexpr const char *names[] = {"boards", "status",        "info", "model",
                                     "cancel", "show-password", "feed", "capture",
                                     "detect", "compose",       "print"};
    return names[static_cast<int>(c)];
}

bool isBoardQuery(Command c) {
    return c == Command::Status || c == Command::Info || c == Command::Model ||
           c == Command::Cancel || c == Command::ShowPassword;
}

bool validConnect(const std::string &connect) {
    return connect.empty() || connect == "auto" || connect == "usb" || connect == "network";
}

// What a request says, for comparing two parses of the same line.
std::string describe(const ParsedCommandLine &p) {
    std::ostringstream o;
    o << toInt(p.exit) << ';';
    if (!p.request) {
        return o.str();
    }
    const CommandRequest &r = *p.request;
    const auto text = [](const std::optional<int> &value) {
        return value ? std::to_string(*value) : std::string("-");
    };
    const auto composition = [&text](const CompositionOptions &c) {
        return text(c.markColour) + ',' + std::to_string(c.wide) + ',' + c.screen;
    };
    o << r.settingsFile << ';' << commandName(r.command) << ';' << r.list.json << r.list.trace
      << ';' << r.board.board << ';' << r.board.port << ';' << r.board.password << ';'
      << r.board.json << r.board.trace << ';' << r.feed.connection.connect << ';'
      << r.feed.connection.board << ';' << text(r.feed.connection.port) << ';'
      << r.capture.connection.connect << ';' << r.capture.screenshot << ';' << r.capture.monitor
      << ';' << composition(r.capture.composition) << ';' << r.capture.output << ';'
      << r.capture.raw << ';' << r.detect.image << ';' << composition(r.detect.composition) << ';'
      << r.compose.board << ';' << r.compose.screenshot << ';' << r.compose.output << ';'
      << composition(r.compose.composition) << ';' << r.compose.strips.size() << ';'
      << r.compose.json << ';' << r.print.image << ';' << r.print.printer << ';' << r.print.copies;
    return o.str();
}

void checkCli(const std::vector<std::string> &args, bool withPrint, bool twice) {
    std::vector<const char *> argv{"r57cli"};
    for (const std::string &a : args) {
        argv.push_back(a.c_str());
    }
    const int argc = static_cast<int>(argv.size());
    std::ostringstream out, err;
    const ParsedCommandLine parsed = parseCommandLine(argc, argv.data(), withPrint, out, err);
    if (twice) { // a parse is slow: the second one for some inputs only
        const ParsedCommandLine again = parseCommandLine(argc, argv.data(), withPrint, out, err);
        FUZZ_CHECK(describe(parsed) == describe(again));
    }
    if (!parsed.request) {
        FUZZ_CHECK(parsed.exit == ExitCode::Ok || parsed.exit == ExitCode::Usage);
        return;
    }
    const CommandRequest &r = *parsed.request;
    const CommandRequest defaults;
    FUZZ_CHECK(std::find(args.begin(), args.end(), commandName(r.command)) != args.end());
    FUZZ_CHECK(withPrint || r.command != Command::Print);
    for (const CompositionOptions *c :
         {&r.detect.composition, &r.compose.composition, &r.capture.composition}) {
        FUZZ_CHECK(c->markColour.value_or(0) >= 0 && c->markColour.value_or(0) <= 4);
    }
    FUZZ_CHECK(r.compose.strips.empty() || r.compose.strips.size() == 2);
    FUZZ_CHECK(r.capture.monitor >= 0);
    FUZZ_CHECK(r.print.copies >= 1 && r.print.copies <= 999);
    FUZZ_CHECK(validConnect(r.feed.connection.connect));
    FUZZ_CHECK(validConnect(r.capture.connection.connect));
    FUZZ_CHECK(r.list.json == (r.command == Command::Boards && r.list.json));
    FUZZ_CHECK(isBoardQuery(r.command) || r.board.board == defaults.board.board);
    FUZZ_CHECK(r.command == Command::Feed ||
               r.feed.connection.board == defaults.feed.connection.board);
    FUZZ_CHECK(r.command == Command::Capture || r.capture.output == defaults.capture.output);
    FUZZ_CHECK(r.command == Command::Detect || r.detect.image == defaults.detect.image);
    FUZZ_CHECK(r.command == Command::Compose || r.compose.board == defaults.compose.board);
    FUZZ_CHECK(r.command == Command::Print || r.print.image == defaults.print.image);
}

void checkOpenScan(const std::vector<std::string> &args) {
    static int argc = 1;
    static char name[] = "r57software";
    static char *argv[] = {name, nullptr};
    static const QCoreApplication app(argc, argv);
    QStringList arguments{QStringLiteral("r57software")};
    for (const std::string &a : args) {
        arguments << QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()));
    }
    const shell::OpenScanArguments parsed = shell::parseOpenScan(arguments);
    const shell::OpenScanArguments again = shell::parseOpenScan(arguments);
    FUZZ_CHECK(parsed.exitCode == again.exitCode && parsed.message == again.message);
    // The program ends (with a word) or runs, with or without a scan to show.
    FUZZ_CHECK(!(parsed.exitCode && parsed.request));
    FUZZ_CHECK(parsed.exitCode.has_value() == !parsed.message.empty());
    if (parsed.exitCode) {
        FUZZ_CHECK(*parsed.exitCode == 0 || *parsed.exitCode == 2);
        return;
    }
    const bool anyOpen = std::any_of(args.begin(), args.end(), [](const std::string &a) {
        return a.find("open") != std::string::npos;
    });
    FUZZ_CHECK(!parsed.request || anyOpen);
    if (parsed.request) {
        FUZZ_CHECK(again.request && again.request->board == parsed.request->board &&
                   again.request->screenshot == parsed.request->screenshot);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    std::vector<std::string> args;
    std::string current;
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    args.push_back(current);
    if (args.size() > 64) {
        return 0;
    }
    switch (data[0] % 3) {
    case 0:
        checkCli(args, true, (data[0] & 0x40) != 0);
        break;
    case 1:
        checkCli(args, false, (data[0] & 0x40) != 0);
        break;
    default:
        checkOpenScan(args);
        break;
    }
    return 0;
}
