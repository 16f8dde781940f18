#pragma once
// The words of a PDF as poppler's pdftotext finds them, with their boxes: what a viewer's search
// and selection see. Needs pdftotext on PATH.
#include <filesystem>
#include <string>
#include <vector>

namespace r57::testing {

// A word's box in points from the page's top-left, as pdftotext -bbox gives it.
struct PdfWordBox {
    std::string text; // UTF-8, with the markup's entities undone
    double xMin = 0;
    double yMin = 0;
    double xMax = 0;
    double yMax = 0;
    int page = 0; // from 1
};

// Every word of every page; nothing when pdftotext is missing or fails (`error` then says why;
// else it holds what pdftotext complained of).
std::vector<PdfWordBox> pdfWordBoxes(const std::filesystem::path &pdf,
                                     std::string *error = nullptr);

// Whether pdftotext is on PATH.
bool havePdftotext();

} // namespace r57::testing
