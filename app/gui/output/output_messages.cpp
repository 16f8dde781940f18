/*
 * Sends a saving or printing message to the sink when one is set, else shows a modal information
 * box with one OK button.
 */
#include "output_messages.h"

#include <QMessageBox>

namespace r57::output {

void showOutputMessage(const MessageSink &sink, QWidget *parent, const std::string &title,
                       const std::string &text) {
    if (sink) {
        sink(title, text);
        return;
    }
    QMessageBox box(QMessageBox::Information, QString::fromStdString(title),
                    QString::fromStdString(text), QMessageBox::Ok, parent);
    box.exec();
}

} // namespace r57::output
