#pragma once
// The full-screen view: the merged image as large as the screen allows, on
// black, in a borderless window; a click anywhere or Escape closes it and
// frees the image. GUI thread only.
#include "gui/image/layered_view.h"
#include "raster/raster.h"

#include <QWidget>

#include <functional>

class QScreen;

namespace r57::image {

class FullScreenView : public QWidget {
public:
    FullScreenView();

    // Shows a copy of `merged` with height / width `ratio` (displayAspectRatio)
    // full screen on `screen` (the primary screen when null).
    void ShowFullScreen(const Raster &merged, double ratio, QScreen *screen);
    // Run each time the view is shown: the main window goes on top again.
    void setShownHandler(std::function<void()> handler) { m_shownHandler = std::move(handler); }

    LayeredView &boardView() { return *m_display; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormShow();
    void placeDisplay();

    LayeredView *m_display = nullptr;
    QSize m_displaySize;
    std::function<void()> m_shownHandler;
};

} // namespace r57::image
