/*
 * Gives handed-over files a private temporary folder and hands them to xdg helpers found on PATH.
 * handoffFolder keeps a static QPointer to a HandoffFolder that is a child of the application
 * object, so the folder is removed along with it. handFileTo looks the helper up, puts the file
 * after the tool's arguments, and starts it detached. It returns the startedText with the file
 * name, or the reason it failed.
 */
#include "desktop_handoff.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace r57::share {

namespace {

// Lives as a child of the application object, so the folder goes when it
// does (QTemporaryDir removes it on destruction).
class HandoffFolder : public QObject {
public:
    explicit HandoffFolder(QObject *application)
        : QObject(application), dir(QDir::tempPath() + QStringLiteral("/r57-share-XXXXXX")) {}
    QTemporaryDir dir;
};

// Translates under the context "r57::share", because these free functions have no class to give
// tr().
QString tr(const char *text) {
    return QCoreApplication::translate("r57::share", text);
}

} // namespace

std::filesystem::path handoffFolder(QString *error) {
    // Becomes null when the application deletes its child, so a later application object gets a
    // new folder.
    static QPointer<HandoffFolder> folder;
    QCoreApplication *application = QCoreApplication::instance();
    if (application == nullptr) {
        if (error != nullptr)
            *error = tr("The program has no application object.");
        return {};
    }
    if (folder.isNull())
        folder = new HandoffFolder(application);
    // QTemporaryDir is created in the constructor; isValid() is false when that creation failed.
    if (!folder->dir.isValid()) {
        if (error != nullptr)
            *error = tr("No private folder could be made under %1: %2")
                         .arg(QDir::tempPath(), folder->dir.errorString());
        // Deleting also clears the QPointer, so the next call builds a new HandoffFolder.
        delete folder; // tried again next time
        return {};
    }
    return folder->dir.path().toStdString();
}

DesktopTool mailTool() {
    return {QStringLiteral("xdg-email"),
            {QStringLiteral("--attach")},
            tr("Sending by e-mail"),
            tr("Asked the e-mail program for a new message with %1 attached.")};
}

DesktopTool openTool() {
    return {QStringLiteral("xdg-open"),
            {},
            tr("Opening with the default viewer"),
            tr("Asked the desktop to open %1.")};
}

QString findTool(const DesktopTool &tool) {
    return QStandardPaths::findExecutable(tool.program);
}

QString missingToolText(const DesktopTool &tool) {
    return tr("%1 needs %2, from the xdg-utils package.").arg(tool.task, tool.program);
}

HandoffResult handFileTo(const DesktopTool &tool, const std::filesystem::path &file) {
    const QString path = findTool(tool);
    if (path.isEmpty())
        return {false, missingToolText(tool)};
    QProcess process;
    process.setProgram(path);
    // For example, mailTool() with /tmp/r57-share-ab12cd/a.png starts xdg-email --attach
    // /tmp/r57-share-ab12cd/a.png.
    process.setArguments(tool.arguments + QStringList{QString::fromStdString(file.string())});
    if (!process.startDetached())
        return {false, tr("%1 could not be started: %2").arg(tool.program, process.errorString())};
    // Only the file name goes into the sentence, for example "Asked the desktop to open a.png.",
    // not the full private path.
    return {true, tool.startedText.arg(QString::fromStdString(file.filename().string()))};
}

} // namespace r57::share
