/*
 * Extracts word boxes from a PDF by running pdftotext with -bbox and parsing its markup output
 * line by line. findTool looks up the tool on PATH and runProgram runs it with output to stdout.
 * Each word element becomes a PdfWordBox with its unescaped text, its four coordinates and the
 * number of the page it falls on.
 */
#include "pdf_words.h"

#include "child_process.h"

#include <cstdlib>
#include <regex>
#include <sstream>
#include <unistd.h>

namespace r57::testing {

namespace {

// Tries each PATH folder in order, with /usr/bin:/bin when PATH is unset and the current folder
// for an empty entry. It returns the first executable match, or an empty string.
std::string findTool(const std::string &name) {
    const char *path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

// &amp; is replaced last, so "&amp;lt;" becomes "&lt;" and not "<". The search resumes one past
// each replacement.
std::string unescape(std::string text) {
    static const std::pair<const char *, const char *> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto &[entity, plain] : entities) {
        for (std::size_t at = text.find(entity); at != std::string::npos;
             at = text.find(entity, at + 1)) {
            text.replace(at, std::char_traits<char>::length(entity), plain);
        }
    }
    return text;
}

} // namespace

bool havePdftotext() {
    return !findTool("pdftotext").empty();
}

std::vector<PdfWordBox> pdfWordBoxes(const std::filesystem::path &pdf, std::string *error) {
    const std::string tool = findTool("pdftotext");
    if (tool.empty()) {
        if (error != nullptr) {
            *error = "pdftotext is not installed";
        }
        return {};
    }
    const RunResult result = runProgram({tool, "-bbox", pdf.string(), "-"});
    if (result.exitCode != 0) {
        if (error != nullptr) {
            *error = "pdftotext failed: " + result.err;
        }
        return {};
    }
    // Lines other than "no word list" are gathered as complaints about the file; the error is
    // cleared first, so an empty string means none.
    if (error != nullptr) {
        // Said of each page without text; anything else is a complaint about the file.
        std::istringstream lines(result.err);
        std::string line;
        error->clear();
        while (std::getline(lines, line)) {
            if (line != "no word list") {
                *error += line + "\n";
            }
        }
    }
    static const std::regex page(R"(<page )");
    static const std::regex word(
        R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
    std::vector<PdfWordBox> words;
    // Counts each line containing "<page ", so words on the first page get 1. Only the first word
    // element on a line is matched.
    int pageNumber = 0;
    std::istringstream lines(result.out);
    std::string line;
    while (std::getline(lines, line)) {
        if (std::regex_search(line, page)) {
            ++pageNumber;
        }
        std::smatch match;
        if (std::regex_search(line, match, word)) {
            words.push_back({unescape(match[5]), std::stod(match[1]), std::stod(match[2]),
                             std::stod(match[3]), std::stod(match[4]), pageNumber});
        }
    }
    return words;
}

} // namespace r57::testing
