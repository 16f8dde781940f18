/*
 * Reads the arguments into an OpenScanArguments without ending the process. Help and version give
 * exit code 0 with their text. A bad line gives exit code 2 with the reason followed by the help.
 * Otherwise the result holds at most one of a board request or a command. mayAskForHelpOrVersion
 * looks for the same spellings in the raw argv, so they can be answered before a display is
 * opened.
 */
#include "shell/open_scan_request.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace r57::shell {
namespace {

// Not Qt's help option: its --help-all promises Qt's options, which only
// QCommandLineParser::process() lists, and that ends the process.
QCommandLineOption helpOption() {
    return {{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Displays this help.")};
}

QCommandLineOption versionOption() {
    return {{QStringLiteral("v"), QStringLiteral("version")},
            QStringLiteral("Displays version information.")};
}

} // namespace

bool mayAskForHelpOrVersion(int argc, const char *const *argv) {
    QStringList spellings;
    // Builds "-h", "--help", "-v" and "--version" from the options' names: a one-letter name gets
    // a single dash, a longer one two.
    for (const QCommandLineOption &option : {helpOption(), versionOption()}) {
        for (const QString &name : option.names())
            spellings << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    }
    for (int i = 1; i < argc; ++i) {
        // Only an exact argument matches, so forms such as "--help=x" or grouped short flags such
        // as "-hv" are not found here.
        if (spellings.contains(QString::fromLocal8Bit(argv[i])))
            return true;
    }
    return false;
}

OpenScanArguments parseOpenScan(const QStringList &arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("The desktop companion of the capture whiteboard. It also takes Qt's own "
                       "options, such as -platform and -style."));
    const QCommandLineOption help = helpOption();
    const QCommandLineOption version = versionOption();
    parser.addOption(help);
    parser.addOption(version);
    const QCommandLineOption open(QStringLiteral("open"),
                                  QStringLiteral("Show a saved board scan as a capture."),
                                  QStringLiteral("BOARD"));
    const QCommandLineOption shot(
        QStringLiteral("screenshot"),
        QStringLiteral("Lay this picture under the handwriting instead of the projector screen."),
        QStringLiteral("SHOT"));
    const QCommandLineOption capture(
        QStringLiteral("capture"),
        QStringLiteral("Capture as the scan button does: in the running program, or once this "
                       "one has started."));
    const QCommandLineOption feed(
        QStringLiteral("feed"),
        QStringLiteral("Feed the sheet as the feed button does: in the running program, or once "
                       "this one has started."));
    parser.addOption(open);
    parser.addOption(shot);
    parser.addOption(capture);
    parser.addOption(feed);
    // Qt's own options (-platform, -style ...) were taken out by QApplication.
    OpenScanArguments result;
    // Sets exit code 2 and the message on the shared result and returns a copy, so each failing
    // check is a single return.
    const auto fail = [&](const QString &reason) {
        result.exitCode = 2;
        result.message = (reason + QLatin1Char('\n') + parser.helpText()).toStdString();
        return result;
    };
    // parse, unlike process, reports an unknown option as error text instead of ending the
    // program.
    if (!parser.parse(arguments))
        return fail(parser.errorText());
    // Help comes before version and before every later check, so "--help --open b.png" only prints
    // the help.
    if (parser.isSet(help)) {
        result.exitCode = 0;
        result.message = parser.helpText().toStdString();
        return result;
    }
    if (parser.isSet(version)) {
        result.exitCode = 0;
        result.message = (QCoreApplication::applicationName() + QLatin1Char(' ') +
                          QCoreApplication::applicationVersion() + QLatin1Char('\n'))
                             .toStdString();
        return result;
    }
    // Checked before the one-at-a-time rule, so "--screenshot s.png --capture" reports that
    // --screenshot needs --open.
    if (parser.isSet(shot) && !parser.isSet(open))
        return fail(QStringLiteral("--screenshot needs --open"));
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument: ") +
                    parser.positionalArguments().constFirst());
    int asked = 0;
    for (const QCommandLineOption *option : {&open, &capture, &feed})
        asked += parser.isSet(*option) ? 1 : 0;
    // Example: "--open b.png --feed" counts 2 and fails, while "--capture" alone counts 1 and sets
    // the command.
    if (asked > 1)
        return fail(QStringLiteral("--open, --capture and --feed go one at a time"));
    if (parser.isSet(capture))
        result.command = ProgramCommand::Capture;
    if (parser.isSet(feed))
        result.command = ProgramCommand::Feed;
    // With only --capture or --feed, the result holds a command and no request. With none of the
    // three, both stay empty.
    if (!parser.isSet(open))
        return result;
    OpenScanRequest request;
    // Paths are kept as given, relative ones included.
    request.board = parser.value(open).toStdString();
    if (parser.isSet(shot))
        request.screenshot = parser.value(shot).toStdString();
    result.request = std::move(request);
    return result;
}

} // namespace r57::shell
