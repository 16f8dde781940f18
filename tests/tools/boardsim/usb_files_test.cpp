// The simulated board's own reading of the command file and writing of the
// result file, against literal bytes.
#include "usb_files.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using r57::boardsim::readUsbCommand;
using Bytes = std::vector<std::uint8_t>;

TEST(UsbFiles, CommandFileIsTheMagicAndOneByte) {
    const struct {
        Bytes file;
        std::optional<std::uint8_t> command;
    } cases[] = {
        {{0x01, 0x23, 0x45, 0x67, 0x12}, 0x12},
        {{0x01, 0x23, 0x45, 0x67, 0x13, 0x00, 0x00}, 0x13}, // an older, longer file beneath
        {{0x01, 0x23, 0x45, 0x67}, std::nullopt},
        {{0x67, 0x45, 0x23, 0x01, 0x11}, std::nullopt}, // magic in the wrong byte order
        {{}, std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(readUsbCommand(c.file), c.command) << ::testing::PrintToString(c.file);
    }
}

TEST(UsbFiles, ResultFileIsBigEndian) {
    r57::boardsim::UsbResult result;
    result.status = 3;
    result.errorCode = 0x2A;
    result.values = {16, 0x1234, 0, 0xFFFF, 5, 0x0100};
    result.modelVariant = 'S';
    const auto bytes = r57::boardsim::writeUsbResult(result);
    const Bytes expected{0x01, 0x23, 0x45, 0x67, 0x03, 0x2A, 0x00, 0x10, 0x12, 0x34,
                         0x00, 0x00, 0xFF, 0xFF, 0x00, 0x05, 0x01, 0x00, 'S'};
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), expected);
}
