/*
 * Feeds INI text to IniStore and checks what parsing keeps, how entries are found and how writes
 * alter the store. The reading tests compare format() output, so each row pins the reader and the
 * writer together: CR LF line ends and an empty line after each section. The number table runs the
 * same text through parseIniInteger and readBool, which have to agree. The write tests parse a
 * small store, write to it, then look at changed() or format() to see which line moved, changed or
 * stayed.
 */
#include "projectfile/IniStore.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace quillomat;
using namespace std::string_literals;

namespace {

struct ReadingCase
{
    const char* name;
    // A std::string and not a C string, because one case holds a NUL byte in the middle.
    std::string bytes;
    std::string expected; // the store as format() writes it
};

// GoogleTest finds this by argument-dependent lookup and prints the short name in place of the raw
// bytes, which run to 100,000 in one case.
void PrintTo(const ReadingCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReadingRules : public testing::TestWithParam<ReadingCase>
{
};

TEST_P(ReadingRules, StoreHoldsWhatTheRulesKeep)
{
    // Going through format() means a dropped line shows as missing text and a changed line end
    // shows as CR LF.
    EXPECT_EQ(IniStore::parse(GetParam().bytes).format(), GetParam().expected);
}

// Long enough to show a line cut off by a fixed-size buffer.
const std::string kLong(100000, 'v');

// Some rows need tracing. In "l=b\r\r\n" the first CR ends the line and the CR LF ends an empty
// one. With two byte order marks the second stays in front of "[S]", so that line is no header,
// k=v has no section, and nothing is left. "[T" and "[S] " are not headers and have no "=", so
// they go, while "[U=1" is an entry whose key is "[U". The NUL row needs the s suffix on both
// strings, or they would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    IniStore, ReadingRules,
    testing::Values(
        ReadingCase{"CrLfLines", "[S]\r\nk=v\r\n", "[S]\r\nk=v\r\n\r\n"},
        ReadingCase{"LfAloneEndsALine", "[S]\nk=v\nl=w", "[S]\r\nk=v\r\nl=w\r\n\r\n"},
        ReadingCase{"LoneCrEndsALine", "[S]\rk=a\rl=b\r\r\nm=c", "[S]\r\nk=a\r\nl=b\r\nm=c\r\n\r\n"},
        ReadingCase{"LfCrIsTwoLineEnds", "[S]\n\rk=v\n\r", "[S]\r\nk=v\r\n\r\n"},
        ReadingCase{"CrAtEndOfFileIsDropped", "[S]\r\nk=v\r", "[S]\r\nk=v\r\n\r\n"},
        ReadingCase{"Char26AtLineStartEndsReading", "[S]\r\nk=v\r\n\x1Al=w\r\n[T]\r\nm=x\r\n", "[S]\r\nk=v\r\n\r\n"},
        ReadingCase{"Char26AfterALoneCrStartsALine", "[S]\r\nk=v\r\x1Al=w\r\n", "[S]\r\nk=v\r\n\r\n"},
        ReadingCase{"Char26InsideALineEndsThatLine", "[S]\r\nk=v\x1Arest\r\nl=w\r\n", "[S]\r\nk=v\r\nl=w\r\n\r\n"},
        ReadingCase{"EmptyLinesAreSkipped", "\r\n\r\n[S]\r\n\r\nk=v\r\n\r\n", "[S]\r\nk=v\r\n\r\n"},
        ReadingCase{"LinesWithoutEqualsAreDropped", "[S]\r\njunk\r\nk=v\r\n", "[S]\r\nk=v\r\n\r\n"},
        ReadingCase{"SemicolonLinesAreOrdinary", "[S]\r\n;c=d\r\n;no\r\n", "[S]\r\n;c=d\r\n\r\n"},
        ReadingCase{"EntriesBeforeTheFirstSectionAreDropped", "a=b\r\n[S]\r\nk=v\r\n", "[S]\r\nk=v\r\n\r\n"},
        ReadingCase{"ByteOrderMarkIsSkipped", "\xEF\xBB\xBF[Project]\r\nTopic=x\r\n", "[Project]\r\nTopic=x\r\n\r\n"},
        ReadingCase{"ByteOrderMarkOnlyAtTheStart", "[S]\r\n\xEF\xBB\xBFk=v\r\n", "[S]\r\n\xEF\xBB\xBFk=v\r\n\r\n"},
        ReadingCase{"SecondByteOrderMarkIsText", "\xEF\xBB\xBF\xEF\xBB\xBF[S]\r\nk=v\r\n", ""},
        ReadingCase{"LaterSectionOfTheSameNameIsDropped", "[S]\r\nk=1\r\n[T]\r\nt=1\r\n[s]\r\nk=2\r\nj=3\r\n",
                    "[S]\r\nk=1\r\n\r\n[T]\r\nt=1\r\n\r\n"},
        ReadingCase{"SectionWithoutEntriesIsNotWritten", "[Empty]\r\n[S]\r\nk=v\r\n", "[S]\r\nk=v\r\n\r\n"},
        ReadingCase{"HeaderNeedsBothBrackets", "[S]\r\n[T\r\n[U=1\r\n[S] \r\n", "[S]\r\n[U=1\r\n\r\n"},
        ReadingCase{"HeaderMayHoldAnything", "[a=b]\r\nk=v\r\n[]\r\nl=w\r\n", "[a=b]\r\nk=v\r\n\r\n[]\r\nl=w\r\n\r\n"},
        ReadingCase{"BlanksAreKept", "[S]\r\n k = v \r\n", "[S]\r\n k = v \r\n\r\n"},
        ReadingCase{"NulBytesAreOrdinary", "[S]\r\nk=a\0b\r\n"s, "[S]\r\nk=a\0b\r\n\r\n"s},
        ReadingCase{"LongLinesAreKeptWhole", "[S]\r\nk=" + kLong + "\r\n", "[S]\r\nk=" + kLong + "\r\n\r\n"},
        ReadingCase{"EmptyInput", "", ""}),
    [](const testing::TestParamInfo<ReadingCase>& info) { return std::string(info.param.name); });

TEST(IniStore, ParsedStoreCountsAsUnchanged)
{
    // Parsing drops the repeated section and the line without "=", so format() would differ from
    // the input, yet this does not count as a change. Just writes do.
    EXPECT_FALSE(IniStore::parse("[S]\r\nk=v\r\n[s]\r\nj=w\r\nx\r\n").changed());
}

TEST(IniStore, ReadStringFindsTheFirstEntryWithoutRegardToCase)
{
    // A key ends at the first "=", so the first entry is topic with the value "golf=club". Blanks
    // are part of the key, which makes "Topic " a key of its own.
    const IniStore store = IniStore::parse("[Project]\r\ntopic=golf=club\r\nTOPIC=second\r\nTopic =blank\r\n"
                                           "empty=\r\n[Other]\r\nkey=other\r\n");
    EXPECT_EQ(store.readString("project", "Topic", "d"), "golf=club");
    EXPECT_EQ(store.readString("PROJECT", "TOPIC", "d"), "golf=club");
    EXPECT_EQ(store.readString("Project", "Topic ", "d"), "blank");
    // An entry with an empty value is present, so the default is not used.
    EXPECT_EQ(store.readString("Project", "empty", "d"), "");
    // The key exists, but in another section; the search does not go beyond the named one.
    EXPECT_EQ(store.readString("Project", "key", "d"), "d");
    EXPECT_EQ(store.readString("Missing", "key", "d"), "d");
    EXPECT_EQ(store.readString("other", "KEY", "d"), "other");
}

struct IntegerCase
{
    const char* text;
    // Empty where the text has to be refused.
    std::optional<long long> value;
};

void PrintTo(const IntegerCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class IntegerRules : public testing::TestWithParam<IntegerCase>
{
};

TEST_P(IntegerRules, ParsesAs32BitSignedInteger)
{
    // A number that no row expects, so a parse that reports success without storing its result is
    // caught.
    long long value = 12345;
    const bool ok = parseIniInteger(GetParam().text, value);
    EXPECT_EQ(ok, GetParam().value.has_value());
    // Both sides are tested because the check above is not fatal: if they disagree, the optional
    // may be empty here.
    if (ok && GetParam().value) {
        EXPECT_EQ(value, *GetParam().value);
    }

    // readBool: non-zero is true, anything unparsable gives the default either way.
    const IniStore store = IniStore::parse("[S]\r\nk="s + GetParam().text + "\r\n");
    // Trying both defaults separates the two outcomes: "0" gives false even when the default is
    // true, while "1a" follows the default.
    for (const bool fallback : {false, true}) {
        const bool expected = GetParam().value ? *GetParam().value != 0 : fallback;
        EXPECT_EQ(store.readBool("S", "k", fallback), expected) << "default " << fallback;
    }
}

// A sign comes before the hex prefix ($, x or 0x) and not after it, so "-$10" is -16 and "$-1" is
// refused. Spaces may lead but not trail, and a tab is refused. Hex digits are a magnitude, not a
// bit pattern: "$80000000" is 2147483648, one above the upper limit, while "-$80000000" is exactly
// the lower limit.
INSTANTIATE_TEST_SUITE_P(
    IniStore, IntegerRules,
    testing::Values(IntegerCase{"0", 0}, IntegerCase{"1", 1}, IntegerCase{"-1", -1}, IntegerCase{"+5", 5},
                    IntegerCase{"   7", 7}, IntegerCase{" -7", -7}, IntegerCase{"0000000000000000000001", 1},
                    IntegerCase{"$1F", 31}, IntegerCase{"$1f", 31}, IntegerCase{"x10", 16}, IntegerCase{"X10", 16},
                    IntegerCase{"0x10", 16}, IntegerCase{"0X1f", 31}, IntegerCase{"-$10", -16}, IntegerCase{"+0x0", 0},
                    IntegerCase{"2147483647", 2147483647LL}, IntegerCase{"-2147483648", -2147483648LL},
                    IntegerCase{"$7FFFFFFF", 2147483647LL}, IntegerCase{"-$80000000", -2147483648LL},
                    IntegerCase{"2147483648", std::nullopt}, IntegerCase{"-2147483649", std::nullopt},
                    IntegerCase{"$80000000", std::nullopt}, IntegerCase{"99999999999999999999999", std::nullopt},
                    IntegerCase{"", std::nullopt}, IntegerCase{" ", std::nullopt}, IntegerCase{"1 ", std::nullopt},
                    IntegerCase{"\t1", std::nullopt}, IntegerCase{"1a", std::nullopt}, IntegerCase{"0x", std::nullopt},
                    IntegerCase{"$", std::nullopt}, IntegerCase{"x", std::nullopt}, IntegerCase{"+", std::nullopt},
                    IntegerCase{"--1", std::nullopt}, IntegerCase{"$-1", std::nullopt},
                    IntegerCase{"0x-1", std::nullopt}, IntegerCase{"1e3", std::nullopt},
                    IntegerCase{"0b1", std::nullopt}, IntegerCase{"true", std::nullopt},
                    IntegerCase{"$G", std::nullopt}));

TEST(IniStore, ReadBoolOfAnAbsentKeyGivesTheDefault)
{
    const IniStore store = IniStore::parse("[S]\r\nk=1\r\n");
    EXPECT_TRUE(store.readBool("S", "absent", true));
    EXPECT_FALSE(store.readBool("S", "absent", false));
    // Here the key exists in S, but the section asked for does not.
    EXPECT_FALSE(store.readBool("T", "k", false));
}

TEST(IniStore, WriteReplacesInPlaceOnlyWhenAByteDiffers)
{
    IniStore store = IniStore::parse("[Project]\r\na=1\r\ntopic=golf\r\nz=2\r\n");
    store.writeString("Project", "Topic", "golf");
    EXPECT_TRUE(store.changed()) << "the key's letter case differs, so the line differs";
    EXPECT_EQ(store.format(), "[Project]\r\na=1\r\nTopic=golf\r\nz=2\r\n\r\n");

    IniStore same = IniStore::parse("[Project]\r\na=1\r\nTopic=golf\r\n");
    same.writeString("PROJECT", "topic", "golf"); // different line: key spelled otherwise
    EXPECT_TRUE(same.changed());
    IniStore equal = IniStore::parse("[Project]\r\na=1\r\nTopic=golf\r\n");
    // The section name's letter case does not matter for changed(), because the header line is not
    // rewritten.
    equal.writeString("project", "Topic", "golf");
    // True is written as 1, which gives the same line "a=1" as before.
    equal.writeBool("Project", "a", true);
    EXPECT_FALSE(equal.changed());
    equal.writeString("Project", "Topic", "Golf");
    EXPECT_TRUE(equal.changed());
    EXPECT_EQ(equal.format(), "[Project]\r\na=1\r\nTopic=Golf\r\n\r\n");
}

TEST(IniStore, WriteReplacesOnlyTheFirstEntryOfTheKey)
{
    IniStore store = IniStore::parse("[S]\r\nk=1\r\nk=2\r\n");
    // Reading also takes the first entry, so replacing that one is enough for the new value to be
    // seen; the later duplicate stays in the file.
    store.writeString("S", "k", "3");
    EXPECT_EQ(store.format(), "[S]\r\nk=3\r\nk=2\r\n\r\n");
}

TEST(IniStore, WriteAppendsAtTheEndOfItsSection)
{
    IniStore store = IniStore::parse("[pRoJeCt]\r\na=1\r\n[Other]\r\nb=2\r\n");
    store.writeString("Project", "new", "x");
    EXPECT_TRUE(store.changed());
    // The new entry goes before the next header, and the header keeps the spelling it had in the
    // input.
    EXPECT_EQ(store.format(), "[pRoJeCt]\r\na=1\r\nnew=x\r\n\r\n[Other]\r\nb=2\r\n\r\n");
}

TEST(IniStore, WriteFillsASectionThatHadNoEntriesWhereItStands)
{
    // An empty section is left out of the output but keeps its place in the store, so its first
    // entry appears before [Other] and not at the end.
    IniStore store = IniStore::parse("[Project]\r\n[Other]\r\nb=2\r\n");
    store.writeString("PROJECT", "a", "1");
    EXPECT_EQ(store.format(), "[Project]\r\na=1\r\n\r\n[Other]\r\nb=2\r\n\r\n");
}

TEST(IniStore, WriteCreatesAMissingSectionAfterTheLastOne)
{
    IniStore store = IniStore::parse("[A]\r\na=1\r\n[B]\r\nb=2\r\n");
    store.writeBool("New", "flag", false);
    // Finds the section made by the line before, in spite of the letter case, and leaves its name
    // as "New".
    store.writeBool("new", "other", true);
    EXPECT_EQ(store.format(), "[A]\r\na=1\r\n\r\n[B]\r\nb=2\r\n\r\n[New]\r\nflag=0\r\nother=1\r\n\r\n");
}

TEST(IniStore, ManyKeysEachFindTheirFirstEntry)
{
    std::string text = "[S]\r\n";
    for (int i = 0; i < 300; ++i)
        text += "key" + std::to_string(i) + "=first" + std::to_string(i) + "\r\n";
    // A second entry for each key in other letter case; it must not hide the first one.
    for (int i = 0; i < 300; ++i)
        text += "KEY" + std::to_string(i) + "=second\r\n";
    IniStore store = IniStore::parse(text);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(store.readString("S", "Key" + std::to_string(i), ""), "first" + std::to_string(i));

    store.writeString("S", "key299", "third");
    store.writeString("S", "key300", "new");
    EXPECT_EQ(store.readString("S", "KEY299", ""), "third");
    EXPECT_EQ(store.readString("S", "key300", ""), "new");
    // The replaced entry stays in its old place, its duplicate is still there, and the new key
    // comes after both.
    EXPECT_TRUE(store.format().ends_with("KEY299=second\r\nkey300=new\r\n\r\n"));
}

TEST(IniStore, WritesTakeValuesReadFromTheStoreAndKeysWithEquals)
{
    // Longer than the buffer that common string implementations keep inside the object, so the
    // text lies on the heap.
    const std::string longValue(100, 'x');
    IniStore store = IniStore::parse("[S]\r\nlong=" + longValue + "\r\n");
    // The value comes from the same store that the call then makes longer; the check below shows
    // that it arrived whole.
    store.writeString("S", "copy", store.readString("S", "long", ""));
    // Here the value comes from the very entry being replaced.
    store.writeString("S", "long", store.readString("S", "long", "").substr(1));
    EXPECT_EQ(store.readString("S", "copy", ""), longValue);
    EXPECT_EQ(store.readString("S", "long", ""), longValue.substr(1));

    // The entry's key ends at its first "=": "a=b" writes the key "a".
    store.writeString("S", "a=b", "c");
    // The stored line is "a=b=c", which splits at its first "=" into the key "a" and the value
    // "b=c".
    EXPECT_EQ(store.readString("S", "a", ""), "b=c");
    // Matches the key "a" and replaces the whole line, so "b=c" is gone and the key is now spelled
    // "A".
    store.writeString("S", "A", "z");
    EXPECT_EQ(store.format(), "[S]\r\nlong=" + longValue.substr(1) + "\r\ncopy=" + longValue + "\r\nA=z\r\n\r\n");
}

TEST(IniStore, DroppedDuplicateSectionIsNotWrittenBack)
{
    IniStore store = IniStore::parse("[Project]\r\na=1\r\n[Project]\r\na=2\r\nb=3\r\n");
    // The b=3 of the second section was dropped in parsing, so this is a new entry in the first
    // section and not a replacement.
    store.writeString("Project", "b", "4");
    EXPECT_EQ(store.format(), "[Project]\r\na=1\r\nb=4\r\n\r\n");
}
} // namespace
