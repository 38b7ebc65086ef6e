/*
 * Covers the pieces that turn a line with a "#" placeholder into one line per list item.
 * parseItemRange reads the range written in the placeholder, templateLists collects the repeated
 * lines and the fixed numbers of a template, writtenNumbers works out which item numbers such a
 * line produces for a record, and expandListLines writes the copies. The copies still hold
 * numbered placeholders such as "<fact 1>", not the answers. Steps are looked up by the field they
 * answer, so the tests do not depend on the order of the substitution steps.
 */
#include "generation/ListLines.h"

#include "TestCodePages.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace quillomat;
using quillomat::testing_support::codePageOf;
using quillomat::testing_support::Page;

namespace {

// Index in substitutionSteps() of the numbered step that fills from `field`, the same kind of
// index that the `step` members hold.
std::size_t stepOf(Field field)
{
    const auto& steps = substitutionSteps();
    for (std::size_t s = 0; s < steps.size(); ++s) {
        if (steps[s].numbered && steps[s].answer == field)
            return s;
    }
    // ADD_FAILURE marks the test as failed but does not stop it, so a value still has to be
    // returned; the 0 has no meaning of its own.
    ADD_FAILURE() << "no numbered step";
    return 0;
}

// ---- ranges ----

struct RangeCase
{
    const char* spec;
    // Empty where the spec must be refused.
    std::optional<ItemRange> expected;
};

class ParseItemRange : public testing::TestWithParam<RangeCase>
{
};

// Checks both directions: what is read, and that rangeText writes it back unchanged. An accepted
// row therefore has to use the spelling that rangeText produces: {1, 3} is written "#..3", so
// "#1..3" could not stand in the table as another spelling of it.
TEST_P(ParseItemRange, ReadsTheWrittenRange)
{
    EXPECT_EQ(parseItemRange(GetParam().spec), GetParam().expected);
    // A refused spec has no range to write back.
    if (GetParam().expected) {
        EXPECT_EQ(rangeText(*GetParam().expected), GetParam().spec);
    }
}

// The rows sit on the edges: "#3..3" is a range of one item but "#5..2" runs backwards, 9999 is
// accepted and 10000 is not, and zero and leading zeros are refused. A number without dots, as in
// "#3", is no range, and neither is "#..", which has no bound at all.
INSTANTIATE_TEST_SUITE_P(Specs, ParseItemRange,
                         testing::Values(RangeCase{"#", ItemRange{1, std::nullopt}}, RangeCase{"#..3", ItemRange{1, 3}},
                                         RangeCase{"#4..", ItemRange{4, std::nullopt}},
                                         RangeCase{"#2..5", ItemRange{2, 5}}, RangeCase{"#3..3", ItemRange{3, 3}},
                                         RangeCase{"#12..9999", ItemRange{12, 9999}}, RangeCase{"", std::nullopt},
                                         RangeCase{"3", std::nullopt}, RangeCase{"#3", std::nullopt},
                                         RangeCase{"#..", std::nullopt}, RangeCase{"#0..2", std::nullopt},
                                         RangeCase{"#..0", std::nullopt}, RangeCase{"#02..", std::nullopt},
                                         RangeCase{"#5..2", std::nullopt}, RangeCase{"#1...2", std::nullopt},
                                         RangeCase{"#1..2..3", std::nullopt}, RangeCase{"#..10000", std::nullopt},
                                         RangeCase{"#.3", std::nullopt}),
                         [](const auto& info) {
                             // Test names may not hold "#" or ".", so these become "H" and "D":
                             // "#..3" at index 1 is named "1_HDD3". The index keeps the names
                             // distinct and gives the empty spec one too, "6_".
                             std::string name = std::to_string(info.index) + "_";
                             for (const char c : std::string(info.param.spec))
                                 name += c == '#' ? "H" : c == '.' ? "D" : std::string(1, c);
                             return name;
                         });

// Goes over all steps rather than a chosen few, so a numbered step added later is expected to
// start at 1 unless it fills from one of the two bonus lists.
TEST(FirstFilledItem, IsThreeForTheBonusListsAndOneForTheOthers)
{
    const auto& steps = substitutionSteps();
    for (std::size_t s = 0; s < steps.size(); ++s) {
        if (!steps[s].numbered)
            continue;
        const bool bonus = steps[s].answer == Field::Bonuses || steps[s].answer == Field::BonusesDescriptions;
        EXPECT_EQ(firstFilledItem(s), bonus ? 3u : 1u) << steps[s].opening << "N" << steps[s].closing;
    }
}

// ---- what a template presents ----

TEST(TemplateLists, NamesTheRepeatedLinesWithTheirRangesAndTheFixedPlaceholders)
{
    // The breaks are mixed on purpose: CR LF, a lone LF and a lone CR each end a line, which makes
    // five lines, counted from 1.
    const std::string text = "<bonus 1> and <bonus 3>\r\n"
                             "- <discovery #>\n"
                             "<fact 2>, <FACT #..4>\r"
                             "<testimonial quote #2..> -- <testimonial name #>\r\n"
                             "<correction #..2> <badlogic part #3..> <badlogic part # consequence>";
    const TemplateLists lists = templateLists(text, PlaceholderForm::Text, CodePage::utf8());

    // "<bonus 1>" is not among them, because the step of the bonus list starts at item 3.
    ASSERT_EQ(lists.fixed.size(), 2u);
    EXPECT_EQ(lists.fixed[0].line, 1);
    EXPECT_EQ(lists.fixed[0].step, stepOf(Field::Bonuses));
    EXPECT_EQ(lists.fixed[0].number, 3u);
    EXPECT_EQ(lists.fixed[1].line, 3);
    EXPECT_EQ(lists.fixed[1].step, stepOf(Field::Facts));
    EXPECT_EQ(lists.fixed[1].number, 2u);

    // One entry per line, not per placeholder: the last line holds three list placeholders and
    // counts once.
    ASSERT_EQ(lists.repeated.size(), 4u);
    const RepeatedLine& discoveries = lists.repeated[0];
    EXPECT_EQ(discoveries.line, 2);
    ASSERT_EQ(discoveries.lists.size(), 1u);
    EXPECT_EQ(discoveries.lists[0].step, stepOf(Field::Discoveries));
    EXPECT_EQ(discoveries.range, (ItemRange{1, std::nullopt}));
    EXPECT_FALSE(discoveries.conflictingRanges);

    // The same line also gave a fixed entry for "<fact 2>"; the two kinds are collected
    // independently. "FACT" is found in spite of its casing.
    EXPECT_EQ(lists.repeated[1].line, 3);
    EXPECT_EQ(lists.repeated[1].range, (ItemRange{1, 4}));

    // A plain "#" has no range of its own to disagree with, so it takes "#2.." from its neighbour
    // and there is no conflict.
    const RepeatedLine& testimonials = lists.repeated[2];
    ASSERT_EQ(testimonials.lists.size(), 2u);
    EXPECT_EQ(testimonials.lists[0].step, stepOf(Field::Testimonials));
    EXPECT_EQ(testimonials.lists[1].step, stepOf(Field::TestimonialAuthors));
    EXPECT_EQ(testimonials.range, (ItemRange{2, std::nullopt}));
    EXPECT_FALSE(testimonials.conflictingRanges);

    // "#..2" and "#3.." on one line do conflict. The first is kept, the flag is raised, and the
    // lists keep the order in which they stand on the line.
    const RepeatedLine& mixed = lists.repeated[3];
    EXPECT_EQ(mixed.line, 5);
    ASSERT_EQ(mixed.lists.size(), 3u);
    EXPECT_EQ(mixed.lists[1].step, stepOf(Field::badlogic_parts));
    EXPECT_EQ(mixed.lists[2].step, stepOf(Field::Consequences));
    EXPECT_EQ(mixed.range, (ItemRange{1, 2}));
    EXPECT_TRUE(mixed.conflictingRanges);
}

TEST(TemplateLists, HtmlFormIsFoundInHtmlOnly)
{
    // Both spellings of one placeholder on separate lines, so the line number tells which of them
    // was found.
    const std::string text = "<li>&lt;discovery #&gt;</li>\r\n<li><discovery #></li>\r\n";
    const TemplateLists html = templateLists(text, PlaceholderForm::Html, CodePage::utf8());
    ASSERT_EQ(html.repeated.size(), 1u);
    EXPECT_EQ(html.repeated[0].line, 1);
    const TemplateLists plain = templateLists(text, PlaceholderForm::Text, CodePage::utf8());
    ASSERT_EQ(plain.repeated.size(), 1u);
    EXPECT_EQ(plain.repeated[0].line, 2);
}

TEST(WrittenNumbers, FollowTheLongestListWithinTheRange)
{
    ProjectRecord record;
    record.setText(Field::Testimonials, "a\nb\nc\nd");
    record.setText(Field::TestimonialAuthors, "A\nB");
    record.setText(Field::Bonuses, "1\n2\n3\n4\n5");
    // Returns a copy of the line, so it outlives the temporary TemplateLists. `at` throws when the
    // text has no repeated line, which fails the test instead of reading past the end.
    const auto linesOf = [&](std::string_view text) {
        return templateLists(text, PlaceholderForm::Text, CodePage::utf8()).repeated.at(0);
    };
    using Numbers = std::vector<std::size_t>;
    EXPECT_EQ(writtenNumbers(linesOf("<testimonial name #> <testimonial quote #>"), record), (Numbers{1, 2, 3, 4}));
    // The range allows 2 and 3, but there are only two authors, so 3 is dropped; the four quotes
    // in the next check reach both.
    EXPECT_EQ(writtenNumbers(linesOf("<testimonial name #2..3>"), record), (Numbers{2}));
    EXPECT_EQ(writtenNumbers(linesOf("<testimonial quote #2..3>"), record), (Numbers{2, 3}));
    EXPECT_EQ(writtenNumbers(linesOf("<bonus #>"), record), (Numbers{3, 4, 5}));
    // The descriptions are empty, and the five bonuses do not count, because their list is not on
    // this line.
    EXPECT_EQ(writtenNumbers(linesOf("<bonus # description>"), record), (Numbers{}));
    // The names start at 1, so the line does too, although the bonuses begin at 3. The end comes
    // from the five bonuses cut at 3 by the range, past the two names.
    EXPECT_EQ(writtenNumbers(linesOf("<bonus #..3> <testimonial name #>"), record), (Numbers{1, 2, 3}));
}

// ---- templates without the list form keep every byte ----

struct UnchangedCase
{
    // The members with defaults come last, so a row names a form or page only where it differs
    // from a text template in UTF-8.
    const char* name;
    std::string text;
    PlaceholderForm form = PlaceholderForm::Text;
    Page page = Page::Utf8;
};

void PrintTo(const UnchangedCase& c, std::ostream* os)
{
    *os << c.name;
}

class WithoutTheListForm : public testing::TestWithParam<UnchangedCase>
{
};

TEST_P(WithoutTheListForm, TextComesBackByteForByte)
{
    // Two items in each list: a line expanded by mistake would come out twice and could not pass
    // for the original.
    ProjectRecord record;
    record.setText(Field::Discoveries, "a\nb");
    record.setText(Field::Facts, "a\nb");
    EXPECT_EQ(expandListLines(GetParam().text, GetParam().form, record, codePageOf(GetParam().page)), GetParam().text);
}

// In InsideAMultiByteCharacter the lead byte C3 claims the "<" after it under UTF-8, so no
// placeholder starts there. The last row passes its length of 5, since the string would otherwise
// end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Texts, WithoutTheListForm,
    testing::Values(UnchangedCase{"Empty", ""}, UnchangedCase{"NoHash", "a <discovery 1>\r\nb\nc\rd"},
                    UnchangedCase{"HashElsewhere", "Step #1: <fact 1>\r\n# heading\r\n"},
                    UnchangedCase{"CssColours", "a { color: #1f6f78; }\r\n&lt;fact 2&gt;\r\n", PlaceholderForm::Html},
                    UnchangedCase{"MixedLineBreaksAndNoFinalBreak", "#\n\r\r\n#\r#"},
                    UnchangedCase{"TextFormInHtml", "<li><discovery #></li>\r\n", PlaceholderForm::Html},
                    UnchangedCase{"HtmlFormInText", "&lt;discovery #&gt;\r\n"},
                    UnchangedCase{"NumberlessSpec", "<discovery #3> <fact #..> <fact #0..2>\r\n"},
                    UnchangedCase{"Unclosed", "<discovery #\r\n>\r\n"},
                    UnchangedCase{"UnknownList", "<lesson #> <bonus # descriptions>\r\n"},
                    UnchangedCase{"InsideAMultiByteCharacter", "\xC3<fact #>\r\n"},
                    UnchangedCase{"NulIsAnOrdinaryByte", std::string("a\0#\r\n", 5)}),
    [](const auto& info) { return std::string(info.param.name); });

// The counterpart of that row: here C3 A9 is a complete character and the "<" after it counts
// again.
TEST(ExpandListLines, MatchesAfterAMultiByteCharacter)
{
    ProjectRecord record;
    record.setText(Field::Facts, "a\nb");
    EXPECT_EQ(expandListLines("\xC3\xA9<fact #>\r\n", PlaceholderForm::Text, record, CodePage::utf8()),
              "\xC3\xA9<fact 1>\r\n\xC3\xA9<fact 2>\r\n");
    // In Windows-1252 C3 is a character by itself, so the same bytes that UTF-8 leaves alone are
    // expanded here.
    EXPECT_EQ(expandListLines("\xC3<fact #>\r\n", PlaceholderForm::Text, record, CodePage::windows1252()),
              "\xC3<fact 1>\r\n\xC3<fact 2>\r\n");
}

TEST(ExpandListLines, KeepsTheLettersOfThePlaceholderAndEachLinesBreak)
{
    ProjectRecord record;
    record.setText(Field::Facts, "a\nb");
    // The copies repeat the line's own "\n", neither the "\r" of the line before nor a CR LF, and
    // keep the capital F. The range allows five items, but the list has two.
    EXPECT_EQ(expandListLines("x\r<Fact #..5>\ny", PlaceholderForm::Text, record, CodePage::utf8()),
              "x\r<Fact 1>\n<Fact 2>\ny");
}

} // namespace
