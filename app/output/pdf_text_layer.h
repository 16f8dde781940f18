#pragma once
// The invisible text layer of a PDF page: every recognised word drawn in text render mode 3
// (neither filled nor stroked) over the place where it shows on the image, so that viewers find,
// select and copy it. The font draws nothing: a Type0 font with the Identity-H encoding whose
// two-byte codes are the characters' UTF-16 units, each one em wide, and a ToUnicode map that
// gives each code back as its character. Characters beyond the Basic Multilingual Plane come
// out as U+FFFD. Shared by the one-page and the many-page writer. Any thread.
#include "output/pdf_page.h"
#include "text/recognised_word.h"

#include <string>

namespace r57::output {

// The font's name in a page's resources and its own /BaseFont.
inline constexpr const char *kPdfTextFontResource = "T1";
inline constexpr const char *kPdfTextFontBaseName = "R57InvisibleText";

// The operators that draw `words` (in pixels of the `imageWidth` x `imageHeight` image that is
// placed `at`) invisibly, each word's text stretched over the bounds of its corners along the
// quarter turn nearest to its lower edge, followed by a space. Empty when there is no word to
// draw.
std::string pdfTextLayerOperators(const text::PlacedWords &words, int imageWidth, int imageHeight,
                                  const PdfPlacement &at);

// The ToUnicode CMap: every code of the plane but the surrogates maps to itself.
const std::string &pdfTextToUnicodeCMap();

// The dictionaries of the font's objects as the many-page writer writes them, given the numbers
// of the objects they name.
std::string pdfTextType0Font(int cidFontObject, int toUnicodeObject);
std::string pdfTextCidFont(int descriptorObject);
std::string pdfTextFontDescriptor();

} // namespace r57::output
