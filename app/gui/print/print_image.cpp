/*
 * Prints one raster as a single landscape page. It picks a printer from the system list, sets up a
 * QPrinter, lets an optional dialog adjust it, then paints the image scaled into a margin box and
 * reports how far it got. Failures before painting give Stopped. A failure to begin or end the
 * page, or a print-system error, gives Refused.
 */
#include "print_image.h"

#include "gui/qt_raster/raster_qimage.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cups/cups.h>

namespace r57::output {

namespace {

// Finds the largest rectangle with the image's aspect ratio that fits in box, and centres it. For
// example, a 2000x1000 image in a 1000x1000 box at (100,100) becomes 1000x500 with its top at 100
// + 250 = 350.
QRect fitted(const QSize &image, const QRect &box) {
    const QSize size = image.scaled(box.size(), Qt::KeepAspectRatio);
    return QRect(box.left() + (box.width() - size.width()) / 2,
                 box.top() + (box.height() - size.height()) / 2, size.width(), size.height());
}

} // namespace

PrintResult PrintImage(const image::Raster &image, const PrintOptions &options) {
    if (image.empty()) {
        return PrintResult::Refused;
    }
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    if (printers.isEmpty()) {
        return PrintResult::NoPrinters;
    }
    QString name = options.printerName;
    if (name.isEmpty()) {
        name = QPrinterInfo::defaultPrinterName();
        // If the default printer is not in the available list, the first listed printer is used.
        if (!printers.contains(name)) {
            name = printers.first();
        }
    } else if (!printers.contains(name)) {
        // A printer that was asked for by name and is not listed is never replaced by another one.
        return PrintResult::Stopped;
    }

    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(name);
    if (!printer.isValid() || !printer.setPageOrientation(QPageLayout::Landscape)) {
        return PrintResult::Stopped;
    }
    // Copy counts below 1 are raised to 1 before any dialog sees them.
    printer.setCopyCount(options.copies < 1 ? 1 : options.copies);
    if (options.dialog && !options.dialog(printer)) {
        return PrintResult::Stopped;
    }
    printer.setDocName(QString::fromLatin1(kPrintDocumentName));
    printer.setCopyCount(printer.copyCount());
    printer.setCollateCopies(false);
    printer.setFullPage(true); // painter coordinates are paper coordinates

    const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
    const QRect box = paper.adjusted(kPrintMargin, kPrintMargin, -kPrintMargin, -kPrintMargin);
    if (box.width() <= 0 || box.height() <= 0) {
        return PrintResult::Stopped;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        return PrintResult::Refused;
    }
    const QImage picture = image::toQImage(image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(fitted(picture.size(), box), picture);
    // The print system takes the job when the painter ends; the queue's
    // refusal only shows in the print system's last error.
    if (!painter.end() || cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
        return PrintResult::Refused;
    }
    return PrintResult::Printed;
}

} // namespace r57::output
