// Handing images to other programs on the offscreen platform: what the
// clipboard and a drag offer, the clipboard keeping it, the private folder,
// and the desktop's helpers as stubs on PATH.
#include "qt_app.h"

#include "desktop_tool_stub.h"
#include "gui/share/clipboard_offer.h"
#include "gui/share/desktop_handoff.h"
#include "gui/share/image_mime_data.h"
#include "scoped_env.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <memory>
#include <string>
#include <vector>

namespace r57::share {
namespace {

// Every pixel different, so a lossy or shifted copy shows.
QImage testImage() {
    // Each channel stays in 0..255: x*7 reaches at most 36*7=252, y*11 at most 22*11=242, and x*y
    // is reduced modulo 256.
    QImage image(37, 23, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 7, y * 11, (x * y) % 256));
    return image;
}

QImage decodedPng(const QMimeData &data) {
    // The image/png bytes are decoded and converted to RGB888, so the result can be compared
    // directly with testImage().
    return QImage::fromData(data.data(QStringLiteral("image/png")), "PNG")
        .convertToFormat(QImage::Format_RGB888);
}

std::string pathText(const QString &s) {
    return s.toStdString();
}

TEST(ImageMimeData, OffersThePngFirstAndTheFileOnlyWhenGiven) {
    const QImage image = testImage();
    // One case with no file and one with a path containing a space.
    const std::filesystem::path files[] = {{}, "/tmp/some folder/R-57_240131_01.PNG"};
    for (const std::filesystem::path &file : files) {
        SCOPED_TRACE(file.string());
        const std::unique_ptr<QMimeData> data(imageMimeData(image, file));
        ASSERT_FALSE(data->formats().isEmpty());
        // image/png comes first among the formats.
        EXPECT_EQ(data->formats().front(), QStringLiteral("image/png"));
        EXPECT_TRUE(data->hasImage());
        EXPECT_EQ(decodedPng(*data), image);
        if (file.empty()) {
            EXPECT_FALSE(data->hasUrls());
        } else {
            ASSERT_EQ(data->urls().size(), 1);
            // The URL leads back to exactly the given local path, space included.
            EXPECT_EQ(pathText(data->urls().front().toLocalFile()), file.string());
        }
    }
}

TEST(ClipboardOffer, HoldsTheOfferUntilSomethingElseIsCopied) {
    testApp();
    QClipboard *clipboard = QGuiApplication::clipboard();
    ClipboardOffer offer;
    int replaced = 0;
    // Counts each time the offer reports that something else took the clipboard.
    QObject::connect(&offer, &ClipboardOffer::replaced, [&replaced] { ++replaced; });

    // The message and the holding state are checked right after a successful offer.
    ASSERT_TRUE(offer.offer(imageMimeData(testImage())));
    EXPECT_EQ(offer.message(), QStringLiteral("Copied to the clipboard."));
    EXPECT_TRUE(offer.holding());
    ASSERT_NE(clipboard->mimeData(), nullptr);
    EXPECT_EQ(decodedPng(*clipboard->mimeData()), testImage());

    // Copying again replaces our own offer without calling it lost.
    ASSERT_TRUE(offer.offer(imageMimeData(testImage())));
    EXPECT_EQ(replaced, 0);

    // Copying any other data is what counts as replacing the offer.
    clipboard->setText(QStringLiteral("something else"));
    EXPECT_EQ(replaced, 1);
    EXPECT_FALSE(offer.holding());
}

TEST(HandoffFolder, IsOneFolderOnlyItsUserCanEnter) {
    testApp();
    QString error;
    const std::filesystem::path folder = handoffFolder(&error);
    ASSERT_FALSE(folder.empty()) << error.toStdString();
    // A second call without an error pointer returns the same folder.
    EXPECT_EQ(handoffFolder(), folder);
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    // Exactly owner read, write and execute, with no rights for the group or others.
    EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all);
}

TEST(HandFileTo, StartsTheHelperWithTheFileLast) {
    testApp();
    r57::testing::TempFolder bin("r57-bin");
    // The stub folder goes in front of the existing PATH, so the stubs are found before any
    // installed tool.
    const std::string path = bin.path().string() + ":" + std::getenv("PATH");
    const r57::testing::ScopedEnv onPath("PATH", path.c_str());
    const std::filesystem::path file = handoffFolder() / "R-57 240131_01.JPG";
    // The space in the file's name checks that it arrives as one argument.
    r57::testing::writeBytes(file, "x");

    struct Case {
        DesktopTool tool;
        std::vector<std::string> arguments;
    };
    // The mail tool gets --attach before the file, and the open tool gets the file alone; both put
    // the file last.
    const Case cases[] = {{mailTool(), {"--attach", file.string()}}, {openTool(), {file.string()}}};
    for (const Case &c : cases) {
        const std::string name = c.tool.program.toStdString();
        SCOPED_TRACE(name);
        // The stub records the arguments it was started with, which stubArguments reads back
        // below.
        r57::testing::writeToolStub(bin.path(), name);
        const HandoffResult result = handFileTo(c.tool, file);
        EXPECT_TRUE(result.started) << result.message.toStdString();
        EXPECT_TRUE(result.message.contains(QStringLiteral("R-57 240131_01.JPG")));
        EXPECT_EQ(r57::testing::stubArguments(bin.path(), name), c.arguments);
    }
}

TEST(HandFileTo, SaysWhenTheHelperIsMissingOrCannotStart) {
    testApp();
    r57::testing::TempFolder bin("r57-bin");
    // PATH holds only the empty stub folder, so neither helper can be found.
    const r57::testing::ScopedEnv onPath("PATH", bin.path().c_str());
    const std::filesystem::path file = handoffFolder() / "R-57_240131_02.PNG";

    HandoffResult result = handFileTo(mailTool(), file);
    EXPECT_FALSE(result.started);
    EXPECT_EQ(result.message,
              QStringLiteral("Sending by e-mail needs xdg-email, from the xdg-utils package."));
    EXPECT_EQ(missingToolText(openTool()),
              QStringLiteral("Opening with the default viewer needs xdg-open, from the "
                             "xdg-utils package."));

    // Found on PATH, but its interpreter is not there.
    r57::testing::writeToolStub(bin.path(), "xdg-open", "/nonexistent/r57/sh");
    result = handFileTo(openTool(), file);
    EXPECT_FALSE(result.started);
    EXPECT_TRUE(result.message.startsWith(QStringLiteral("xdg-open could not be started: ")))
        << result.message.toStdString();
    // Some detail follows the fixed prefix.
    EXPECT_GT(result.message.size(), QStringLiteral("xdg-open could not be started: ").size());
}

} // namespace
} // namespace r57::share
