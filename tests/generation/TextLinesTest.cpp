/*
 * Checks how a text is cut into lines and put together again, using tables of cases that pair an
 * input with its exact result. The first table holds three functions to the same expected lines,
 * the second covers joining alone, and the third chains splitting and joining, because that round
 * trip does not always give the input back. The rows share no state, and a failing one is reported
 * by its name.
 */
#include "generation/TextLines.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace quillomat;

using namespace std::string_literals;

namespace {

struct SplitCase
{
    // Becomes part of the test's name, so it must be unique within its table and keep to letters
    // and digits.
    const char* name;
    // Can hold a NUL, but only from a literal with the s suffix: without it "\0abc" would arrive
    // here as the empty text.
    std::string text;
    std::vector<std::string> lines;
};

void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.name;
}

class SplitLines : public testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitLines, BreaksAtEveryKindOfLineEnd)
{
    EXPECT_EQ(splitLines(GetParam().text), GetParam().lines);
    std::vector<std::string> visited;
    // Each view is copied into a string, so `visited` owns its bytes once the callback has
    // returned.
    forEachLine(GetParam().text, [&](std::string_view line) { visited.emplace_back(line); });
    EXPECT_EQ(visited, GetParam().lines);
    // Ties normalizing to splitting and then joining: "a\nb\nc" has to give "a\r\nb\r\nc\r\n", the
    // last line ended too.
    EXPECT_EQ(normalizeLines(GetParam().text), joinLines(GetParam().lines));
}

// Only a CR directly followed by an LF counts as one break: "a\r\r\nb" holds a lone CR and then a
// pair, hence one empty line between a and b. A break ends a line and opens none, so "a\n" has one
// line.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitLines,
    testing::Values(
        SplitCase{"Empty", "", {}}, SplitCase{"NoBreak", "abc", {"abc"}},
        SplitCase{"CrLf", "a\r\nb\r\nc", {"a", "b", "c"}}, SplitCase{"LoneLf", "a\nb\nc", {"a", "b", "c"}},
        SplitCase{"LoneCr", "a\rb\rc", {"a", "b", "c"}}, SplitCase{"LfCrIsTwoBreaks", "a\n\rb", {"a", "", "b"}},
        SplitCase{"TwoLfsAreTwoBreaks", "a\n\nb", {"a", "", "b"}},
        SplitCase{"CrCrLfIsTwoBreaks", "a\r\r\nb", {"a", "", "b"}},
        SplitCase{"BreakAtEndAddsNoLine", "a\r\nb\r\n", {"a", "b"}}, SplitCase{"LfAtEndAddsNoLine", "a\n", {"a"}},
        SplitCase{"LfCrAtEndAddsOneEmptyLine", "a\n\r", {"a", ""}},
        SplitCase{"TwoBreaksAtEndKeepOneEmptyLine", "a\r\n\r\n", {"a", ""}}, SplitCase{"OnlyABreak", "\r\n", {""}},
        SplitCase{"OnlyALoneCr", "\r", {""}}, SplitCase{"LeadingBreak", "\nx", {"", "x"}},
        SplitCase{"MixedBreaks", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        SplitCase{"NulEndsTheText", "a\r\nb\0c\r\nd"s, {"a", "b"}}, SplitCase{"NulAtStartGivesNothing", "\0abc"s, {}},
        SplitCase{"NulRightAfterABreak", "a\r\n\0b"s, {"a"}}, SplitCase{"NulBetweenCrAndLf", "a\r\0\nb"s, {"a"}},
        SplitCase{"OtherBytesUntouched", "\t caf\xC3\xA9 \xFF\x01 \r\n  x  ", {"\t caf\xC3\xA9 \xFF\x01 ", "  x  "}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

struct JoinCase
{
    const char* name;
    std::vector<std::string> lines;
    std::string text;
};

void PrintTo(const JoinCase& c, std::ostream* os)
{
    *os << c.name;
}

class JoinLines : public testing::TestWithParam<JoinCase>
{
};

TEST_P(JoinLines, EndsEveryLineWithCrLf)
{
    EXPECT_EQ(joinLines(GetParam().lines), GetParam().text);
}

// The first two rows keep a list without lines apart from a list with one empty line.
INSTANTIATE_TEST_SUITE_P(Cases, JoinLines,
                         testing::Values(JoinCase{"NoLinesGiveTheEmptyText", {}, ""},
                                         JoinCase{"OneEmptyLine", {""}, "\r\n"},
                                         JoinCase{"TwoLines", {"a", "b"}, "a\r\nb\r\n"},
                                         JoinCase{"EmptyLinesKept", {"", "a", ""}, "\r\na\r\n\r\n"}),
                         [](const testing::TestParamInfo<JoinCase>& info) { return std::string(info.param.name); });

struct ReadBackCase
{
    const char* name;
    std::string read;
    std::string written;
};

void PrintTo(const ReadBackCase& c, std::ostream* os)
{
    *os << c.name;
}

class SplitThenJoin : public testing::TestWithParam<ReadBackCase>
{
};

// What a template read from a file becomes when its lines are written again.
TEST_P(SplitThenJoin, GivesCrLfLines)
{
    // "one\r\ntwo" gains a final CR LF here, while "a\r\nbc\0de\r\n" loses everything from the NUL
    // on and "bc" still gets its line end.
    EXPECT_EQ(joinLines(splitLines(GetParam().read)), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitThenJoin,
                         testing::Values(ReadBackCase{"LoneLfBecomesCrLf", "one\ntwo\n", "one\r\ntwo\r\n"},
                                         ReadBackCase{"LastLineWithoutBreakGetsCrLf", "one\r\ntwo", "one\r\ntwo\r\n"},
                                         ReadBackCase{"EmptyStaysEmpty", "", ""},
                                         ReadBackCase{"TwoEmptyLinesAtEndKept", "a\r\n\r\n\r\n", "a\r\n\r\n\r\n"},
                                         ReadBackCase{"CutAtNulWithItsLastLineEnded", "a\r\nbc\0de\r\n"s,
                                                      "a\r\nbc\r\n"},
                                         ReadBackCase{"LoneCrBecomesCrLf", "a\rb", "a\r\nb\r\n"}),
                         [](const testing::TestParamInfo<ReadBackCase>& info) { return std::string(info.param.name); });

} // namespace
