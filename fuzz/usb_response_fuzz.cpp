// The board's response files on its drive. Input: one byte choosing
// progress.bin, result.bin or both, then the file's bytes. They go through
// the worker's real file read into the response slot and the channel's
// parse. Properties: the slot holds the file's first bytes (at most its
// capacity); a result decodes to exactly its first 19 bytes (missing bytes
// as zero); anything else counts as progress of the bytes read.
#include "fuzz_check.h"
#include "fuzz_scratch.h"
#include "ports/usb_protocol.h"
#include "usb/communication_pass.h"
#include "usb/usb_channel.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

using namespace r57;
namespace fs = std::filesystem;

namespace {

class InstantClock final : public ports::Clock {
public:
    TimePoint now() const override { return m_now; }
    void sleepFor(std::chrono::milliseconds duration) override { m_now += duration; }
    std::time_t wallSeconds() const override { return 0; }

private:
    TimePoint m_now{};
};

class SilentUi final : public ports::Ui {
public:
    void showMessage(const std::string &) override {}
    bool askYesNo(const std::string &) override { return false; }
    std::optional<std::string> askPassword(const std::function<void()> &) override {
        return std::nullopt;
    }
    void processPendingEvents() override {}
    void openProgress(ports::ProgressKind, const ports::ProgressView &) override {}
    void updateProgress(const ports::ProgressView &) override {}
    bool takeCancelRequest() override { return false; }
    void closeProgress() override {}
};

const fs::path &scratchFolder() {
    static const FuzzScratch scratch("usb");
    static const bool made = fs::create_directories(scratch.path() / "cmd");
    (void)made;
    return scratch.path();
}

void writeFile(const fs::path &path, const std::uint8_t *data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const int which = data[0] % 3; // 0 progress, 1 result, 2 both
    const std::uint8_t *bytes = data + 1;
    const std::size_t length = size - 1;
    const std::string folder = (scratchFolder() / "cmd").string() + "/";
    std::error_code ignored;
    fs::remove(folder + usb::ProgressFileName, ignored);
    fs::remove(folder + usb::ResultFileName, ignored);
    if (which != 1) {
        writeFile(folder + usb::ProgressFileName, bytes, length);
    }
    if (which != 0) {
        writeFile(folder + usb::ResultFileName, bytes, length);
    }

    InstantClock clock;
    SilentUi ui;
    std::string modelText;
    usb::UsbChannel channel({ui, clock, modelText});
    usb::CommunicationPass pass(channel.state(), platform::systemDriveRoots(), clock);
    pass.ReadResponseFile(folder);

    auto &slot = channel.state().ResponseSlot;
    const std::size_t expected = std::min<std::size_t>(length, usb::SlotCapacity);
    FUZZ_CHECK(slot.count == static_cast<int>(expected));
    FUZZ_CHECK(std::equal(bytes, bytes + expected, slot.bytes.begin()));
    // A progress file is read first and goes once a result is there; a
    // result that was read is deleted.
    FUZZ_CHECK(fs::exists(folder + usb::ProgressFileName) == (which == 0));
    FUZZ_CHECK(fs::exists(folder + usb::ResultFileName) ==
               (which == 2 || (which == 1 && length == 0)));

    const int kind = channel.ParseBoardResponse(slot.bytes, slot.count);
    const bool magic = expected >= usb::BoardFileMagic.size() &&
                       std::equal(usb::BoardFileMagic.begin(), usb::BoardFileMagic.end(), bytes);
    if (magic) {
        FUZZ_CHECK(kind == usb::ResponseResult);
        usb::UsbResultRecord result;
        channel.GetBoardResult(result);
        std::array<std::uint8_t, usb::BoardResultSize> encoded{};
        usb::encodeBoardResult(result, encoded);
        std::array<std::uint8_t, usb::BoardResultSize> first{};
        std::copy_n(bytes, std::min(expected, first.size()), first.begin());
        FUZZ_CHECK(encoded == first);
    } else {
        FUZZ_CHECK(kind == usb::ResponseProgress);
        FUZZ_CHECK(channel.GetBoardProgress() == static_cast<int>(expected));
    }
    return 0;
}
