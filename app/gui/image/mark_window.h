#pragma once
// One ring mark on the projector: a small borderless window that stays on top,
// never takes the focus and shows nothing but the ring (the rest is cut away
// by the window mask). GUI thread only.
#include "raster/raster.h"

#include <QImage>
#include <QWidget>

namespace r57::image {

class MarkWindow : public QWidget {
public:
    MarkWindow();

    // Draws the ring (d x d, ring width k) and sizes the window to it.
    void setRing(int d, int k, Rgb colour);
    // The ring at one pixel per unit, key colour where the window is cut away.
    const QImage &ringImage() const { return m_ring; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QImage m_ring;
};

} // namespace r57::image
