/*
 * Maps board acknowledgements, progress-dialog results and USB result codes to pointers into the
 * text catalogue, where null means no message, and builds two composite message strings. Each
 * returned pointer refers to a member of the catalogue passed in, so it is valid only while that
 * catalogue lives.
 */
#include "board_messages.h"

#include <cstdio>

namespace r57::capture {

const std::string *lanCaptureStatusMessage(const config::TextCatalogue &texts,
                                           ports::BoardState state, int ack) {
    // Idle or Working with an accepted acknowledge means the capture proceeds, so nothing is
    // shown.
    if ((state == ports::BoardState::Idle || state == ports::BoardState::Working) &&
        ack == ports::kBoardAccepted) {
        return nullptr;
    }
    // Working with any other acknowledge, or Busy with any acknowledge, reads as busy; every
    // remaining state is the generic error.
    if (state == ports::BoardState::Working || state == ports::BoardState::Busy) {
        return &texts.MsgStatusBusy;
    }
    return &texts.MsgErrorOTHER;
}

const std::string *captureProgressMessage(const config::TextCatalogue &texts, int result,
                                          bool network) {
    switch (result) {
    case 1:
        return nullptr;
    case -1:
        // On the LAN the dialog has told the user already, or the user cancelled.
        return network ? nullptr : &texts.MsgDetatchErr;
    case -2:
        return &texts.MsgUsbReturnErr;
    default:
        return &texts.MsgErrorOTHER;
    }
}

const std::string *usbResultMessage(const config::TextCatalogue &texts, int status, int errorCode) {
    if (status == 2) {
        return &texts.MsgStatusBusy;
    }
    // Only status 3 carries an error code worth reading.
    if (status != 3) {
        return nullptr;
    }
    // For example, status 3 with code 5 gives MsgErrorE3, while code 4 falls to the generic error.
    switch (errorCode) {
    case 0:
        return nullptr;
    case 1:
        return &texts.MsgErrorE4;
    case 2:
        return &texts.MsgErrorE5;
    case 3:
        return &texts.MsgErrorFL;
    case 5:
        return &texts.MsgErrorE3;
    default:
        return &texts.MsgErrorOTHER;
    }
}

std::string withReason(const std::string &message, const std::string &reason) {
    return reason.empty() ? message : message + "\n" + reason;
}

std::string openImageFailedMessage(const config::TextCatalogue &texts, int code) {
    char number[24];
    // For example, code -7 appends "     -7" to the catalogue text. The 24 bytes hold the five
    // spaces, any int with its sign, and the terminator.
    std::snprintf(number, sizeof number, "     %d", code);
    return texts.MsgErrorOTHER + number;
}

} // namespace r57::capture
