#include "model/CodePage.h"

#include <gtest/gtest.h>

using namespace quillomat;

TEST(CodePage, Utf8LengthsComeFromTheLeadByte)
{
    const CodePage utf8 = CodePage::utf8();
    struct Case {
        unsigned char lead;
        std::size_t length;
    };
    const Case cases[] = {{'a', 1}, {0x7F, 1}, {0x80, 1}, {0xC1, 1}, {0xC2, 2}, {0xDF, 2},
                          {0xE0, 3}, {0xEF, 3}, {0xF0, 4}, {0xF4, 4}, {0xF5, 1}, {0xFF, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(utf8.charLength(c.lead), c.length) << int(c.lead);
}

TEST(CodePage, UpperCasesByItsOwnRules)
{
    const CodePage utf8 = CodePage::utf8();
    const CodePage latin = CodePage::windows1252();
    EXPECT_EQ(utf8.upper('a'), 'A');
    EXPECT_EQ(utf8.upper('Z'), 'Z');
    EXPECT_EQ(utf8.upper('\xE9'), '\xE9'); // a UTF-8 byte is never a letter on its own
    EXPECT_EQ(latin.upper('\xE9'), '\xC9'); // é -> É
    EXPECT_EQ(latin.upper('\xF7'), '\xF7'); // the division sign has no case
    EXPECT_EQ(latin.upper('\xFF'), '\x9F'); // ÿ -> Ÿ
    EXPECT_EQ(latin.charLength(0xE9), 1u);
}
