// The album task of a capture, over the LAN and USB alike: the page is on
// disk before the capture is shown, the view learns which page it shows, and
// an album that cannot be written costs the capture nothing but a message.
#include "workflow_fakes.h"

#include "album/album_folder.h"

namespace {

using r57::capture::CaptureEnd;
using r57::capture::ConnectionMode;
using r57::testing::WorkflowTest;

class AlbumTask : public WorkflowTest, public ::testing::WithParamInterface<ConnectionMode> {
protected:
    r57::testing::TempFolder albums;
    std::filesystem::path album = albums.path() / "2026-12-13";

    r57::capture::CaptureOutcome captureIntoAlbum() {
        usb.imageWithResult = r57::testing::scanPng(64, 1878);
        usb.answers = {30, 70, r57::testing::FakeUsb::Result};
        r57::capture::CaptureRequest r = request(GetParam());
        r.tasks.album = album;
        return r57::capture::CaptureWorkflow(ports()).run(r);
    }
};

TEST_P(AlbumTask, ThePageIsWrittenBeforeTheCaptureIsShown) {
    std::string error;
    ASSERT_TRUE(r57::album::createAlbum(album, "Lesson", std::chrono::system_clock::now(), error));
    imageWindow.album = album;
    for (int i = 1; i <= 2; ++i) {
        const auto outcome = captureIntoAlbum();
        ASSERT_EQ(outcome.end, CaptureEnd::Composed) << outcome.reason;
        EXPECT_EQ(outcome.albumPage, i);
    }
    EXPECT_EQ(imageWindow.albumPagesWhenShown, (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(imageWindow.albumPagesAnnounced, (std::vector<int>{1, 2}));
    const auto contents = r57::album::readAlbum(album);
    ASSERT_EQ(contents->pages.size(), 2U);
    const auto &page = contents->pages[1];
    EXPECT_EQ(r57::testing::readBytes(r57::album::pageFolder(album, 2) / page.boardFile),
              GetParam() == ConnectionMode::Usb ? *usb.imageWithResult : lan.image);
    EXPECT_FALSE(page.screenshotFile.empty());
    EXPECT_TRUE(page.look.has_value());
    EXPECT_EQ(ui.messages, std::vector<std::string>{});
}

TEST_P(AlbumTask, AnAlbumThatCannotBeWrittenOnlyCostsAMessage) {
    // A file where the album's folder should be.
    r57::testing::writeBytes(album, "not a folder");
    const auto outcome = captureIntoAlbum();
    EXPECT_EQ(outcome.end, CaptureEnd::Composed);
    EXPECT_EQ(outcome.albumPage, 0);
    EXPECT_FALSE(outcome.albumError.empty());
    ASSERT_EQ(ui.messages.size(), 1U);
    EXPECT_EQ(ui.messages[0].rfind("The capture could not be added to the album.\n", 0), 0U)
        << ui.messages[0];
    EXPECT_EQ(opened.size(), 1U) << "shown all the same";
    EXPECT_TRUE(imageWindow.albumPagesAnnounced.empty());
}

INSTANTIATE_TEST_SUITE_P(LanAndUsb, AlbumTask,
                         ::testing::Values(ConnectionMode::Network, ConnectionMode::Usb),
                         [](const auto &param) {
                             return param.param == ConnectionMode::Usb ? "Usb" : "Lan";
                         });

} // namespace
