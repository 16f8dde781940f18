/*
 * Table checks on the connection input rules, each a pure function: the shape of a board address,
 * the port range, turning password text into a number, and splitting a stored list of boards.
 */
#include "capture/connection_rules.h"

#include <gtest/gtest.h>

namespace {

using namespace r57::capture;

// Only the shape is checked: "...1234" passes with three dots and seven characters,
// "192.168.000.0100" fails at sixteen, and a trailing space fails as a non-digit.
TEST(ConnectionRules, AddressNeedsDigitsThreeDotsAndSevenToFifteenCharacters) {
    const std::vector<std::pair<std::string, bool>> cases{
        {"192.168.0.10", true},  {"1.2.3.4", true},
        {"...1234", true},       {"255.255.255.255", true},
        {"192.168.0", false},    {"192.168.000.0100", false},
        {"1.2.3.", false},       {"w.x.y.z", false},
        {"1.2.3.4.5", false},    {"", false},
        {"192.168.0.1 ", false},
    };
    for (const auto &[address, valid] : cases) {
        EXPECT_EQ(addressLooksValid(address), valid) << address;
    }
    EXPECT_TRUE(portInRange(0));
    EXPECT_TRUE(portInRange(65535));
    EXPECT_FALSE(portInRange(-1));
    EXPECT_FALSE(portInRange(65536));
}

// Empty text reads as password 0; ten digits, a dot, a space or a sign give no value.
TEST(ConnectionRules, PasswordTextIsUpToNineDigits) {
    EXPECT_EQ(passwordFromText(""), 0);
    EXPECT_EQ(passwordFromText("0042"), 42);
    EXPECT_EQ(passwordFromText("999999999"), 999999999);
    EXPECT_EQ(passwordFromText("1234567890"), std::nullopt);
    EXPECT_EQ(passwordFromText("12.5"), std::nullopt);
    EXPECT_EQ(passwordFromText("1 2"), std::nullopt);
    EXPECT_EQ(passwordFromText("-1"), std::nullopt);
}

TEST(ConnectionRules, BoardListKeepsTheValidPart) {
    EXPECT_EQ(splitBoardList("10.0.0.1;10.0.0.2;tail"),
              (std::vector<std::string>{"10.0.0.1", "10.0.0.2"}));
    EXPECT_TRUE(splitBoardList("").empty());
    // An entry of thirty characters comes back cut to its first 24, and the text after the last
    // ";" ("tail") is dropped.
    EXPECT_EQ(splitBoardList(std::string(30, '1') + ";"),
              std::vector<std::string>{std::string(24, '1')});
}

} // namespace
