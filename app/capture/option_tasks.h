#pragma once
// The tasks the options file adds to every capture, the same for the
// program and r57cli.
#include "capture/capture_request.h"
#include "config/program_options.h"

#include <optional>

namespace r57::capture {

// The automatic save the options ask for; none when it is off. Without a
// folder of its own it saves into the user's documents folder.
std::optional<AutoSaveTask> autoSaveTask(const config::ProgramOptions &options);

// The text recognition the options ask for ([TextRecognition]); none when it is off.
std::optional<text::RecognitionSettings> recognitionTask(const config::ProgramOptions &options);

} // namespace r57::capture
