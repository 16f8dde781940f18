#pragma once
// What the image window calls for File > Print and the print button: merge
// and size the image as a save would, then print it through the print
// dialog. Printing never marks the image saved. The dialog and the messages
// can be replaced (tests). GUI thread only.
#include "config/ini_settings.h"
#include "gui/output/output_messages.h"
#include "gui/print/print_image.h"
#include "output/output_source.h"

#include <functional>

class QPrinter;
class QWidget;

namespace r57::output {

inline constexpr const char *kPrinterErrorText = "Printer Error";

class PrintController {
public:
    PrintController(const config::IniSettings &settings, QWidget *parent);

    // Replaces the print dialog: false means cancelled.
    void setPrintDialog(std::function<bool(QPrinter &)> dialog) { m_dialog = std::move(dialog); }
    void setMessageSink(MessageSink sink) { m_messages = std::move(sink); }

    // Nothing when there is no image; otherwise what the print run ended in.
    PrintResult printActionClick(bool hasImage, const OutputSource &source);
    PrintResult printButtonClick(bool hasImage, const OutputSource &source) {
        return printActionClick(hasImage, source);
    }

private:
    const config::IniSettings &m_settings;
    QWidget *m_parent;
    std::function<bool(QPrinter &)> m_dialog;
    MessageSink m_messages;
};

} // namespace r57::output
