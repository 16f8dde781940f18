#pragma once
// The save dialog's logic without the dialog: the filter index of each type,
// the proposed names, and what the file-name box shows after the user picks
// another type or opens another folder. A generated name (one that holds the
// name stamp) follows the type and folder; a name the user typed keeps its
// stem. Plain code, any thread.
#include "output/file_type.h"

#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace r57::output {

// Where and as what the image window saves next: the dialog's last folder
// and type, kept for the program's run.
struct SaveDialogState {
    std::filesystem::path folder;
    FileTypeCode type = FileTypeCode::Jpeg;
};

// The dialog's three filters, in order.
inline constexpr const char *kSaveDialogFilters[3] = {"JPEG File (*.jpg)", "PNG File (*.png)",
                                                      "PDF File (*.pdf)"};

// 1 JPEG, 2 PNG, 3 any other type.
int filterIndexForType(FileTypeCode type);
// 1, 2, 3 give JPEG, PNG, PDF; any other index gives nothing.
std::optional<FileTypeCode> typeForFilterIndex(int filterIndex);

// The first 10 characters of a generated name: model, date and the counter's
// first digit's neighbours, enough to recognise the name as ours.
std::string nameStampOf(const std::string &generatedName);

class SaveDialogModel {
public:
    // `now` gives wall-clock seconds for the date in generated names.
    SaveDialogModel(std::string modelText, std::function<std::time_t()> now);

    // A fresh generated name for the folder and type.
    std::string propose(const std::filesystem::path &folder, FileTypeCode type) const;

    // The name stamp of the name the save button last proposed; empty until
    // then (an empty stamp never matches).
    const std::string &nameStamp() const { return m_nameStamp; }
    void setNameStamp(std::string stamp) { m_nameStamp = std::move(stamp); }

    // The user picked another filter: the new text of the file-name box.
    // A generated name is replaced by a fresh one for the new type; a typed
    // name keeps its stem and takes the type's extension. An index outside
    // 1..3 leaves the name as it is.
    std::string typeChanged(const std::filesystem::path &folder, const std::string &currentName,
                            int filterIndex) const;
    // The user opened another folder: a fresh generated name for it, or
    // nothing when the name was typed (it is left alone).
    std::optional<std::string> folderChanged(const std::filesystem::path &folder,
                                             const std::string &currentName, int filterIndex) const;

private:
    bool isGenerated(const std::string &name) const;

    std::string m_modelText;
    std::function<std::time_t()> m_now;
    std::string m_nameStamp;
};

} // namespace r57::output
