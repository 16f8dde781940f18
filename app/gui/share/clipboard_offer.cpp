/*
 * Puts a QMimeData on the system clipboard, checks that the platform took it, and reports when it
 * is later replaced. offer() records the outcome in m_held and m_message. The constructor's
 * dataChanged connection runs clipboardChanged, which emits replaced() once a held offer is no
 * longer the clipboard's data.
 */
#include "clipboard_offer.h"

#include <QClipboard>
#include <QGuiApplication>

namespace r57::share {

ClipboardOffer::ClipboardOffer(QObject *parent) : QObject(parent) {
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, &ClipboardOffer::clipboardChanged);
}

bool ClipboardOffer::offer(QMimeData *data) {
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Cleared first, so a refused offer never emits replaced() later.
    m_held = false;
    if (clipboard == nullptr) {
        // Ownership was passed in, and nothing else will ever free it.
        delete data;
        m_offered.clear();
        m_message = tr("There is no clipboard: the program runs without a display.");
        return false;
    }
    m_offered = data;
    clipboard->setMimeData(data);
    // The platform reads the owner back (on X11 the selection's owner), so
    // this also catches a display that refused the selection.
    if (!holding()) {
        m_offered.clear();
        m_message = tr("The clipboard could not be set: the desktop did not take it.");
        return false;
    }
    m_held = true;
    m_message = tr("Copied to the clipboard.");
    return true;
}

bool ClipboardOffer::holding() const {
    const QClipboard *clipboard = QGuiApplication::clipboard();
    // The QPointer becomes null once the clipboard deletes the offer, so a freed object is never
    // compared.
    return !m_offered.isNull() && clipboard != nullptr && clipboard->mimeData() == m_offered;
}

void ClipboardOffer::clipboardChanged() {
    // Emits at most once for each successful offer, because m_held is cleared here.
    if (m_held && !holding()) {
        m_held = false;
        emit replaced();
    }
}

} // namespace r57::share
