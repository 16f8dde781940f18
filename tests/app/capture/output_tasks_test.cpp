// The output tasks of a capture beyond its own file, over the LAN and USB
// alike: the copy offers the pixels a save writes and the file it wrote;
// a copy or an automatic save that fails is told (message and desktop
// notification) and costs the capture nothing else.
#include "workflow_fakes.h"

#include "image/codecs/read_image_file.h"

#include <algorithm>
#include <tuple>

namespace {

namespace fs = std::filesystem;
using r57::capture::CaptureEnd;
using r57::capture::ConnectionMode;
using r57::ports::NotificationKind;

// Records the last offer and returns `answer` as the clipboard's reply. A non-empty reply is error
// text, which the workflow reports as the copy error.
struct RecordingClipboard final : r57::ports::Clipboard {
    std::string offerImage(const std::string &bytes, const fs::path &savedFile) override {
        png = bytes;
        file = savedFile;
        return answer;
    }
    std::string png;
    fs::path file;
    std::string answer; // empty: taken
};

// Keeps every notification in arrival order, so a case can count them and check the kind of each
// one.
struct RecordingNotifier final : r57::ports::DesktopNotifier {
    void notify(NotificationKind kind, const std::string &summary,
                const std::string &body) override {
        got.emplace_back(kind, summary, body);
    }
    std::vector<std::tuple<NotificationKind, std::string, std::string>> got;
};

// Compares the sizes first, then the first 3 * width values of each row, three values per pixel.
// Any mismatch returns false.
bool samePixels(const r57::image::Raster &a, const r57::image::Raster &b) {
    if (a.width() != b.width() || a.height() != b.height())
        return false;
    for (int y = 0; y < a.height(); ++y)
        if (!std::equal(a.row(y), a.row(y) + 3 * a.width(), b.row(y)))
            return false;
    return true;
}

// A failed read is recorded as a test failure naming the file, but the raster is still returned,
// possibly empty, so the caller's own checks run as well.
r57::image::Raster decoded(const fs::path &file) {
    r57::image::Raster raster;
    EXPECT_EQ(r57::image::readImageFile(file, raster).status, r57::image::ReadStatus::Ok) << file;
    return raster;
}

// Every case runs once with a network connection and once with a USB one. The shown script drives
// only the USB fake.
class OutputTasks : public r57::testing::WorkflowTest,
                    public ::testing::WithParamInterface<ConnectionMode> {
protected:
    r57::testing::TempFolder out;
    RecordingClipboard clipboard;
    RecordingNotifier notifier;

    // Scripts the USB board to report 30 and 70 percent and then its result, leaving a 64x1878
    // scan. The recording clipboard and notifier are added to the fixture's ports.
    r57::capture::CaptureOutcome captureWith(const r57::capture::CaptureTasks &tasks) {
        usb.imageWithResult = r57::testing::scanPng(64, 1878);
        usb.answers = {30, 70, r57::testing::FakeUsb::Result};
        r57::capture::CaptureRequest r = request(GetParam());
        // The given tasks replace the request's, but `show` is carried over from request(), where
        // it is true. This is why the failure case still expects one opened image.
        const bool show = r.tasks.show;
        r.tasks = tasks;
        r.tasks.show = show;
        r57::capture::WorkflowPorts p = ports();
        p.clipboard = &clipboard;
        p.notifier = &notifier;
        return r57::capture::CaptureWorkflow(p).run(r);
    }
};

// The pasted bytes are written to their own file and decoded, then compared pixel by pixel with
// the file the save wrote.
TEST_P(OutputTasks, TheCopyOffersWhatTheSaveWroteAndTheFileItWrote) {
    r57::capture::CaptureTasks tasks;
    tasks.saveTo = out.path() / "lesson.png";
    tasks.copy = true;
    const auto outcome = captureWith(tasks);
    ASSERT_EQ(outcome.end, CaptureEnd::Composed) << outcome.reason;
    EXPECT_TRUE(outcome.copied);
    EXPECT_EQ(clipboard.file, tasks.saveTo);
    r57::testing::writeBytes(out.path() / "pasted.png", clipboard.png);
    const r57::image::Raster pasted = decoded(out.path() / "pasted.png");
    EXPECT_FALSE(pasted.empty());
    EXPECT_TRUE(samePixels(pasted, decoded(tasks.saveTo))) << "the clipboard differs from the file";
    // A fully successful run gives one Done notification and no message box.
    ASSERT_EQ(notifier.got.size(), 1U);
    EXPECT_EQ(std::get<0>(notifier.got[0]), NotificationKind::Done);
    EXPECT_EQ(ui.messages, std::vector<std::string>{});
}

TEST_P(OutputTasks, AFailedCopyOrAutomaticSaveIsToldAndCostsNothingElse) {
    // A plain file named "file" makes the auto-save folder "file/sub" impossible to create, so the
    // automatic save fails.
    r57::testing::writeBytes(out.path() / "file", "not a folder");
    r57::capture::CaptureTasks tasks;
    tasks.autoSave =
        r57::capture::AutoSaveTask{out.path() / "file" / "sub", r57::output::FileTypeCode::Jpeg};
    tasks.copy = true;
    clipboard.answer = "no desktop session here";
    const auto outcome = captureWith(tasks);
    EXPECT_EQ(outcome.end, CaptureEnd::Composed);
    EXPECT_FALSE(outcome.autoSaveError.empty());
    // The copy is still attempted, since its error is the clipboard's reply, but it is offered
    // with an empty file path because nothing was saved.
    EXPECT_TRUE(clipboard.file.empty()) << "nothing saved to offer";
    EXPECT_FALSE(outcome.copied);
    EXPECT_EQ(outcome.copyError, "no desktop session here");
    ASSERT_EQ(ui.messages.size(), 2U);
    // rfind(text, 0) == 0 only checks that the message starts with this header. The save error
    // follows it.
    EXPECT_EQ(ui.messages[0].rfind("The capture could not be saved automatically.\n", 0), 0U);
    EXPECT_EQ(ui.messages[1], "The capture could not be copied to the clipboard.\n"
                              "no desktop session here");
    // Each failed task gives its own Failed notification, in the same order as the messages.
    ASSERT_EQ(notifier.got.size(), 2U);
    EXPECT_EQ(std::get<0>(notifier.got[0]), NotificationKind::Failed);
    EXPECT_EQ(std::get<0>(notifier.got[1]), NotificationKind::Failed);
    EXPECT_EQ(opened.size(), 1U) << "shown all the same";
}

// Names the instances "Lan" and "Usb", mapping the network mode to "Lan".
INSTANTIATE_TEST_SUITE_P(LanAndUsb, OutputTasks,
                         ::testing::Values(ConnectionMode::Network, ConnectionMode::Usb),
                         [](const auto &param) {
                             return param.param == ConnectionMode::Usb ? "Usb" : "Lan";
                         });

} // namespace
