// The settings file as users edit it by hand. Input: the file's bytes. They
// are read as the program reads them at start, then the three connection
// values are written back as the settings dialog does. Properties: the
// rewrite reads back the three new values, and every byte of the file other
// than those three keys' lines (and a [General] header added when missing)
// stays as it was.
#include "config/ini_file_io.h"
#include "config/ini_settings.h"
#include "fuzz_check.h"
#include "fuzz_scratch.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

using namespace r57;
namespace fs = std::filesystem;

namespace {

const fs::path &iniFile() {
    static const FuzzScratch scratch("ini");
    static const fs::path file = scratch.path() / config::kIniFileName;
    return file;
}

struct Line {
    std::string_view text;
    std::string_view lineBreak;
};

// Lines end at "\r\n", "\n" or "\r".
std::vector<Line> splitLines(std::string_view bytes) {
    std::vector<Line> lines;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find_first_of("\r\n");
        if (end == std::string_view::npos) {
            lines.push_back({bytes, {}});
            break;
        }
        const std::size_t length =
            bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1;
        lines.push_back({bytes.substr(0, end), bytes.substr(end, length)});
        bytes.remove_prefix(end + length);
    }
    return lines;
}

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// The name a key line gives, up to its "=" when it has one.
std::string_view keyName(std::string_view text) {
    return trimBlanks(text.substr(0, text.find('=')));
}

struct Written {
    std::string_view key;
    std::string value;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string before(reinterpret_cast<const char *>(data), size);
    {
        std::ofstream out(iniFile(), std::ios::binary | std::ios::trunc);
        out << before;
    }
    config::IniSettings read;
    config::LoadIniSettings(read, iniFile());

    const int mode = static_cast<int>(size % 3);
    const int port = static_cast<int>((size * 7919) % 65536);
    std::string address;
    for (std::size_t i = 0; i < 4 && i < size; ++i) {
        address += (i ? "." : "") + std::to_string(data[i]);
    }
    const config::IniWriteResult result =
        config::SaveConnectionSettings(iniFile(), mode, address, port);
    FUZZ_CHECK(result.ok);

    std::ifstream in(iniFile(), std::ios::binary);
    const std::string after{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    config::IniSettings reread;
    config::LoadIniSettings(reread, iniFile());
    FUZZ_CHECK(reread.ConnectMethod == mode);
    FUZZ_CHECK(reread.BoardIP == address);
    FUZZ_CHECK(reread.EditPortNum == port);

    // The new file is the old one with key lines of the three keys replaced
    // or inserted, a [General] header inserted, and a line break given to a
    // last line that had none.
    const Written written[] = {{"ConnectMethod", std::to_string(mode)},
                               {"BoardIP", address},
                               {"EditPortNum", std::to_string(port)}};
    const auto writtenKey = [&](std::string_view text) -> const Written * {
        for (const Written &w : written) {
            if (text.size() > w.value.size() && text.ends_with("=" + w.value) &&
                sameIgnoringCase(keyName(text), w.key)) {
                return &w;
            }
        }
        return nullptr;
    };
    // A byte-order mark stays at the very start, ahead of any header the
    // rewrite inserts; the lines are compared after it.
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    const bool bomBefore = std::string_view(before).starts_with(bom);
    FUZZ_CHECK(std::string_view(after).starts_with(bom) == bomBefore);
    const std::size_t skip = bomBefore ? bom.size() : 0;
    const std::vector<Line> old = splitLines(std::string_view(before).substr(skip));
    const std::vector<Line> now = splitLines(std::string_view(after).substr(skip));
    std::size_t i = 0, j = 0, changes = 0;
    while (j < now.size()) {
        const bool sameBreak =
            i < old.size() && (old[i].lineBreak == now[j].lineBreak ||
                               (old[i].lineBreak.empty() && i + 1 == old.size()));
        if (i < old.size() && old[i].text == now[j].text && sameBreak) {
            ++i, ++j;
            continue;
        }
        const Written *w = writtenKey(now[j].text);
        FUZZ_CHECK(w != nullptr || now[j].text == "[General]");
        if (w != nullptr && i < old.size() && sameIgnoringCase(keyName(old[i].text), w->key) &&
            sameBreak) {
            ++i; // the key's own line, rewritten
        }
        ++j;
        ++changes;
    }
    FUZZ_CHECK(i == old.size());
    FUZZ_CHECK(changes <= 4);
    return 0;
}
