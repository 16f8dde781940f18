#pragma once
// Text recognition of a projector screenshot: the printed words of a slide with their boxes.
// Handwriting is not read (the recogniser knows printed type only). Runs on the calling thread
// and takes one core; callers that must stay responsive call it from a worker.
#include "raster/raster.h"
#include "text/recognised_word.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

namespace r57::text {

// Words the recogniser rates below this (0 to 100) are dropped: on slides its misreadings of
// pictures, lines and bullets come out well below it, while printed words come out above 80.
inline constexpr float kMinimumWordConfidence = 50.0F;

struct RecognitionSettings {
    std::vector<std::string> languages{"eng"};
    float minimumConfidence = kMinimumWordConfidence;
    // Empty: languageDataFolder().
    std::filesystem::path dataFolder;
};

enum class RecognitionStatus {
    Ok,              // `words` holds what was found, perhaps nothing
    MissingLanguage, // `missing` names the languages without data; nothing was recognised
    Failed,          // the recogniser could not start or the image was unusable
    Cancelled,
};

struct RecognitionResult {
    RecognitionStatus status = RecognitionStatus::Failed;
    RecognisedWords words;
    std::vector<std::string> missing;
    std::string message; // for the user, when status is not Ok or Cancelled
};

// Recognises the words of `screenshot`. `cancel`, when given, is polled while the recogniser
// works; once it is true the call ends soon with Cancelled.
RecognitionResult recogniseWords(const image::Raster &screenshot,
                                 const RecognitionSettings &settings,
                                 const std::atomic<bool> *cancel = nullptr);

} // namespace r57::text
