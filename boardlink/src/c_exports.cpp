// The character-array family and the extra exports.

#include "boardlink.h"

#include "board_operations.h"
#include "discovery.h"
#include "export_outputs.h"
#include "reception_registration.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

using namespace r57::boardlink;

namespace {

// The buffer must hold size()+1 bytes, because no capacity is checked. Length gets the size
// without the zero and is passed to put whether or not buffer is null.
void putText(char *buffer, int *length, const std::string &text) {
    if (buffer != nullptr) {
        std::memcpy(buffer, text.c_str(), text.size() + 1);
    }
    put(length, static_cast<int>(text.size()));
}

// A null folder or file name becomes empty. checkedSteps picks receiveCapture's traced path: it
// waits before binding and opens the file only after a connection.
ReceptionRequest receptionFor(const char *folder, const char *fileName) {
    ReceptionRequest reception;
    reception.folder = folder != nullptr ? folder : "";
    reception.fileName = fileName != nullptr ? fileName : "";
    reception.checkedSteps = true;
    return reception;
}

// A failed reception leaves errno saying whether its file was the cause.
int withFileError(int result, int fileError) {
    // errno is set only on failure, so success leaves the caller's errno alone. A failure not
    // caused by the file sets errno to 0.
    if (result != 0) {
        errno = fileError;
    }
    return result;
}

} // namespace

extern "C" {

// The probe is broadcast to all boards. List and length are written only when at least one board
// answered, and the count, or -3 when no answer socket could be made, is returned.
int cmdGetBoardList_C(char *list, int *length) {
    const Tracer trace;
    in_addr broadcast{};
    broadcast.s_addr = htonl(INADDR_BROADCAST);
    std::string found;
    const int count = listBoards(broadcast, false, found, trace);
    if (count > 0) {
        putText(list, length, found);
    }
    return count;
}

int cmdGetBoardExistance_C(const char *address) {
    const Tracer trace;
    return checkBoard(address, trace);
}

int cmdGetBoardType_C(const char *address, int localPort, char *model, int *length) {
    const Tracer trace;
    std::string name;
    const int result = getModel(address, localPort, name, trace);
    // The model is copied only on success with a non-empty name, so a failed or empty reply leaves
    // the caller's buffer as it was.
    if (result == 0 && !name.empty()) {
        putText(model, length, name);
    }
    return result;
}

int cmdGetBoardStatus_C(const char *address, int localPort, int password, int *state, int *detail,
                        int *flag6, int *flag7, int *progress) {
    const Tracer trace;
    BoardStatus status;
    const int result = getStatus(address, localPort, password, true, status, trace);
    if (result == 0) {
        putStatus(status, state, detail, flag6, flag7, progress);
    }
    return result;
}

int cmdGetBoardInfo_C(const char *address, int localPort, int password, int *value1, int *value2,
                      int *value3, int *value4) {
    const Tracer trace;
    BoardInfo info;
    const int result = getInfo(address, localPort, password, info, trace);
    if (result == 0) {
        putInfo(info, value1, value2, value3, value4);
    }
    return result;
}

int cmdMakeBoardShowPassword_C(const char *address, int localPort) {
    const Tracer trace;
    return showPassword(address, localPort, trace);
}

int cmdMakeBoardFeed_C(const char *address, int localPort, int password, int *ack) {
    const Tracer trace;
    int acknowledge = 0;
    const int result = feed(address, localPort, password, &acknowledge, trace);
    if (result == 0) {
        put(ack, acknowledge);
    }
    return result;
}

int cmdMakeBoardCancel_C(const char *address, int localPort, int password) {
    const Tracer trace;
    return cancel(address, localPort, password, trace);
}

// fileName is both the target name, read by receptionFor, and the buffer nameMade writes into. The
// capacity arguments are ignored, so the buffer must fit the written name plus its zero.
int cmdMakeBoardCapture_C(const char *address, int localPort, int password, const char *folder,
                          int * /*folderCapacity*/, char *fileName, int * /*fileNameCapacity*/,
                          int *ack) {
    const Tracer trace;
    int acknowledge = 0;
    const auto nameMade = [fileName](const std::string &name) { putText(fileName, nullptr, name); };
    // The acknowledge goes out before the reception starts: the caller may
    // read it while the reception still waits.
    const auto acknowledged = ack != nullptr ? ack : &acknowledge;
    int fileError = 0;
    ReceptionRequest reception = receptionFor(folder, fileName);
    reception.fileError = &fileError;
    const int result =
        capture(address, localPort, password, reception, acknowledged, nameMade, trace);
    return withFileError(result, fileError);
}

// Runs only a reception, with no command sent. It listens on listenPort and, when address parses,
// accepts only that board; the password is ignored.
int cmdMakeBoardCaptureReceive_C(const char *address, int /*password*/, const char *folder,
                                 int * /*folderCapacity*/, char *fileName,
                                 int * /*fileNameCapacity*/, int listenPort) {
    const Tracer trace;
    const auto nameMade = [fileName](const std::string &name) { putText(fileName, nullptr, name); };
    ReceptionRequest reception = receptionFor(folder, fileName);
    reception.listenPort = listenPort;
    reception.boardAddress = address != nullptr ? address : "";
    int fileError = 0;
    reception.fileError = &fileError;
    return withFileError(receive(reception, nameMade, trace), fileError);
}

// Copies PROGRAMDATA with its zero into out, which must be large enough. An unset variable leaves
// out untouched, and 0 is returned either way.
int cmdGetBoardEnv(char *out) {
    const char *value = std::getenv("PROGRAMDATA");
    if (value != nullptr && out != nullptr) {
        std::memcpy(out, value, std::strlen(value) + 1);
    }
    return 0;
}

// Returns what abortReceptions reports for listenPort. It is meant for a thread other than the one
// blocked in the reception.
int cmdAbortBoardCaptureReceive(int listenPort) {
    return abortReceptions(listenPort);
}

} // extern "C"
