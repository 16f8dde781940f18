// What `r57software`'s line asks for: a scan to open, a capture or a feed,
// help or the version (answered and ended), or a line it cannot read (ended
// with status 2).
#include "shell/open_scan_request.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace r57::shell {
namespace {

// One command line and what parsing it must give. An empty exitCode means the program goes on
// rather than ending. messageHas is a substring searched for in the message; std::string::find
// finds an empty needle at position 0, so rows with an empty one accept any message. An empty
// board means no open request may come back. command stays empty unless the row expects capture or
// feed.
struct Line {
    QStringList arguments;
    std::optional<int> exitCode;
    std::string messageHas;
    std::string board;
    std::string screenshot;
    std::optional<ProgramCommand> command = std::nullopt;
};

// The version row expects the message "name version\n". That message is built from these two
// application fields, so they must be set before any row is parsed.
TEST(OpenScanRequest, ReadsEachKindOfLine) {
    QCoreApplication::setApplicationName(QStringLiteral("DARO R-57 Software"));
    QCoreApplication::setApplicationVersion(QStringLiteral("3.0.2.0"));
    const std::vector<Line> lines = {
        {{"r57software"}, std::nullopt, "", "", ""},
        {{"r57software", "--open", "b.png"}, std::nullopt, "", "b.png", ""},
        {{"r57software", "--open", "b.png", "--screenshot", "s.png"},
         std::nullopt,
         "",
         "b.png",
         "s.png"},
        {{"r57software", "--help"}, 0, "--screenshot <SHOT>", "", ""},
        {{"r57software", "-h"}, 0, "--open <BOARD>", "", ""},
        {{"r57software", "--version"}, 0, "DARO R-57 Software 3.0.2.0\n", "", ""},
        {{"r57software", "--screenshot", "s.png"}, 2, "--screenshot needs --open", "", ""},
        {{"r57software", "--open"}, 2, "Missing value after '--open'", "", ""},
        {{"r57software", "--bogus"}, 2, "Unknown option 'bogus'", "", ""},
        {{"r57software", "scan.png"}, 2, "unexpected argument: scan.png", "", ""},
        {{"r57software", "--capture"}, std::nullopt, "", "", "", ProgramCommand::Capture},
        {{"r57software", "--feed"}, std::nullopt, "", "", "", ProgramCommand::Feed},
        {{"r57software", "--help"}, 0, "--capture", "", ""},
        {{"r57software", "--capture", "--feed"}, 2, "one at a time", "", ""},
        {{"r57software", "--open", "b.png", "--capture"}, 2, "one at a time", "", ""},
        {{"r57software", "--capture", "now"}, 2, "unexpected argument: now", "", ""},
        {{"r57software", "--captur"}, 2, "Unknown option 'captur'", "", ""},
    };
    // Each row is parsed on its own. SCOPED_TRACE puts the joined command line into every failure,
    // so a failing row can be told apart in the output.
    for (const Line &line : lines) {
        SCOPED_TRACE(line.arguments.join(QLatin1Char(' ')).toStdString());
        const OpenScanArguments result = parseOpenScan(line.arguments);
        EXPECT_EQ(result.exitCode, line.exitCode);
        EXPECT_NE(result.message.find(line.messageHas), std::string::npos) << result.message;
        EXPECT_EQ(result.command, line.command);
        // A request is expected exactly when the row names a board. For example, "--screenshot
        // s.png" without "--open" ends with status 2 and gives none. ASSERT stops the test at the
        // first row where presence differs.
        ASSERT_EQ(result.request.has_value(), !line.board.empty());
        if (result.request) {
            EXPECT_EQ(result.request->board, line.board);
            EXPECT_EQ(result.request->screenshot, line.screenshot);
        }
    }
}

} // namespace
} // namespace r57::shell
