/*
 * Checks the folder hidden flag, kept as text in the user.DOSATTRIB extended attribute. The tests
 * cover round trips through setFolderHidden and isFolderHidden, values written by others, and
 * errors for missing folders and filesystems without user attributes. The fixture reads and writes
 * the raw attribute directly, so tests can see and seed its exact text.
 */
#include "platform/drives/hidden_attribute.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using r57::platform::isFolderHidden;
using r57::platform::setFolderHidden;

namespace {

class HiddenAttribute : public ::testing::Test {
protected:
    void SetUp() override {
        // A probe attribute tells whether the temporary folder's filesystem takes user attributes;
        // any error other than ENOTSUP lets the tests run.
        if (::setxattr(m_dir.c_str(), "user.r57probe", "1", 1, 0) != 0 && errno == ENOTSUP) {
            GTEST_SKIP() << "the temporary folder's filesystem has no user extended attributes";
        }
    }
    std::string rawValue() const {
        char text[32] = {};
        const ssize_t n = ::getxattr(m_dir.c_str(), "user.DOSATTRIB", text, sizeof text - 1);
        return n < 0 ? std::string("<none>") : std::string(text, static_cast<std::size_t>(n));
    }
    void setRaw(const std::string &value) {
        ASSERT_EQ(::setxattr(m_dir.c_str(), "user.DOSATTRIB", value.data(), value.size(), 0), 0);
    }
    r57::testing::TempFolder m_folder{"r57-hidden"};
    std::string m_dir = m_folder.path().string();
};

} // namespace

TEST_F(HiddenAttribute, RoundTripThroughDosAttributeText) {
    std::error_code ec;
    EXPECT_EQ(isFolderHidden(m_dir, ec), false) << "a folder never marked is visible";
    EXPECT_FALSE(ec);

    ASSERT_TRUE(setFolderHidden(m_dir, true, ec)) << ec.message();
    EXPECT_EQ(rawValue(), "0x2");
    EXPECT_EQ(isFolderHidden(m_dir, ec), true);

    ASSERT_TRUE(setFolderHidden(m_dir, false, ec)) << ec.message();
    EXPECT_EQ(rawValue(), "0x0");
    EXPECT_EQ(isFolderHidden(m_dir, ec), false);
}

TEST_F(HiddenAttribute, ReadsValuesWrittenByOthers) {
    struct Case {
        std::string raw;
        std::optional<bool> hidden;
    };
    // The 0x2 bit decides, with or without the prefix and in either case; text that is not a
    // number gives no answer and sets ec.
    const Case cases[] = {{"0x22", true}, {"0x20", false},           {"0X2", true},
                          {"2", true},    {"garbage", std::nullopt}, {"", std::nullopt}};
    for (const auto &c : cases) {
        setRaw(c.raw);
        std::error_code ec;
        EXPECT_EQ(isFolderHidden(m_dir, ec), c.hidden) << "value '" << c.raw << "'";
        EXPECT_EQ(static_cast<bool>(ec), !c.hidden.has_value()) << "value '" << c.raw << "'";
    }
}

TEST(HiddenAttributeErrors, MissingFolderAndUnsupportedFilesystemReportErrors) {
    std::error_code ec;
    EXPECT_FALSE(isFolderHidden("/nonexistent/r57/cmd", ec).has_value());
    EXPECT_TRUE(ec);
    EXPECT_FALSE(setFolderHidden("/nonexistent/r57/cmd", true, ec));
    EXPECT_TRUE(ec);
    // procfs keeps no user extended attributes.
    EXPECT_FALSE(setFolderHidden("/proc/self", true, ec));
    EXPECT_TRUE(ec);
    EXPECT_FALSE(ec.message().empty());
}
