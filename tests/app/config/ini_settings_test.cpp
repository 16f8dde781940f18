/*
 * Tests loading the settings file into IniSettings through the iniKeys table. Each entry names a
 * section and key and points at a text, integer or low-byte member. loadFrom writes raw bytes to a
 * settings file and loads them into fresh defaults. fieldText reads any field through its member
 * pointer as text, so all three types compare the same way. The cases cover defaults, integer
 * parsing, low-byte truncation, case-insensitive names, line endings, value limits and garbage
 * input. They also cover the filter kernel and button layout chosen from loaded values.
 */
#include "config/ini_file_io.h"
#include "config/list_button_layout.h"
#include "ini_defaults.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace r57::config {
namespace {

using r57::testing::TempFolder;
using r57::testing::writeBytes;

// Each call overwrites the same file name in the folder, so a loop can reuse one TempFolder across
// cases.
IniSettings loadFrom(const TempFolder &folder, std::string_view bytes) {
    const auto file = folder.path() / kIniFileName;
    writeBytes(file, bytes);
    IniSettings settings;
    LoadIniSettings(settings, file);
    return settings;
}

// Dereferences the member pointer that matches the key's type; the trailing empty return covers a
// type value outside the three cases.
std::string fieldText(const IniSettings &s, const IniKey &key) {
    switch (key.type) {
    case IniKeyType::Text:
        return s.*key.text;
    case IniKeyType::Integer:
        return std::to_string(s.*key.integer);
    case IniKeyType::LowByte:
        return std::to_string(s.*key.lowByte);
    }
    return {};
}

TEST(IniKeys, EverySectionHasItsKeysOnceAndEachFillsItsOwnField) {
    std::map<std::string_view, int> perSection;
    std::set<std::string> names;
    for (const IniKey &key : iniKeys()) {
        ++perSection[key.section];
        // Names must be unique across all sections, not only within one, or this insert reports
        // the duplicate name.
        EXPECT_TRUE(names.insert(std::string(key.name)).second) << key.name;
    }
    // These per-section totals pin the table size; adding or removing a key changes one of them.
    EXPECT_EQ(perSection["General"], 11);
    EXPECT_EQ(perSection["Filters"], 20);
    EXPECT_EQ(perSection["MenuText"], 5);
    EXPECT_EQ(perSection["DialogCaption"], 56);
    EXPECT_EQ(perSection["MessageText"], 38);

    // A file that gives every key its own value: each value lands in its
    // field and nowhere else.
    std::string file;
    std::string_view section;
    // Each key gets a distinct number from 100 upward, so a value landing in the wrong field shows
    // up as a mismatch.
    int n = 100;
    for (const IniKey &key : iniKeys()) {
        if (key.section != section) {
            section = key.section;
            file += "[" + std::string(section) + "]\n";
        }
        file += std::string(key.name) + "=" + std::to_string(n++) + "\n";
    }
    TempFolder folder;
    const IniSettings s = loadFrom(folder, file);
    n = 100;
    for (const IniKey &key : iniKeys()) {
        // LowByte fields keep only the low 8 bits; for example 300 would be stored as 300 & 0xFF =
        // 44.
        const int expected = key.type == IniKeyType::LowByte ? (n & 0xFF) : n;
        EXPECT_EQ(fieldText(s, key), std::to_string(expected)) << key.name;
        ++n;
    }
}

TEST(LoadIniSettings, NoFileGivesEveryDefault) {
    TempFolder folder;
    IniSettings settings;
    // Fields are changed before loading to show that a missing file resets them to defaults rather
    // than leaving earlier values.
    settings.MsgConfirmation = "changed";
    settings.EditPortNum = 1;
    settings.Mode_Font_Size = 1;
    LoadIniSettings(settings, folder.path() / "missing.ini");
    const IniSettings defaults;
    for (const IniKey &key : iniKeys()) {
        EXPECT_EQ(fieldText(settings, key), fieldText(defaults, key)) << key.name;
    }
    EXPECT_EQ(settings.Version, "1.00");
    EXPECT_EQ(settings.Language, "ENGLISH");
    EXPECT_EQ(settings.Mode_Font, "MS Sans Serif");
    EXPECT_EQ(settings.Mode_Font_Size, 9);
    EXPECT_EQ(settings.Mode_Font_Charset, 0);
    EXPECT_EQ(settings.ConnectMethod, 0);
    EXPECT_EQ(settings.BoardIP, "");
    EXPECT_EQ(settings.EditPortNum, 60001);
    EXPECT_EQ(settings.CaptureWait, 500);
    EXPECT_EQ(settings.FilterL8, 1);
    EXPECT_EQ(settings.FilterLDiv, 9);
    EXPECT_EQ(settings.SubMenuOverWrite, "Overwrite (&S)");
    EXPECT_EQ(settings.GroupMonitorSelecct, "Select image for projection");
    EXPECT_EQ(settings.FormProgressCaption, "Creating PDF file...");
    EXPECT_EQ(settings.LabelR45, "Glyphboard");
    EXPECT_EQ(settings.MsgConfirmation, "R-57 Software");
    EXPECT_EQ(settings.MsgFileNotSaveApp,
              "The image is not saved. Would you like to finish the application?");
    EXPECT_EQ(settings.MsgSelectedBoardNotFound, "Connection Error");
}

TEST(LoadIniSettings, PresentEmptyTextStaysEmptyButEmptyIntegerTakesDefault) {
    TempFolder folder;
    // The blank CaptureWait with only spaces counts as empty too, so it also takes its default.
    const IniSettings s = loadFrom(folder, "[General]\nVersion=\nEditPortNum=\nCaptureWait=  \n"
                                           "[MessageText]\nMsgConfirmation=\n");
    EXPECT_EQ(s.Version, "");
    EXPECT_EQ(s.MsgConfirmation, "");
    EXPECT_EQ(s.EditPortNum, 60001);
    EXPECT_EQ(s.CaptureWait, 500);
    EXPECT_EQ(s.Language, "ENGLISH"); // absent: default
}

TEST(LoadIniSettings, IntegerTexts) {
    struct Case {
        const char *text;
        std::int32_t expected;
    };
    // Any rejected or out-of-range text leaves CaptureWait at its default of 500. Hex takes a 0x,
    // 0X or $ prefix, a sign is accepted only on decimal, and spaces and quotes around the value
    // are dropped. Hex is read as 32 bits, so 0xFFFFFFFF wraps to -1 while 0x100000000 is
    // rejected.
    const Case cases[] = {
        {"0x1F", 31},
        {"0X1f", 31},
        {"1234", 1234},
        {"-5", -5},
        {"+7", 7},
        {"$1F", 31},
        {"0x", 500},
        {"abc", 500},
        {"12abc", 500},
        {"0x1G", 500},
        {"1 2", 500},
        {"-0x1F", 500},
        {"2147483647", 2147483647},
        {"2147483648", 500},
        {"-2147483648", INT32_MIN},
        {"0xFFFFFFFF", -1},
        {"0x100000000", 500},
        {"  42  ", 42},
        {"\"77\"", 77},
    };
    TempFolder folder;
    for (const Case &c : cases) {
        const IniSettings s =
            loadFrom(folder, std::string("[General]\nCaptureWait=") + c.text + "\n");
        EXPECT_EQ(s.CaptureWait, c.expected) << c.text;
    }
}

TEST(LoadIniSettings, FontKeysKeepTheLowByte) {
    struct Case {
        const char *size;
        const char *charset;
        int expectedSize;
        int expectedCharset;
    };
    const Case cases[] = {
        {"300", "128", 44, 128}, {"-1", "0x1FF", 255, 255}, {"12", "x", 12, 0}, {"", "", 9, 0}};
    TempFolder folder;
    for (const Case &c : cases) {
        const IniSettings s = loadFrom(folder, std::string("[General]\nMode_Font_Size=") + c.size +
                                                   "\nMode_Font_Charset=" + c.charset + "\n");
        EXPECT_EQ(s.Mode_Font_Size, c.expectedSize) << c.size;
        EXPECT_EQ(s.Mode_Font_Charset, c.expectedCharset) << c.charset;
    }
}

TEST(LoadIniSettings, NamesMatchWithoutCaseAndTheFirstDuplicateWins) {
    TempFolder folder;
    // Text before any header is ignored. The header is trimmed and matched without case, and the
    // first of two ConnectMethod lines wins. The later [GENERAL] repeat is not searched, and the
    // unclosed [MessageText header leaves the following lines in no section.
    const IniSettings s = loadFrom(folder, "x=1\n"
                                           "[  general ]\n"
                                           "  connectMETHOD = 2 \n"
                                           "ConnectMethod=1\n"
                                           "BoardIP\n"
                                           "[MenuText]\n"
                                           "MenuFile='Datei'\n"
                                           "[GENERAL]\n"
                                           "EditPortNum=1\n"
                                           "[MessageText\n"
                                           "MsgConfirmation=\"Titel\"\n");
    EXPECT_EQ(s.ConnectMethod, 2);
    EXPECT_EQ(s.BoardIP, "");                      // a key without "=" counts as absent
    EXPECT_EQ(s.EditPortNum, 60001);               // only in the repeated section
    EXPECT_EQ(s.MenuFile, "Datei");                // matching quotes are dropped
    EXPECT_EQ(s.MsgConfirmation, "R-57 Software"); // broken header: no section
}

TEST(LoadIniSettings, LineBreaksByteOrderMarkAndMissingLastBreak) {
    TempFolder folder;
    IniSettings s =
        loadFrom(folder, "\xEF\xBB\xBF[General]\r\nMode_Font=Arial\r\nBoardIP=10.0.0.7");
    EXPECT_EQ(s.Mode_Font, "Arial");
    EXPECT_EQ(s.BoardIP, "10.0.0.7");
    // A bare CR alone is also accepted as a line end.
    s = loadFrom(folder, "[General]\rMode_Font=Tahoma\r");
    EXPECT_EQ(s.Mode_Font, "Tahoma");
}

TEST(LoadIniSettings, ValuesAreCutAt2047BytesAndAtNul) {
    TempFolder folder;
    // A 3 MiB value checks that the cut keeps only 2047 bytes without swallowing the next line.
    const std::string longValue(3 * 1024 * 1024, 'a');
    IniSettings s = loadFrom(folder, "[General]\nVersion=" + longValue + "\nLanguage=X\n");
    EXPECT_EQ(s.Version, std::string(2047, 'a'));
    EXPECT_EQ(s.Language, "X");
    // The explicit length 22 keeps the embedded NUL in the string, and the value is expected to
    // end at it.
    s = loadFrom(folder, std::string("[General]\nVersion=ab\0cd\n", 22));
    EXPECT_EQ(s.Version, "ab");
}

TEST(LoadIniSettings, GarbageNeverCrashesAndLeavesDefaults) {
    TempFolder folder;
    std::string garbage;
    // A fixed-seed linear congruential generator makes the garbage the same on every run; the top
    // byte of each state becomes one character.
    std::uint32_t x = 12345;
    for (int i = 0; i < 200000; ++i) {
        x = x * 1103515245u + 12345u;
        garbage += static_cast<char>(x >> 24);
    }
    IniSettings s = loadFrom(folder, garbage);
    EXPECT_EQ(s.EditPortNum, 60001);
    // A valid section appended after the garbage must still be found and read.
    s = loadFrom(folder, garbage + "\n[General]\nEditPortNum=80\n");
    EXPECT_EQ(s.EditPortNum, 80);
    // Many tiny lines must not turn the look-ups quadratic.
    std::string lines;
    for (int i = 0; i < 300000; ++i) {
        // The 300000 sections all share the name s and none is General, so every look-up misses
        // and defaults remain.
        lines += "[s]\nk=1\n";
    }
    s = loadFrom(folder, lines);
    EXPECT_EQ(s.EditPortNum, 60001);
}

TEST(LoadIniSettings, FolderInPlaceOfTheFileGivesDefaults) {
    TempFolder folder;
    // A directory where the file should be cannot be read as settings, so loading resets the field
    // to its default.
    std::filesystem::create_directory(folder.path() / kIniFileName);
    IniSettings s;
    s.BoardIP = "x";
    LoadIniSettings(s, folder.path() / kIniFileName);
    EXPECT_EQ(s.BoardIP, "");
}

TEST(FilterKernels, SizeChoosesTheKernelAndTheDivisorIsCutTo16Bits) {
    TempFolder folder;
    // FilterDiv 65545 is cut to 16 bits, giving 65545 - 65536 = 9, and FilterLDiv 0x10 reads as
    // 16.
    const IniSettings s = loadFrom(folder, "[Filters]\nFilter0=2\nFilter8=-3\nFilterDiv=65545\n"
                                           "FilterL4=5\nFilterLDiv=0x10\n");
    // An image of at least 1024 by 768 takes the large kernel built from Filter0 to Filter8; keys
    // not given come back as 1.
    const FilterKernel large = kernelForImage(s, 1024, 768);
    EXPECT_EQ(large.weights, (std::array<std::int32_t, 9>{2, 1, 1, 1, 1, 1, 1, 1, -3}));
    EXPECT_EQ(large.divisor, 9);
    // Either dimension one below the threshold is enough to select the small kernel.
    for (const auto &[w, h] : {std::pair{1023, 768}, std::pair{1280, 767}}) {
        const FilterKernel small = kernelForImage(s, w, h);
        EXPECT_EQ(small.weights, (std::array<std::int32_t, 9>{1, 1, 1, 1, 5, 1, 1, 1, 1}));
        EXPECT_EQ(small.divisor, 16);
    }
}

TEST(BoardListButton, LanguageIsComparedExactly) {
    struct Case {
        const char *language;
        int left, width;
    };
    // Only the exact strings ENGLISH and SIMPLIFIED CHINESE get wider buttons. Lower case, a
    // trailing space, empty text and other languages all get left 344 and width 75.
    const Case cases[] = {{"ENGLISH", 279, 140}, {"SIMPLIFIED CHINESE", 239, 180},
                          {"english", 344, 75},  {"ENGLISH ", 344, 75},
                          {"", 344, 75},         {"JAPANESE", 344, 75}};
    for (const Case &c : cases) {
        const ButtonGeometry g = boardListButtonGeometry(c.language);
        EXPECT_EQ(g.left, c.left) << c.language;
        EXPECT_EQ(g.width, c.width) << c.language;
        EXPECT_EQ(g.top, 267);
        EXPECT_EQ(g.height, 25);
    }
}

TEST(BoardListButton, LanguageFromTheFileKeepsItsCase) {
    TempFolder folder;
    // The loader keeps the text as written, so lower-case english gets the fallback width of 75.
    const IniSettings s = loadFrom(folder, "[General]\nLanguage=english\n");
    EXPECT_EQ(boardListButtonGeometry(s.Language).width, 75);
}

} // namespace
} // namespace r57::config
