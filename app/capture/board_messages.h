#pragma once
// The board's codes and the progress dialogs' results turned into the
// system's messages, one table for all commands. A null result means no
// message. Pure; any thread.
#include "config/ini_settings.h"
#include "ports/board_channel.h"

#include <string>

namespace r57::capture {

// The LAN status after the capture command, with the acknowledge: nothing
// when the capture goes on (state 0 or 1 with acknowledge 6).
const std::string *lanCaptureStatusMessage(const config::TextCatalogue &texts,
                                           ports::BoardState state, int ack);

// A capture progress dialog that did not end with 1.
const std::string *captureProgressMessage(const config::TextCatalogue &texts, int result,
                                          bool network);

// A USB result file's Status and ErrorCode: nothing for Status 0 (the
// capture goes on), for Status 1 and 4 to 255, and for Status 3 with code 0.
const std::string *usbResultMessage(const config::TextCatalogue &texts, int status, int errorCode);

// A message with what lay behind it on a line of its own (none: the message).
std::string withReason(const std::string &message, const std::string &reason);

// The message of a failed image hand-over: ERROR followed by the code.
std::string openImageFailedMessage(const config::TextCatalogue &texts, int code);

} // namespace r57::capture
