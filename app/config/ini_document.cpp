/*
 * Keeps a settings file as its exact lines, each with its own text and line break, so bytes()
 * returns the input unchanged until setValue edits it. Section and key lookups ignore ASCII case
 * and go through a map from section and key to line number. The map is built on the first lookup
 * and dropped whenever setValue inserts lines. Reads see the first copy of a section and of a key.
 * A write rewrites a found key in place, or inserts a new one at the end of its section.
 */
#include "ini_document.h"

#include <algorithm>

namespace r57::config {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Only spaces and tabs are trimmed; CR and LF never reach here because they are split off as line
// breaks.
std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only ASCII letters fold, so any other bytes must match exactly.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return asciiLower(x) == asciiLower(y);
           });
}

std::string lowered(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), asciiLower);
    return out;
}

// A C string ends at its first NUL; the platform's values are C strings.
std::string_view untilNul(std::string_view s) {
    return s.substr(0, s.find('\0'));
}

// The explicit length of 3 makes the view include the NUL, which a plain literal would stop
// before. For example "5\r\nX=1" is cut to "5".
std::string_view cleanValue(std::string_view s) {
    return s.substr(0, s.find_first_of(std::string_view("\r\n\0", 3)));
}

} // namespace

IniDocument::IniDocument(std::string_view bytes) {
    std::string_view rest = bytes;
    // A leading byte-order mark is held apart in m_bom, so it never becomes part of the first
    // line's name, and bytes() writes it back.
    if (rest.starts_with(kUtf8Bom)) {
        m_bom = kUtf8Bom;
        rest.remove_prefix(kUtf8Bom.size());
    }
    while (!rest.empty()) {
        // CR, LF and CRLF each end a line and are kept with it; a last line without a break keeps
        // an empty one. For example "a\r\n\nb" gives "a" with CRLF, an empty line with LF, and "b"
        // with no break.
        const std::size_t end = rest.find_first_of("\r\n");
        Line line;
        if (end == std::string_view::npos) {
            line.text = rest;
            rest = {};
        } else {
            line.text = rest.substr(0, end);
            const std::size_t breakLength =
                (rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n') ? 2 : 1;
            line.lineBreak = rest.substr(end, breakLength);
            rest.remove_prefix(end + breakLength);
        }
        line.kind = parse(line.text).kind;
        m_lines.push_back(std::move(line));
    }
}

IniDocument::Parsed IniDocument::parse(std::string_view text) {
    Parsed parsed;
    const std::string_view t = trim(text);
    if (t.empty()) {
        return parsed;
    }
    // A section needs a ']' somewhere after the '['. Its name is what lies between them, trimmed,
    // so "[ General ] x" names General. A '[' line without ']' keeps the default kind and is
    // neither a section nor a key.
    if (t.front() == '[') {
        const std::size_t close = t.rfind(']');
        if (close == std::string_view::npos) {
            return parsed;
        }
        parsed.kind = LineKind::Section;
        parsed.name = trim(t.substr(1, close - 1));
        return parsed;
    }
    // Every other non-blank line counts as a key, including one without '='; for such a line the
    // whole text is the name and there is no value.
    parsed.kind = LineKind::Key;
    const std::size_t eq = t.find('=');
    if (eq == std::string_view::npos) {
        parsed.name = t;
        return parsed;
    }
    parsed.name = trim(t.substr(0, eq));
    parsed.value = trim(t.substr(eq + 1));
    return parsed;
}

std::string_view IniDocument::Line::name() const {
    return parse(text).name;
}

std::optional<std::size_t> IniDocument::findSection(std::string_view section) const {
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == LineKind::Section && sameName(m_lines[i].name(), section)) {
            return i;
        }
    }
    return std::nullopt;
}

std::size_t IniDocument::sectionEnd(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < m_lines.size() && m_lines[i].kind != LineKind::Section) {
        ++i;
    }
    return i;
}

void IniDocument::buildIndex() const {
    m_index.clear();
    std::unordered_map<std::string, bool> sections; // lower-case name, seen before
    // inFirstCopy starts false, so keys above the first section header are never indexed.
    bool inFirstCopy = false;
    std::string sectionKey;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const Line &line = m_lines[i];
        if (line.kind == LineKind::Section) {
            sectionKey = lowered(line.name());
            // Keys of a repeated section are never seen: the first copy wins.
            inFirstCopy = sections.emplace(sectionKey, true).second;
            sectionKey += '\n';
        } else if (line.kind == LineKind::Key && inFirstCopy) {
            // emplace keeps an existing entry, so within one section the first of two equal names
            // wins.
            m_index.emplace(sectionKey + lowered(line.name()), i);
        }
    }
    m_indexed = true;
}

std::optional<std::size_t> IniDocument::findKey(std::string_view section,
                                                std::string_view key) const {
    if (!m_indexed) {
        buildIndex();
    }
    const auto found = m_index.find(lowered(section) + '\n' + lowered(key));
    if (found == m_index.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<std::string> IniDocument::value(std::string_view section,
                                              std::string_view key) const {
    const auto line = findKey(section, key);
    if (!line) {
        return std::nullopt;
    }
    const Parsed parsed = parse(m_lines[*line].text);
    if (!parsed.value) {
        return std::nullopt;
    }
    std::string_view v = untilNul(*parsed.value);
    // One pair of matching quotes around the whole value is removed: 'x' and "x" both give x. A
    // value like "x' or a lone quote stays as it is.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v = v.substr(1, v.size() - 2);
    }
    return std::string(v.substr(0, kMaxValueBytes));
}

// The first break in the file sets the style for new lines; a file with no breaks gets LF.
std::string IniDocument::defaultLineBreak() const {
    for (const Line &line : m_lines) {
        if (!line.lineBreak.empty()) {
            return line.lineBreak;
        }
    }
    return "\n";
}

void IniDocument::setValue(std::string_view section, std::string_view key,
                           std::string_view newValue) {
    const std::string_view value = cleanValue(newValue);
    const std::string lineBreak = defaultLineBreak();
    const auto header = findSection(section);
    if (!header) {
        m_indexed = false;
        // A missing section goes at the end of the file. If the last line has no break, it gets
        // one first so that the new header does not join it.
        if (!m_lines.empty() && m_lines.back().lineBreak.empty()) {
            m_lines.back().lineBreak = lineBreak;
        }
        m_lines.push_back({"[" + std::string(section) + "]", lineBreak, LineKind::Section});
        m_lines.push_back({std::string(key) + "=" + std::string(value), lineBreak, LineKind::Key});
        return;
    }
    // A rewrite keeps every line at its position, so the index stays valid. Indentation and
    // spacing around '=' are dropped: "  Port = 5" becomes "Port=7".
    if (const auto line = findKey(section, key)) {
        // Keep the spelling of the name the file already has.
        m_lines[*line].text = std::string(m_lines[*line].name()) + "=" + std::string(value);
        return;
    }
    m_indexed = false;
    const std::size_t end = sectionEnd(*header);
    // After the section's last non-blank line, so that blank lines between
    // sections stay where they are.
    std::size_t insertAt = *header + 1;
    for (std::size_t i = *header + 1; i < end; ++i) {
        if (!trim(m_lines[i].text).empty()) {
            insertAt = i + 1;
        }
    }
    // insertAt is never below header + 1, so previous always exists. If previous ended the file
    // without a break it first gains the file's usual one, and the new line copies that break.
    Line &previous = m_lines[insertAt - 1];
    if (previous.lineBreak.empty()) {
        previous.lineBreak = lineBreak;
    }
    const std::string ownBreak = previous.lineBreak;
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                   Line{std::string(key) + "=" + std::string(value), ownBreak, LineKind::Key});
}

std::string IniDocument::bytes() const {
    std::string out = m_bom;
    for (const Line &line : m_lines) {
        out += line.text;
        out += line.lineBreak;
    }
    return out;
}

} // namespace r57::config
