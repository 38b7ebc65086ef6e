/*
 * Checks which answer texts are refused and for what reason. Each table row pairs a field with a
 * text, because the same text can be fine in a one-line answer and refused in a list. The
 * parameterized test passes the row to answerProblem and compares the result, where an empty
 * optional means that the text is accepted. A separate sweep over all byte values pins the exact
 * set that isBinaryByte reports, of which the table tries only samples.
 */
#include "model/AnswerRules.h"

#include <gtest/gtest.h>
#include <string>

namespace quillomat {
namespace {

struct RuleCase
{
    const char* name;
    Field field;
    // A std::string keeps its own length, so a row can hold a NUL byte. Such rows pass the length
    // explicitly, as in "a\0b" with 3; without it the text would end at the NUL.
    std::string text;
    std::optional<AnswerProblem> expected;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of RuleCase. Without it a failure would print the row as raw bytes.
void PrintTo(const RuleCase& row, std::ostream* os)
{
    *os << row.name;
}

class AnswerProblemTest : public ::testing::TestWithParam<RuleCase>
{
};

TEST_P(AnswerProblemTest, NamesWhatTheFileCannotHold)
{
    EXPECT_EQ(answerProblem(GetParam().field, GetParam().text), GetParam().expected);
}

using enum AnswerProblem;
// Converts to the empty optional in RuleCase and keeps the table's rows short.
constexpr auto kNone = std::nullopt;

// In a list, two tildes in a row are refused anywhere, and a single one only directly before a
// line break, be it CR LF, LF or CR. So "a~\r\nb" is refused, while "a\r\nb~" passes because no
// break follows. One-line answers and the folder accept both forms. Control bytes are refused in
// either kind of answer, and a flag accepts even "\0~~" because it has no text to check. The
// literal with \x1A is split before "b", since b is a hex digit and would otherwise be read as
// part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Texts, AnswerProblemTest,
    ::testing::Values(RuleCase{"PlainLine", Field::Topic, "golf", kNone},
                      RuleCase{"EmptyList", Field::Facts, "", kNone},
                      RuleCase{"ListOfItems", Field::Facts, "a\r\nb\r\n", kNone},
                      RuleCase{"TwoTildesInALine", Field::Topic, "a~~b", kNone},
                      RuleCase{"TwoTildesInTheFolder", Field::OutputDirectory, "~~/x", kNone},
                      RuleCase{"TwoTildesInAList", Field::Facts, "a~~b", LineBreakCodeInList},
                      RuleCase{"ThreeTildesInAList", Field::Facts, "~~~", LineBreakCodeInList},
                      RuleCase{"TwoTildesAtTheEndOfAList", Field::Bonuses, "a\r\nb~~", LineBreakCodeInList},
                      RuleCase{"OneTildeInAList", Field::Facts, "a~b", kNone},
                      RuleCase{"ListLineStartingWithATilde", Field::Facts, "a\r\n~b", kNone},
                      RuleCase{"LastListLineEndingInATilde", Field::Facts, "a\r\nb~", kNone},
                      RuleCase{"ListLineEndingInATildeBeforeCrLf", Field::Facts, "a~\r\nb", ListLineEndsInTilde},
                      RuleCase{"ListLineEndingInATildeBeforeLf", Field::Facts, "a~\nb", ListLineEndsInTilde},
                      RuleCase{"ListLineEndingInATildeBeforeCr", Field::Facts, "a~\rb", ListLineEndsInTilde},
                      RuleCase{"LastLineEndingInATildeThenABreak", Field::Testimonials, "a~\r\n", ListLineEndsInTilde},
                      RuleCase{"LineOfOneTilde", Field::Facts, "a\r\n~\r\nb", ListLineEndsInTilde},
                      RuleCase{"OneLineAnswerEndingInATildeBeforeABreak", Field::Topic, "a~\r\nb", kNone},
                      RuleCase{"EndOfFileMarkInALine", Field::Topic,
                               "a\x1A"
                               "b",
                               EndOfFileMark},
                      RuleCase{"EndOfFileMarkInTheFolder", Field::OutputDirectory, "\x1A", EndOfFileMark},
                      RuleCase{"EndOfFileMarkInAList", Field::Facts, "a\r\n\x1A", EndOfFileMark},
                      RuleCase{"NulInALine", Field::Topic, std::string("a\0b", 3), NulByte},
                      RuleCase{"NulInAList", Field::Facts, std::string("a\r\n\0", 4), NulByte},
                      RuleCase{"StartOfHeading", Field::Topic, "\x01", ControlCharacter},
                      RuleCase{"VerticalTab", Field::Topic, "a\vb", ControlCharacter},
                      RuleCase{"UnitSeparator", Field::Facts, "\x1F", ControlCharacter},
                      RuleCase{"TabFormFeedEscapeAndDelete", Field::Topic, "\t\f\x1B\x7F", kNone},
                      RuleCase{"HighBytes", Field::Topic, "\x80\xFF\xEF\xBB\xBF", kNone},
                      RuleCase{"BracketsAndEquals", Field::Topic, "[Project]=x", kNone},
                      RuleCase{"FlagsHaveNoText", Field::CheckBox1, std::string("\0~~", 3), kNone}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IsBinaryByte, IsNulAndControlCharactersTextFilesDoNotHold)
{
    std::string binary;
    // The counter is an int because a char could not reach 256 and the loop would never end. The
    // cast also yields negative values where char is signed, and these must not count as binary.
    for (int byte = 0; byte < 256; ++byte) {
        if (isBinaryByte(static_cast<char>(byte)))
            binary += static_cast<char>(byte);
    }
    // The bytes are collected in ascending order, so one comparison checks both what is in the set
    // and what is not. The gaps are tab, line feed, form feed, carriage return, 0x1A and escape;
    // 0x1A has its own answer problem, EndOfFileMark. The length of 26 is needed because the
    // literal starts with a NUL.
    EXPECT_EQ(binary, std::string("\0\x01\x02\x03\x04\x05\x06\x07\x08\x0B\x0E\x0F\x10\x11\x12\x13\x14\x15\x16\x17"
                                  "\x18\x19\x1C\x1D\x1E\x1F",
                                  26));
}

} // namespace
} // namespace quillomat
