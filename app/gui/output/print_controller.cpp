/*
 * Print command: builds the merged output image, runs it through PrintImage with a replaceable
 * dialog, and shows a message for a refused image or print or a missing printer.
 */
#include "print_controller.h"

#include <QGuiApplication>
#include <QPrintDialog>

namespace r57::output {

PrintController::PrintController(const config::IniSettings &settings, QWidget *parent)
    : m_settings(settings), m_parent(parent) {
    // The default dialog is modal, offers no print-to-file, and returns true only when accepted.
    m_dialog = [this](QPrinter &printer) {
        QPrintDialog dialog(&printer, m_parent);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
        return dialog.exec() == QDialog::Accepted;
    };
}

PrintResult PrintController::printActionClick(bool hasImage, const OutputSource &source) {
    if (!hasImage) {
        return PrintResult::Stopped;
    }
    OutputImage output = MakeOutputImage(source);
    // Any status other than Ok stops before a dialog is shown, with the configured print error.
    if (output.status != OutputImageStatus::Ok) {
        showOutputMessage(m_messages, m_parent, m_settings.MsgConfirmation, m_settings.MsgPrintErr);
        return PrintResult::Refused;
    }
    PrintOptions options;
    options.dialog = m_dialog;
    const PrintResult result = PrintImage(output.image, options);
    // Only these two results show a message; every other result is returned as it is.
    if (result == PrintResult::NoPrinters) {
        showOutputMessage(m_messages, m_parent,
                          QGuiApplication::applicationDisplayName().toStdString(),
                          kPrinterErrorText);
    } else if (result == PrintResult::Refused) {
        showOutputMessage(m_messages, m_parent, m_settings.MsgConfirmation, m_settings.MsgPrintErr);
    }
    return result;
}

} // namespace r57::output
