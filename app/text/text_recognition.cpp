#include "text/text_recognition.h"

#include "text/recognition_languages.h"

#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <memory>

namespace r57::text {

namespace {

constexpr int kSmallestReadable = 16;

bool cancelRequested(void *data, int /*words*/) {
    return static_cast<const std::atomic<bool> *>(data)->load();
}

struct TextDeleter {
    void operator()(char *text) const { delete[] text; }
};

RecognitionResult failure(RecognitionStatus status, std::string message) {
    RecognitionResult result;
    result.status = status;
    result.message = std::move(message);
    return result;
}

} // namespace

RecognitionResult recogniseWords(const image::Raster &screenshot,
                                 const RecognitionSettings &settings,
                                 const std::atomic<bool> *cancel) {
    if (screenshot.empty()) {
        return failure(RecognitionStatus::Failed, "There is no screenshot to read.");
    }
    // Smaller than a letter: nothing to read, and the recogniser would only complain.
    if (screenshot.width() < kSmallestReadable || screenshot.height() < kSmallestReadable) {
        RecognitionResult nothing;
        nothing.status = RecognitionStatus::Ok;
        return nothing;
    }
    if (settings.languages.empty()) {
        return failure(RecognitionStatus::Failed, "No text recognition language is chosen.");
    }
    const std::filesystem::path folder =
        settings.dataFolder.empty() ? languageDataFolder() : settings.dataFolder;
    RecognitionResult result;
    const std::vector<std::string> installed = installedLanguages(folder);
    for (const std::string &name : settings.languages) {
        if (std::find(installed.begin(), installed.end(), name) == installed.end()) {
            result.missing.push_back(name);
        }
    }
    if (!result.missing.empty()) {
        result.status = RecognitionStatus::MissingLanguage;
        result.message = missingLanguagesMessage(result.missing);
        return result;
    }

    tesseract::TessBaseAPI api;
    if (api.Init(folder.c_str(), joinLanguages(settings.languages).c_str(),
                 tesseract::OEM_LSTM_ONLY) != 0) {
        return failure(RecognitionStatus::Failed,
                       "The text recognition could not start with the languages " +
                           joinLanguages(settings.languages) + ".");
    }
    // Slides put text on coloured bands, which one global threshold turns black along with the
    // text; a threshold of each tile keeps it. A screenshot has no resolution to guess.
    api.SetVariable("thresholding_method", "1");
    api.SetVariable("user_defined_dpi", "96");
    api.SetVariable("debug_file", "/dev/null");
    api.SetPageSegMode(tesseract::PSM_AUTO);
    api.SetImage(screenshot.data(), screenshot.width(), screenshot.height(), 3,
                 static_cast<int>(screenshot.stride()));

    tesseract::ETEXT_DESC monitor;
    if (cancel != nullptr) {
        monitor.cancel = cancelRequested;
        monitor.cancel_this = const_cast<std::atomic<bool> *>(cancel);
    }
    // The recogniser's parallel loops ask for their threads by number, and the waiting threads
    // spin: on a slide that more than doubles the CPU time for little gain. With no active
    // parallel level allowed they all run on this thread.
    omp_set_max_active_levels(0);
    const int recognised = api.Recognize(&monitor);
    if (cancel != nullptr && cancel->load()) {
        return failure(RecognitionStatus::Cancelled, {});
    }
    if (recognised != 0) {
        return failure(RecognitionStatus::Failed, "The text recognition failed on the screenshot.");
    }
    result.status = RecognitionStatus::Ok;
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it) {
        return result;
    }
    do {
        const std::unique_ptr<char, TextDeleter> text(it->GetUTF8Text(tesseract::RIL_WORD));
        if (!text || *text == 0) {
            continue;
        }
        const float confidence = it->Confidence(tesseract::RIL_WORD);
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        if (confidence < settings.minimumConfidence ||
            !it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom) || right <= left ||
            bottom <= top) {
            continue;
        }
        std::string word(text.get());
        if (word.find_first_not_of(" \t\n") == std::string::npos) {
            continue;
        }
        result.words.push_back(
            {std::move(word), {left, top, right - left, bottom - top}, confidence});
    } while (it->Next(tesseract::RIL_WORD));
    return result;
}

} // namespace r57::text
