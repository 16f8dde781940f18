/*
 * Carries out the short board commands. Each one except the board search first opens a
 * BoardSession, which checks the options and tests the board's presence. It then makes one library
 * call with the session's address, port and, where needed, password, and prints the result through
 * the session's CommandOutput as text or as one JSON object. A nonzero library return is reported
 * as no board; the board search reads the library's list directly, with no session.
 */
#include "board_queries.h"

#include "platform/system/environment.h"

#include <boardlink.h>

#include <cstdlib>
#include <sstream>
#include <vector>

namespace r57::cli {

// State 2 is split by detail, in the same way as wantsPassword (detail 1) and failed (detail 2),
// with any other detail giving attention. Every state other than 0, 1 and 2, negative ones
// included, reads as busy; for example, state 3 gives busy.
const char *describeState(const BoardStatusValues &s) {
    switch (s.state) {
    case 0:
        return "idle";
    case 1:
        return "working";
    case 2:
        return s.detail == 1 ? "password wanted" : s.detail == 2 ? "failed" : "attention";
    default:
        return "busy";
    }
}

ExitCode runBoards(const ListOptions &options, const config::IniSettings &texts) {
    // The trace switch is written to the environment before the library is called, as
    // BoardSession::open does for the other commands.
    platform::setEnvironment("BOARDLINK_TRACE", options.trace ? "1" : "0");
    const CommandOutput out(options.json);
    // The library fills a fixed-size buffer and reports in length how many bytes it used. A
    // negative count is a failed search, and zero means no board answered.
    std::vector<char> list(BOARDLINK_LIST_CAPACITY, '\0');
    int length = 0;
    const int count = cmdGetBoardList_C(list.data(), &length);
    if (count < 0) {
        return out.fail(ExitCode::Failure, texts.MsgErrorOTHER, "the board search failed");
    }
    if (count == 0) {
        return out.fail(ExitCode::NoBoard, texts.MsgBoardNotFound);
    }
    std::vector<std::string> boards;
    // Only the bytes the library reported are split, and empty entries are dropped, so both the
    // JSON array and the text hold only nonblank board entries.
    for (const std::string &entry :
         capture::splitBoardList(std::string_view(list.data(), static_cast<std::size_t>(length)))) {
        if (!entry.empty()) {
            boards.push_back(entry);
        }
    }
    std::string text;
    for (const auto &board : boards) {
        text += board + "\n";
    }
    out.result({{"ok", true}, {"boards", boards}}, text);
    return ExitCode::Ok;
}

ExitCode runStatus(const BoardOptions &options, const config::IniSettings &texts) {
    BoardSession session(options, texts);
    // open returns an exit code only when it failed, and it has already printed that failure;
    // nullopt means the session is ready.
    if (const auto failed = session.open()) {
        return *failed;
    }
    const auto s = session.status();
    if (!s) {
        return session.output().fail(ExitCode::NoBoard, texts.MsgSelectedBoardNotFound);
    }
    std::ostringstream text;
    text << "state " << s->state << " (" << describeState(*s) << ")\n"
         << "detail " << s->detail << "\n"
         << "progress " << s->progress << "\n"
         << "flags " << s->flag6 << " " << s->flag7 << "\n";
    session.output().result({{"ok", true},
                             {"state", s->state},
                             {"detail", s->detail},
                             {"flag6", s->flag6},
                             {"flag7", s->flag7},
                             {"progress", s->progress},
                             {"meaning", describeState(*s)}},
                            text.str());
    return ExitCode::Ok;
}

ExitCode runInfo(const BoardOptions &options, const config::IniSettings &texts) {
    BoardSession session(options, texts);
    if (const auto failed = session.open()) {
        return *failed;
    }
    int values[4] = {0, 0, 0, 0};
    if (cmdGetBoardInfo_C(session.address(), session.port(), session.password(), &values[0],
                          &values[1], &values[2], &values[3]) != 0) {
        return session.output().fail(ExitCode::NoBoard, texts.MsgSelectedBoardNotFound);
    }
    std::ostringstream text;
    for (int i = 0; i < 4; ++i) {
        text << "value" << i + 1 << " " << values[i] << "\n";
    }
    session.output().result({{"ok", true},
                             {"value1", values[0]},
                             {"value2", values[1]},
                             {"value3", values[2]},
                             {"value4", values[3]}},
                            text.str());
    return ExitCode::Ok;
}

ExitCode runModel(const BoardOptions &options, const config::IniSettings &texts) {
    BoardSession session(options, texts);
    if (const auto failed = session.open()) {
        return *failed;
    }
    char model[BOARDLINK_MODEL_CAPACITY] = {};
    int length = 0;
    if (cmdGetBoardType_C(session.address(), session.port(), model, &length) != 0) {
        return session.output().fail(ExitCode::NoBoard, texts.MsgSelectedBoardNotFound);
    }
    // A call that succeeds but gives back no bytes is reported as a general failure, not as no
    // board.
    if (length <= 0) {
        return session.output().fail(ExitCode::Failure, texts.MsgErrorOTHER,
                                     "the board gave no model name");
    }
    // The name is built from the reported length, not up to a terminator. For example, a four-byte
    // name gets no variant field.
    const std::string name(model, static_cast<std::size_t>(length));
    nlohmann::json data{{"ok", true}, {"model", name}};
    // The program reads the fifth character as the variant (S, W, ...).
    if (name.size() >= 5) {
        data["variant"] = name.substr(4, 1);
    }
    session.output().result(data, name);
    return ExitCode::Ok;
}

ExitCode runCancel(const BoardOptions &options, const config::IniSettings &texts) {
    BoardSession session(options, texts);
    if (const auto failed = session.open()) {
        return *failed;
    }
    if (cmdMakeBoardCancel_C(session.address(), session.port(), session.password()) != 0) {
        return session.output().fail(ExitCode::NoBoard, texts.MsgSelectedBoardNotFound);
    }
    session.output().result({{"ok", true}}, "cancel sent");
    return ExitCode::Ok;
}

ExitCode runShowPassword(const BoardOptions &options, const config::IniSettings &texts) {
    BoardSession session(options, texts);
    if (const auto failed = session.open()) {
        return *failed;
    }
    // This call sends no password, and on failure it reports its own message instead of the
    // board-not-found text.
    if (cmdMakeBoardShowPassword_C(session.address(), session.port()) != 0) {
        return session.output().fail(ExitCode::NoBoard, texts.MsgShowPasswordErr);
    }
    session.output().result({{"ok", true}}, "the board shows its password");
    return ExitCode::Ok;
}

} // namespace r57::cli
