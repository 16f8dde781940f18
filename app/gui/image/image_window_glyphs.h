#pragma once
// The image window's button glyphs: the desktop theme's icons where the
// theme has them, drawn ones otherwise. GUI thread only.
#include <QIcon>

namespace r57::image {

QIcon saveGlyph();
QIcon aspectGlyph();
QIcon fullScreenGlyph();
QIcon printGlyph();
QIcon copyGlyph();
QIcon dragGlyph();

} // namespace r57::image
