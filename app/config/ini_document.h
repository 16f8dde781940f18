#pragma once
// An ini file held as its lines, read and changed with the semantics of the
// Windows private-profile calls: section and key names match without regard
// to (ASCII) case, the first of duplicate sections or keys wins, names and
// values are trimmed of blanks, one pair of matching quotes around a value is
// dropped, and a value is read up to 2047 bytes. Changing a key rewrites only
// that key's line; every other byte stays as it was. Any bytes are accepted.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace r57::config {

class IniDocument {
public:
    static constexpr std::size_t kMaxValueBytes = 2047;

    IniDocument() = default;
    explicit IniDocument(std::string_view bytes);

    // The key's value, or nothing when the section or the key is absent
    // (a key line without "=" counts as absent).
    std::optional<std::string> value(std::string_view section, std::string_view key) const;

    // Sets the key, adding it to the end of the section, or the section to
    // the end of the file, when missing. Line breaks and NULs end `newValue`
    // so that a value can never add lines.
    void setValue(std::string_view section, std::string_view key, std::string_view newValue);

    // The file's bytes.
    std::string bytes() const;

private:
    enum class LineKind { Other, Section, Key };
    struct Line {
        std::string text;      // without its line break
        std::string lineBreak; // "\r\n", "\n", "\r" or "" for the last line
        LineKind kind = LineKind::Other;
        std::string_view name() const;
    };
    struct Parsed {
        LineKind kind = LineKind::Other;
        std::string_view name;
        std::optional<std::string_view> value; // key lines with "=" only
    };

    static Parsed parse(std::string_view text);
    // Index of the first line of the first matching section, or nothing.
    std::optional<std::size_t> findSection(std::string_view section) const;
    // Line of the first matching key of the first matching section.
    std::optional<std::size_t> findKey(std::string_view section, std::string_view key) const;
    void buildIndex() const;
    // One past the last line that belongs to the section starting at `header`.
    std::size_t sectionEnd(std::size_t header) const;
    std::string defaultLineBreak() const;

    std::string m_bom; // a UTF-8 byte order mark, kept but not parsed
    std::vector<Line> m_lines;
    // Lower-case "section\nkey" to its line, so that a large file is looked
    // up in linear time; rebuilt after a change.
    mutable std::unordered_map<std::string, std::size_t> m_index;
    mutable bool m_indexed = false;
};

} // namespace r57::config
