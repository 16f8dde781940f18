#pragma once
// Puts data on the system clipboard and says in words whether it took. On
// X11 (and XWayland) the clipboard is served by the process that set it, for
// as long as its application object lives: closing a window loses nothing.
// GUI thread only; a QGuiApplication must exist.
#include <QMimeData>
#include <QObject>
#include <QPointer>
#include <QString>

namespace r57::share {

class ClipboardOffer : public QObject {
    Q_OBJECT
public:
    explicit ClipboardOffer(QObject *parent = nullptr);

    // Hands `data` to the clipboard, which owns it from then on. True when
    // the clipboard holds it afterwards; message() says either way.
    bool offer(QMimeData *data);
    // The clipboard still holds the last offer.
    bool holding() const;
    // A plain sentence about the last offer, for a status line.
    const QString &message() const { return m_message; }

signals:
    // The last offer was replaced on the clipboard (something else copied).
    void replaced();

private:
    void clipboardChanged();

    // Null once the clipboard has deleted it (it deletes what it replaces).
    QPointer<QMimeData> m_offered;
    bool m_held = false; // the last offer was taken and not yet replaced
    QString m_message;
};

} // namespace r57::share
