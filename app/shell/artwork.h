#pragma once
// The main window's pictures, drawn as vector shapes so that they stay sharp
// at any pixel density: the background and the button glyphs. GUI thread only.
#include <QIcon>
#include <QImage>

namespace r57::shell {

// The 210 x 82 background at `devicePixelRatio` device pixels per pixel.
QImage drawBackground(qreal devicePixelRatio);

// 32 x 32 glyphs. ImageListScan and ImageListFeed hold two each (0 plain,
// 1 in colour), ImgListMark five, one per mark colour index.
QIcon scanGlyph(int index);
QIcon feedGlyph(int index);
QIcon settingsGlyph();
QIcon markGlyph(int colourIndex);

// 16 x 16 glyphs of the small buttons.
QIcon helpGlyph();
QIcon minimiseGlyph();
QIcon closeGlyph();

} // namespace r57::shell
