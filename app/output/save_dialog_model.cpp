/*
 * Maps file types to the dialog's filter indices (1 to 3) and back, and answers the save dialog's
 * type and folder changes. A name counts as generated when it contains the stamp, the first ten
 * characters of a proposed name. A generated name is proposed afresh for the new type or folder. A
 * typed name only has its extension swapped when the type changes and stays as it is when the
 * folder changes.
 */
#include "save_dialog_model.h"

#include "output/auto_file_name.h"

namespace r57::output {

int filterIndexForType(FileTypeCode type) {
    switch (type) {
    case FileTypeCode::Jpeg:
        return 1;
    case FileTypeCode::Png:
        return 2;
    // PDF and any other code map to 3, so a round trip through typeForFilterIndex turns them into
    // Pdf.
    default:
        return 3;
    }
}

std::optional<FileTypeCode> typeForFilterIndex(int filterIndex) {
    switch (filterIndex) {
    case 1:
        return FileTypeCode::Jpeg;
    case 2:
        return FileTypeCode::Png;
    case 3:
        return FileTypeCode::Pdf;
    default:
        return std::nullopt;
    }
}

std::string nameStampOf(const std::string &generatedName) {
    // A name shorter than ten characters becomes its own stamp.
    return generatedName.substr(0, 10);
}

SaveDialogModel::SaveDialogModel(std::string modelText, std::function<std::time_t()> now)
    : m_modelText(std::move(modelText)), m_now(std::move(now)) {
}

std::string SaveDialogModel::propose(const std::filesystem::path &folder, FileTypeCode type) const {
    // An empty clock function falls back to the system time.
    return MakeAutoFileName(m_modelText, folder, type, m_now ? m_now() : std::time(nullptr));
}

// An empty stamp matches nothing, so before a name has been proposed, every name counts as typed.
bool SaveDialogModel::isGenerated(const std::string &name) const {
    // Only the name box is searched: a folder that happens to hold the
    // stamp must not turn a typed name into a generated one.
    return !m_nameStamp.empty() && name.find(m_nameStamp) != std::string::npos;
}

std::string SaveDialogModel::typeChanged(const std::filesystem::path &folder,
                                         const std::string &currentName, int filterIndex) const {
    const std::optional<FileTypeCode> type = typeForFilterIndex(filterIndex);
    // An unknown filter index keeps the name unchanged.
    if (!type) {
        return currentName;
    }
    if (isGenerated(currentName)) {
        return propose(folder, *type);
    }
    // Only the part after the last dot is replaced: "scan.v2.jpg" keeps "scan.v2" and gets the new
    // type's extension. A name with no dot keeps all of itself.
    const std::size_t dot = currentName.rfind('.');
    const std::string stem = dot == std::string::npos ? currentName : currentName.substr(0, dot);
    return stem + std::string(fileTypeExtension(*type));
}

std::optional<std::string> SaveDialogModel::folderChanged(const std::filesystem::path &folder,
                                                          const std::string &currentName,
                                                          int filterIndex) const {
    const std::optional<FileTypeCode> type = typeForFilterIndex(filterIndex);
    // nullopt tells the dialog to keep a typed name when only the folder changed.
    if (!type || !isGenerated(currentName)) {
        return std::nullopt;
    }
    return propose(folder, *type);
}

} // namespace r57::output
