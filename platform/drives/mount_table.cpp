/*
 * Turns a mountinfo-style stream into MountEntry records, one per line, and skips any line that
 * does not fit rather than failing. Each line gives five leading fields, then optional fields up
 * to a lone "-", then the filesystem type and the source. The path-like fields are decoded from
 * the kernel's octal escapes.
 */
#include "mount_table.h"

#include <sstream>

namespace r57::platform {

// A backslash followed by three octal digits becomes one byte: "\040" gives 0*64+4*8+0 = 32, a
// space. A first digit of 0 to 3 keeps the value at 255 or below, and a short or non-octal escape
// is copied as it is.
std::string unescapeMountField(const std::string &field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const char a = field[i + 1], b = field[i + 2], c = field[i + 3];
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
                out.push_back(static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0')));
                i += 3;
                continue;
            }
        }
        out.push_back(field[i]);
    }
    return out;
}

std::vector<MountEntry> parseMountInfo(std::istream &in) {
    std::vector<MountEntry> entries;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, majMin, root, mountPoint;
        // Lines with fewer than five fields are skipped.
        if (!(fields >> id >> parent >> majMin >> root >> mountPoint)) {
            continue;
        }
        // Optional fields run up to the lone "-".
        std::string word;
        bool separator = false;
        while (fields >> word) {
            if (word == "-") {
                separator = true;
                break;
            }
        }
        std::string fsType, source;
        // A line with no "-" separator, or with nothing after it, is skipped.
        if (!separator || !(fields >> fsType >> source)) {
            continue;
        }
        const auto colon = majMin.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        MountEntry entry;
        try {
            // stoul throws on a part that is not numeric, such as the empty major in ":5", and
            // that line is dropped.
            entry.major = static_cast<unsigned>(std::stoul(majMin.substr(0, colon)));
            entry.minor = static_cast<unsigned>(std::stoul(majMin.substr(colon + 1)));
        } catch (const std::exception &) {
            continue;
        }
        entry.root = unescapeMountField(root);
        entry.mountPoint = unescapeMountField(mountPoint);
        entry.fsType = unescapeMountField(fsType);
        entry.source = unescapeMountField(source);
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace r57::platform
