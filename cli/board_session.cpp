/*
 * Holds what the board commands share: option registration, and a session that validates the
 * address, port and password text, tests presence, reads status and asks for the password when the
 * board is locked. open must run first, because it sets the trace and the numeric password that
 * status and unlock use. Every failure is printed through the session's CommandOutput and returned
 * as an exit code.
 */
#include "board_session.h"

#include "platform/system/environment.h"
#include "platform/system/terminal.h"

#include <CLI/CLI.hpp>
#include <boardlink.h>

#include <algorithm>

namespace r57::cli {

void addBoardOptions(CLI::App &command, BoardOptions &options, bool takesPassword) {
    command.add_option("--board", options.board, "The board's IPv4 address")->required();
    command
        .add_option("--port", options.port,
                    "Local TCP port of the exchanges (the board connects back to it)")
        ->capture_default_str();
    if (takesPassword) {
        command.add_option("--password", options.password,
                           "The board's password (decimal, up to nine digits)");
    }
    command.add_flag("--json", options.json, "Print the result as one JSON object");
    command.add_flag("--trace", options.trace, "Show the board library's trace on stdout");
}

// The options are stored by value, so the caller's BoardOptions may go away afterwards. texts is
// held by reference and must outlive the session.
BoardSession::BoardSession(const BoardOptions &options, const config::IniSettings &texts)
    : m_options(options), m_texts(texts), m_output(options.json) {
}

std::optional<ExitCode> BoardSession::open() {
    // Set before any library call and before any thread starts.
    platform::setEnvironment("BOARDLINK_TRACE", m_options.trace ? "1" : "0");
    if (!capture::addressLooksValid(m_options.board)) {
        return m_output.fail(ExitCode::Usage, m_texts.MsgIPNotFine);
    }
    if (!capture::portInRange(m_options.port)) {
        return m_output.fail(ExitCode::Usage, m_texts.MsgPortNotFine);
    }
    // The password is stored only after the address and port checks pass, and presence is tested
    // only once all three checks have passed.
    const auto password = capture::passwordFromText(m_options.password);
    if (!password) {
        return m_output.fail(ExitCode::Usage, m_texts.MsgPasswordNotFine,
                             "--password takes up to nine decimal digits");
    }
    m_password = *password;
    if (!present()) {
        return m_output.fail(ExitCode::NoBoard, m_texts.MsgSelectedBoardNotFound);
    }
    return std::nullopt;
}

bool BoardSession::present() const {
    // The library returns zero when the board answered.
    return cmdGetBoardExistance_C(address()) == 0;
}

std::optional<BoardStatusValues> BoardSession::status() const {
    BoardStatusValues s;
    if (cmdGetBoardStatus_C(address(), port(), m_password, &s.state, &s.detail, &s.flag6, &s.flag7,
                            &s.progress) != 0) {
        return std::nullopt;
    }
    return s;
}

// Returns at once when the first status shows no lock. If a --password was given and the board is
// still locked, the command fails without prompting, and so does a run whose stdin is not a
// terminal.
std::optional<ExitCode> BoardSession::unlock(const BoardStatusValues &first) {
    if (!first.wantsPassword()) {
        return std::nullopt;
    }
    if (!m_options.password.empty()) {
        return m_output.fail(ExitCode::Failure, m_texts.MsgPasswordNotFine);
    }
    if (!platform::stdinIsTerminal()) {
        return m_output.fail(ExitCode::Failure, m_texts.MsgPasswordNotFine,
                             "the board is locked; give its password with --password");
    }
    for (;;) {
        const auto line = platform::readLine(m_texts.LabelPasswordinput + ": ");
        // End of input or an empty line cancels the entry.
        if (!line || line->empty()) {
            return m_output.fail(ExitCode::Cancelled, m_texts.btCancelCaption);
        }
        // Text that breaks the rule counts as 0, which the board refuses.
        m_password = capture::passwordFromText(*line).value_or(0);
        // Each attempt is checked by reading the status again with the new password. A board that
        // stops answering ends the loop as no board, and a board that is still locked gets the
        // rejection printed to stderr and a new prompt.
        const auto now = status();
        if (!now) {
            return m_output.fail(ExitCode::NoBoard, m_texts.MsgSelectedBoardNotFound);
        }
        if (!now->wantsPassword()) {
            return std::nullopt;
        }
        std::fprintf(stderr, "%s\n", m_texts.MsgPasswordNotFine.c_str());
    }
}

} // namespace r57::cli
