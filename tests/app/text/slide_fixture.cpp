/*
 * Draws slide images for the recogniser tests and records, for each word, the tight box where Qt
 * put it, so a test can compare found boxes with drawn ones. drawSlide first makes sure a
 * QGuiApplication exists, because fonts need one, then paints line by line and converts the QImage
 * to the project's raster.
 */
#include "slide_fixture.h"

#include "gui/qt_raster/raster_qimage.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <sstream>

namespace r57::text::test {

void slideApplication() {
    if (QGuiApplication::instance() != nullptr) {
        return;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Static because QGuiApplication keeps the argc reference and argv, so they must outlive it.
    static int argc = 1;
    static char name[] = "slide";
    static char *argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

Slide drawSlide(int width, int height, const std::vector<SlideLine> &lines) {
    slideApplication();
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(QColor(250, 250, 245));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(0, 0, width, height / 5, QColor(200, 220, 250));
    painter.setPen(QColor(20, 20, 40));
    Slide slide;
    slide.drawn.width = width;
    slide.drawn.height = height;
    for (const SlideLine &line : lines) {
        QFont font("DejaVu Sans");
        font.setPixelSize(line.pixelSize);
        painter.setFont(font);
        const QFontMetrics metrics(font);
        std::istringstream words(line.text);
        std::string word;
        int x = line.x;
        while (words >> word) {
            const QString text = QString::fromStdString(word);
            painter.drawText(x, line.baseline, text);
            // The tight box is relative to the baseline origin, so translating it by (x, baseline)
            // gives image coordinates.
            const QRect box = metrics.tightBoundingRect(text).translated(x, line.baseline);
            slide.drawn.words.push_back(
                {word, {box.left(), box.top(), box.width(), box.height()}, 100});
            x += metrics.horizontalAdvance(text + ' ');
        }
    }
    painter.end();
    slide.image = image::fromQImage(image);
    return slide;
}

bool writeSlidePng(const Slide &slide, const std::filesystem::path &file) {
    return image::toQImage(slide.image).save(QString::fromStdString(file.string()), "PNG");
}

} // namespace r57::text::test
