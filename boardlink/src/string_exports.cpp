// The string-object family: the same operations with std::string arguments.

#include "boardlink.h"

#include "board_operations.h"
#include "discovery.h"
#include "export_outputs.h"

#include <arpa/inet.h>

using namespace r57::boardlink;

namespace {

// Leaves target unchanged when the text is empty, so a caller's earlier list or name survives a
// call that produced none.
void assignIfSet(std::string *target, const std::string &text) {
    if (target != nullptr && !text.empty()) {
        *target = text;
    }
}

} // namespace

// The exported interface takes its strings by value.
// NOLINTBEGIN(performance-unnecessary-value-param)
extern "C" {

int cmdGetBoardList(std::string *list) {
    const Tracer trace;
    in_addr broadcast{};
    broadcast.s_addr = htonl(INADDR_BROADCAST);
    std::string found;
    // true also traces each matching answer. A count of 0 leaves found empty, so the caller's list
    // keeps its old content.
    const int count = listBoards(broadcast, true, found, trace);
    assignIfSet(list, found);
    return count;
}

// Passes on checkBoard's code unchanged: 0, -1 or -3.
int cmdGetBoardExistance(std::string address) {
    const Tracer trace;
    return checkBoard(address.c_str(), trace);
}

int cmdGetBoardType(std::string address, int localPort, std::string *model) {
    const Tracer trace;
    std::string name;
    // The model goes back to the caller only when getModel produced a non-empty name; the result
    // code is returned either way.
    const int result = getModel(address.c_str(), localPort, name, trace);
    assignIfSet(model, name);
    return result;
}

int cmdGetBoardStatus(std::string address, int localPort, int password, int *state, int *detail,
                      int *flag6, int *flag7, int *progress) {
    const Tracer trace;
    BoardStatus status;
    const int result = getStatus(address.c_str(), localPort, password, false, status, trace);
    // The outputs are written only on success, so after a failure the caller's ints keep their
    // values.
    if (result == 0) {
        putStatus(status, state, detail, flag6, flag7, progress);
    }
    return result;
}

int cmdGetBoardInfo(std::string address, int localPort, int password, int *value1, int *value2,
                    int *value3, int *value4) {
    const Tracer trace;
    BoardInfo info;
    const int result = getInfo(address.c_str(), localPort, password, info, trace);
    if (result == 0) {
        putInfo(info, value1, value2, value3, value4);
    }
    return result;
}

int cmdMakeBoardShowPassword(std::string address, int localPort) {
    const Tracer trace;
    return showPassword(address.c_str(), localPort, trace);
}

int cmdMakeBoardFeed(std::string address, int localPort, int password) {
    const Tracer trace;
    return feed(address.c_str(), localPort, password, nullptr, trace);
}

int cmdMakeBoardCancel(std::string address, int localPort, int password) {
    const Tracer trace;
    return cancel(address.c_str(), localPort, password, trace);
}

int cmdMakeBoardCapture(std::string address, int localPort, int password, std::string folder,
                        std::string *fileName) {
    const Tracer trace;
    ReceptionRequest reception;
    reception.folder = folder;
    // A null fileName is sent as empty text; as the tests show, the capture then makes a name from
    // the time.
    reception.fileName = fileName != nullptr ? *fileName : "";
    reception.checkedSteps = false;
    // Copies the name the operation settles on back into the caller's string, unless that name is
    // empty.
    const auto nameMade = [fileName](const std::string &name) { assignIfSet(fileName, name); };
    return capture(address.c_str(), localPort, password, reception, nullptr, nameMade, trace);
}

// The password parameter is unnamed and never read.
int cmdMakeBoardCaptureReceive(std::string address, int /*password*/, std::string folder,
                               std::string *fileName, int listenPort) {
    const Tracer trace;
    ReceptionRequest reception;
    reception.folder = folder;
    reception.fileName = fileName != nullptr ? *fileName : "";
    reception.listenPort = listenPort;
    reception.boardAddress = address;
    reception.checkedSteps = false;
    const auto nameMade = [fileName](const std::string &name) { assignIfSet(fileName, name); };
    return receive(reception, nameMade, trace);
}

} // extern "C"
// NOLINTEND(performance-unnecessary-value-param)
