/*
 * Reads the settings file into the settings structure and writes the three connection values back
 * into it, both through IniDocument. Loading walks the key table from iniKeys() and lets each key
 * fall back to its compiled-in default, so a missing, oversized or unreadable file still yields
 * complete settings. Saving first asks checkRewrite whether the path may be rewritten and which
 * file it finally leads to, then reads, edits and replaces that target. Error messages always name
 * the path that was asked for, not the link target.
 */
#include "config/ini_file_io.h"

#include "ini_defaults.h"
#include "ini_document.h"
#include "ini_integer.h"
#include "platform/system/atomic_file.h"
#include "platform/system/folders.h"
#include "platform/system/rewrite_check.h"

#include <cerrno>
#include <fstream>
#include <system_error>

namespace r57::config {
namespace {

// No settings file is anywhere near this; a larger one is not read (the
// defaults apply) and not rewritten (it might not be ours).
constexpr std::uintmax_t kMaxFileBytes = 4u << 20;

// Missing is kept apart from Failed because a missing file is read as empty on save, while a
// failed read stops the save.
enum class ReadStatus { Ok, Missing, Failed };

// On Failed, `error` says why and `bytes` is unspecified; on Missing neither is touched.
ReadStatus readFile(const std::filesystem::path &file, std::string &bytes, std::error_code &error) {
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    // A failed status call also lands here, as a missing file.
    if (!std::filesystem::exists(status)) {
        return ReadStatus::Missing;
    }
    // A directory or other non-regular file at the path is a failure, not an absence, so it is
    // never replaced by a new file.
    if (!std::filesystem::is_regular_file(status)) {
        error = std::make_error_code(std::errc::invalid_argument);
        return ReadStatus::Failed;
    }
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        error = ec;
        return ReadStatus::Failed;
    }
    // 4u << 20 is 4 MiB; a file of exactly that size is still read.
    if (size > kMaxFileBytes) {
        error = std::make_error_code(std::errc::file_too_large);
        return ReadStatus::Failed;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        // EIO stands in when the failed open left errno at zero, so the error never reads as
        // success.
        error = std::error_code(errno != 0 ? errno : EIO, std::generic_category());
        return ReadStatus::Failed;
    }
    // The buffer is sized from file_size and cut back to what was read, so a file that shrank
    // since the size was taken gives its shorter contents.
    bytes.assign(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) {
        error = std::make_error_code(std::errc::io_error);
        return ReadStatus::Failed;
    }
    return ReadStatus::Ok;
}

// The result carries the requested path and a message ready to show.
IniWriteResult writeError(const std::filesystem::path &file, const std::string &reason) {
    return {false, file, "Unable to write to " + file.string() + ": " + reason};
}

IniWriteResult writeError(const std::filesystem::path &file, const std::error_code &error) {
    return writeError(file, error.message());
}

} // namespace

std::filesystem::path ResolveIniPath(const std::optional<std::filesystem::path> &commonDataFolder,
                                     const std::filesystem::path &programFolder) {
    // dataFolder picks and creates the folder; only the file name is added here.
    return platform::dataFolder(commonDataFolder, programFolder) / kIniFileName;
}

std::filesystem::path ResolveIniPath() {
    return ResolveIniPath(platform::commonDataFolder(), platform::programFolder());
}

void LoadIniSettings(IniSettings &settings, const std::filesystem::path &iniFile) {
    std::string bytes;
    std::error_code ignored;
    // Any failure is silent: the empty document makes every key take its default.
    if (readFile(iniFile, bytes, ignored) != ReadStatus::Ok) {
        bytes.clear();
    }
    const IniDocument document(bytes);
    for (const IniKey &key : iniKeys()) {
        const std::optional<std::string> text = document.value(key.section, key.name);
        switch (key.type) {
        case IniKeyType::Text:
            // A key that is present but empty gives the empty text, not the default.
            settings.*key.text = text ? *text : std::string(key.textDefault);
            break;
        case IniKeyType::Integer:
        case IniKeyType::LowByte: {
            std::int32_t number = key.integerDefault;
            if (text) {
                // Text that does not parse, such as "abc" or an out-of-range number, gives the
                // default, the same as a missing key.
                number = parseIniInteger(*text).value_or(key.integerDefault);
            }
            if (key.type == IniKeyType::Integer) {
                settings.*key.integer = number;
            } else {
                // Only the low 8 bits are kept: 300 becomes 44 and -1 becomes 255.
                settings.*key.lowByte =
                    static_cast<std::uint8_t>(static_cast<std::uint32_t>(number) & 0xFFu);
            }
            break;
        }
        }
    }
}

void LoadIniSettings(IniSettings &settings) {
    LoadIniSettings(settings, ResolveIniPath());
}

IniWriteResult SaveConnectionSettings(const std::filesystem::path &iniFile, int connectMode,
                                      const std::string &boardAddress, int boardPort) {
    // Nothing is read or written unless the verdict is Allowed; the two other verdicts return the
    // reason at once.
    const platform::RewriteCheck check = platform::checkRewrite(iniFile);
    switch (check.verdict) {
    case platform::RewriteVerdict::Allowed:
        break;
    case platform::RewriteVerdict::ForeignLink:
        return writeError(iniFile, "it is a link to " + check.target.string() +
                                       ", and only your own links to your own files are "
                                       "written through");
    case platform::RewriteVerdict::ReadOnly:
        return writeError(iniFile, "the file is read-only");
    }
    std::string bytes;
    std::error_code error;
    // A missing target reads as no bytes, so the file and its [General] section are created by
    // setValue.
    if (readFile(check.target, bytes, error) == ReadStatus::Failed) {
        // Rewriting a file we could not read would lose its contents.
        return writeError(iniFile, error);
    }
    IniDocument document(bytes);
    // When keys are missing they are appended to [General] in this order.
    document.setValue("General", "ConnectMethod", std::to_string(connectMode));
    document.setValue("General", "BoardIP", boardAddress);
    document.setValue("General", "EditPortNum", std::to_string(boardPort));
    // Writing to check.target rather than iniFile replaces the file a permitted link leads to and
    // leaves the link itself in place.
    error = platform::replaceFileContents(check.target, document.bytes());
    if (error) {
        return writeError(iniFile, error);
    }
    return {true, iniFile, {}};
}

IniWriteResult SaveConnectionSettings(int connectMode, const std::string &boardAddress,
                                      int boardPort) {
    return SaveConnectionSettings(ResolveIniPath(), connectMode, boardAddress, boardPort);
}

} // namespace r57::config
