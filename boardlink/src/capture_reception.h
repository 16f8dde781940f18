#pragma once

// The image reception after a capture command: listen on the command
// connection's local port, accept the board's connection and write its stream
// into a file. Blocks the calling thread until the stream ends or the
// registration is aborted from another thread.

#include "boardlink.h"
#include "reception_registration.h"
#include "tracer.h"

#include <ctime>
#include <string>

namespace r57::boardlink {

struct ReceptionRequest {
    std::string folder;   // used as given ("./" when empty); no separator is added
    std::string fileName; // must not be empty: see makeCaptureFileName
    int listenPort = 0;
    // Only connections from this address are taken when it parses; others are
    // closed and the wait goes on.
    std::string boardAddress;
    // The character-array family waits 1000 ms before binding (the board
    // needs time to start its stream) and checks and traces every step.
    bool checkedSteps = true;
    // No real image is larger; a peer that keeps sending is cut off here.
    long long maxFileBytes = BOARDLINK_MAX_IMAGE_BYTES;
    // Gets errno when the file could not be opened or written (EFBIG past
    // maxFileBytes), so that a caller can say why; may be null.
    int *fileError = nullptr;
};

// "%04d%02d%02d_%02d%02d%02d-1.Jpg" from the given local time.
std::string makeCaptureFileName(const std::tm &localTime);
// The same from the current local time.
std::string makeCaptureFileName();

// 0 when the board closed the stream normally, -3 on any failure or abort.
int receiveCapture(const ReceptionRequest &request, const ReceptionRegistration &registration,
                   const Tracer &trace);

} // namespace r57::boardlink
