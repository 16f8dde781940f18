#include "module_application.h"
#include "qt_parts.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace r57::cli {

namespace {

// The one line r57cli --copy waits for; standard output then goes, so that
// r57cli's reader ends while this process stays.
void answer(const std::string &line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
        ::dup2(null, STDOUT_FILENO);
        ::close(null);
    }
}

} // namespace

int holdClipboard(const std::string &png, const std::string &savedFile) {
    const QByteArray bytes(png.data(), static_cast<qsizetype>(png.size()));
    if (QImage::fromData(bytes, "PNG").isNull()) {
        answer("the image to copy is not a PNG");
        return 1;
    }
    // The X server's clipboard is the one to hold (r57cli chose this holder
    // for it), whatever platform the environment names.
    qputenv("QT_QPA_PLATFORM", "xcb");
    const auto app = makeModuleApplication<QGuiApplication>();
    QClipboard *clipboard = QGuiApplication::clipboard();
    // The PNG's own bytes, so that a paste gets what a save writes.
    auto *data = new QMimeData;
    data->setData(QStringLiteral("image/png"), bytes);
    if (!savedFile.empty())
        data->setUrls({QUrl::fromLocalFile(QString::fromStdString(savedFile))});
    clipboard->setMimeData(data, QClipboard::Clipboard);
    if (!clipboard->ownsClipboard()) {
        answer("the display did not hand the clipboard over");
        return 1;
    }
    answer("ok");
    QObject::connect(clipboard, &QClipboard::changed, app.get(),
                     [clipboard](QClipboard::Mode mode) {
                         if (mode == QClipboard::Clipboard && !clipboard->ownsClipboard())
                             QGuiApplication::quit();
                     });
    return QGuiApplication::exec();
}

} // namespace r57::cli
