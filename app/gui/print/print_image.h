#pragma once
// One landscape page on a printer: the default printer (or a named one),
// the copies the user confirms with collation off, the document name
// "Scanslate", and the image drawn into the rectangle 100 device units inside
// the paper's edges (aspect ratio kept, centred). GUI thread; needs a
// QGuiApplication.
#include "raster/raster.h"

#include <QString>

#include <functional>

class QPrinter;

namespace r57::output {

enum class PrintResult {
    Printed,
    Stopped,    // the dialog was cancelled or the printer not usable: nothing printed
    NoPrinters, // no printer list could be had
    Refused,    // the printer refused the document or the page
};

struct PrintOptions {
    // Empty: the default printer (the first one when there is no default).
    QString printerName;
    // Used when there is no dialog.
    int copies = 1;
    // Shows the print dialog over the set-up printer; false when the user
    // cancels. The dialog may change the printer and the copies. Empty: no
    // dialog.
    std::function<bool(QPrinter &)> dialog;
};

inline constexpr int kPrintMargin = 100; // device units inside the paper rectangle
inline constexpr const char *kPrintDocumentName = "Scanslate";

PrintResult PrintImage(const image::Raster &image, const PrintOptions &options);

} // namespace r57::output
