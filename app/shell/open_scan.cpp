#include "shell/open_scan.h"

#include "image/read_image_file.h"
#include "image/ui/frmimg.h"

#include <QCommandLineParser>

#include <cstdio>

namespace r57::shell {

std::optional<OpenScanRequest> parseOpenScan(const QStringList &arguments, int &exitCode) {
    exitCode = 0;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("The desktop companion of the capture whiteboard."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption open(QStringLiteral("open"),
                                  QStringLiteral("Show a saved board scan as a capture."),
                                  QStringLiteral("BOARD"));
    const QCommandLineOption shot(
        QStringLiteral("screenshot"),
        QStringLiteral("Lay this picture under the handwriting instead of the projector screen."),
        QStringLiteral("SHOT"));
    parser.addOption(open);
    parser.addOption(shot);
    // Qt's own options (-platform, -style ...) were taken out by QApplication.
    parser.process(arguments);
    if (parser.isSet(shot) && !parser.isSet(open)) {
        std::fprintf(stderr, "--screenshot needs --open\n");
        exitCode = 2;
        return std::nullopt;
    }
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "unexpected argument: %s\n",
                     qPrintable(parser.positionalArguments().first()));
        exitCode = 2;
        return std::nullopt;
    }
    if (!parser.isSet(open))
        return std::nullopt;
    OpenScanRequest request;
    request.board = parser.value(open).toStdString();
    if (parser.isSet(shot))
        request.screenshot = parser.value(shot).toStdString();
    return request;
}

int openScan(image::TfrmImg &window, const OpenScanRequest &request) {
    if (!request.screenshot.empty()) {
        image::Raster screenshot;
        const image::ReadResult read = image::readImageFile(request.screenshot, screenshot);
        if (read.status != image::ReadStatus::Ok) {
            std::fprintf(stderr, "%s: %s\n", request.screenshot.c_str(), read.message.c_str());
            return -1;
        }
        window.setScreenshot(std::move(screenshot));
    } else if (!window.CaptureProjectorDisplay()) {
        std::fprintf(stderr, "the projector screen could not be taken\n");
        return -1;
    }
    const int result = window.openBoardFile(request.board);
    if (result != 0)
        std::fprintf(stderr, "%s: the scan could not be shown (%d)\n", request.board.c_str(),
                     result);
    return result;
}

} // namespace r57::shell
