/*
 * Tests versionCaption, which prefixes "V" to the version text cut before its second dot, and that
 * the build's version text is compiled in.
 */
#include "platform/system/version.h"

#include <gtest/gtest.h>

namespace r57::platform {
namespace {

TEST(VersionCaption, CutBeforeTheSecondDot) {
    // With fewer than two dots all text is kept; empty parts count, so "3..1" gives "V3.".
    const std::pair<const char *, const char *> cases[] = {
        {"3.0.2.0", "V3.0"}, {"10.25.1", "V10.25"}, {"3.0", "V3.0"}, {"3", "V3"},
        {"", "V"},           {"3..1", "V3."},       {".1.2", "V.1"}, {"beta", "Vbeta"},
    };
    for (const auto &[version, caption] : cases) {
        EXPECT_EQ(versionCaption(version), caption) << version;
    }
}

TEST(VersionCaption, TheBuildsVersionIsCompiledIn) {
    EXPECT_EQ(fileVersionText(), R57_TEST_VERSION_TEXT);
    EXPECT_EQ(versionCaption(), versionCaption(R57_TEST_VERSION_TEXT));
}

} // namespace
} // namespace r57::platform
