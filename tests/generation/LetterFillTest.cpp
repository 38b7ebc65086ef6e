#include "StepByStep.h"
#include "TestCodePages.h"
#include "TestSupport.h"
#include "generation/Substitution.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

using namespace quillomat;
using quillomat::test::repeated;
using quillomat::test::stepByStep;
using quillomat::testing_support::codePageOf;
using quillomat::testing_support::Page;

namespace {

// Every placeholder in text form, numbered ones with 1 to `maxNumber` (none for 0).
std::vector<std::string> allPlaceholders(int maxNumber)
{
    std::vector<std::string> all;
    for (const SubstitutionStep& step : substitutionSteps()) {
        if (!step.numbered) {
            all.emplace_back(step.opening);
            continue;
        }
        for (int n = 1; n <= maxNumber; ++n)
            all.push_back(std::string(step.opening) + std::to_string(n) + std::string(step.closing));
    }
    return all;
}

struct RandomLetters
{
    const char* name;
    unsigned seed;
    int rounds;
    std::size_t maxItems;
};

void PrintTo(const RandomLetters& c, std::ostream* os)
{
    *os << c.name;
}

class LetterFill : public testing::TestWithParam<RandomLetters>
{
};

// Random templates built from every placeholder, with random answers that hold whole
// placeholders (so that later steps fill them, or letters grow past the limit), halves of
// them (which form placeholders across the edges of answers), other casing, the bytes
// that begin placeholders alone, "s" after "<practitioner>", digits and lead bytes that
// hide the byte after them.
TEST_P(LetterFill, EqualsTheStepsOneAfterTheOther)
{
    const std::vector<std::string> placeholders = allPlaceholders(static_cast<int>(GetParam().maxItems) + 2);
    const std::vector<Page> pages = {Page::Utf8, Page::Windows1252, Page::Ascii};
    std::mt19937 random(GetParam().seed);
    auto below = [&](std::size_t bound) { return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random); };
    const std::vector<std::string> others = {"golf", " ",        "s",    "S",    "1",    "0",    "12",   "<",
                                             ">",    "&",        ";",    "&lt;", "&gt;", "\r\n", "\xC3", "\xC3\xA9",
                                             "\xE2", "\xE2\x82", "\xE9", "\xC9", "lt;",  "gt;"};

    // The index in `plain` of the first plain placeholder of the steps after the one that
    // takes `field` (the last one when there is none).
    const std::vector<std::string> plain = allPlaceholders(0);
    auto firstPlaceholderAfter = [&](Field field) {
        std::size_t index = 0;
        bool seen = false;
        for (const SubstitutionStep& step : substitutionSteps()) {
            if (seen && !step.numbered)
                return index;
            seen = seen || step.answer == field;
            index += step.numbered ? 0 : 1;
        }
        return plain.size() - 1;
    };

    int changed = 0;
    int hiddenByLeadBytes = 0;
    int tooLarge = 0;
    for (int round = 0; round < GetParam().rounds; ++round) {
        const PlaceholderForm form = below(2) ? PlaceholderForm::Html : PlaceholderForm::Text;
        const Page pageName = pages[below(pages.size())];
        const CodePage page = codePageOf(pageName);
        // Answers go into an HTML letter as text: they mostly hold placeholders in text form,
        // which stand in the HTML form once written as entities.
        auto piece = [&](bool answer) -> std::string {
            const std::size_t kind = below(10);
            if (kind < 4 || kind == 9) {
                std::string p = placeholders[below(placeholders.size())];
                if (kind == 9)
                    p = below(2) ? p.substr(0, below(p.size())) : p.substr(below(p.size()));
                else if (below(4) == 0)
                    for (char& c : p)
                        c = page.upper(c);
                // Now and then the other form's spelling, which this form leaves alone.
                return (below(8) == 0) != answer ? p : inForm(p, form);
            }
            return others[below(others.size())];
        };
        auto randomText = [&](std::size_t maxPieces, bool answer) {
            std::string text;
            for (std::size_t i = below(maxPieces + 1); i > 0; --i)
                text += piece(answer);
            return text;
        };

        // In some letters every answer holds the same placeholder three times over.
        const bool explosive = below(4) == 0;
        ProjectRecord record;
        for (const FieldInfo& info : catalogue()) {
            if (info.kind == FieldKind::Line && explosive) {
                // A placeholder of a later step, which the step after this one fills again.
                const std::size_t after = firstPlaceholderAfter(info.field);
                const std::string& later = plain[after + below(plain.size() - after)];
                record.setText(info.field, repeated(later, 3));
            } else if (info.kind == FieldKind::Line && below(3) > 0) {
                record.setText(info.field, randomText(3, true));
            } else if (info.kind == FieldKind::List) {
                std::string list;
                for (std::size_t i = below(GetParam().maxItems + 1); i > 0; --i)
                    list += randomText(2, true) + "\r\n";
                record.setText(info.field, list);
            }
        }
        const std::string text = randomText(60, false);
        constexpr std::size_t kLimit = 4096;

        const std::optional<std::string> expected = stepByStep(text, form, record, page, kLimit);
        const std::optional<std::string> filled = SubstitutionPlan(form, record, page).fill(text, kLimit);
        ASSERT_EQ(filled, expected) << "round " << round << ", " << page.name()
                                    << (form == PlaceholderForm::Html ? ", HTML" : ", text") << ", template \"" << text
                                    << "\"";
        changed += expected != text;
        tooLarge += !expected.has_value();
        if (pageName == Page::Utf8 && expected != stepByStep(text, form, record, codePageOf(Page::Ascii), kLimit))
            ++hiddenByLeadBytes;
    }
    // The letters really were filled, some only in part because of lead bytes, some refused.
    EXPECT_GT(changed, GetParam().rounds * 3 / 4);
    EXPECT_GT(hiddenByLeadBytes, GetParam().rounds / 100);
    EXPECT_GT(tooLarge, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, LetterFill,
                         testing::Values(RandomLetters{"FewItems", 21, 1500, 3},
                                         RandomLetters{"SomeItems", 22, 1000, 12},
                                         RandomLetters{"TwoDigitItems", 23, 300, 40}),
                         [](const testing::TestParamInfo<RandomLetters>& info) {
                             return std::string(info.param.name);
                         });

struct FillCase
{
    const char* name;
    PlaceholderForm form;
    std::string text;
    std::vector<std::pair<Field, std::string>> answers;
    std::size_t limit;
};

void PrintTo(const FillCase& c, std::ostream* os)
{
    *os << c.name;
}

class LetterFillCase : public testing::TestWithParam<FillCase>
{
};

// Cases the random letters reach only rarely; each compared with the steps one by one.
TEST_P(LetterFillCase, EqualsTheStepsOneAfterTheOther)
{
    const FillCase& c = GetParam();
    ProjectRecord record;
    for (const auto& [field, value] : c.answers)
        record.setText(field, value);
    const CodePage page = CodePage::utf8();
    EXPECT_EQ(SubstitutionPlan(c.form, record, page).fill(c.text, c.limit),
              stepByStep(c.text, c.form, record, page, c.limit));
}

// Sixteen times the next placeholder in every answer: each step multiplies the letter, in
// either form (an HTML letter takes "<" in an answer as "&lt;").
std::vector<std::pair<Field, std::string>> explodingAnswers()
{
    return {{Field::Topic, repeated("<experts>", 16)},
            {Field::Experts, repeated("<product>", 16)},
            {Field::Product, repeated("<name>", 16)},
            {Field::Site, repeated("<location>", 16)},
            {Field::Location, repeated("<practitioners>", 16)},
            {Field::practitioners, repeated("<not one>", 16)},
            {Field::not_one, "end"}};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LetterFillCase,
    testing::Values(
        FillCase{"PlaceholderFormedBeforeAnAnswer",
                 PlaceholderForm::Text,
                 "<fa<activity>",
                 {{Field::Topic, "ct 2>"}, {Field::Facts, "one\r\ntwo"}},
                 kMaxLetterBytes},
        FillCase{"PlaceholderFormedBeforeAnAnswerHtml",
                 PlaceholderForm::Html,
                 "&lt;fa&lt;activity&gt;",
                 {{Field::Topic, "ct 2>"}, {Field::Facts, "one\r\ntwo"}},
                 kMaxLetterBytes},
        FillCase{"PlaceholderFormedAroundAnEmptyAnswer",
                 PlaceholderForm::Html,
                 "&l&lt;activity&gt;t;product&gt;",
                 {{Field::Product, "P"}},
                 kMaxLetterBytes},
        FillCase{"StartOfAPlaceholderFarBeforeTheAnswer",
                 PlaceholderForm::Html,
                 "&lt;what average practitioners do&lt;activity&gt;",
                 {{Field::Topic, " wrong>"}, {Field::what_average_practitioners_do_wrong, "W"}},
                 kMaxLetterBytes},
        FillCase{"ClosingBroughtByAnAnswer",
                 PlaceholderForm::Html,
                 "&lt;product&lt;activity&gt;",
                 {{Field::Topic, ">!"}, {Field::Product, "P"}},
                 kMaxLetterBytes},
        FillCase{"AnswerEndsInALeadByte",
                 PlaceholderForm::Text,
                 "<activity><product> <product>\xC3\xA9<product>",
                 {{Field::Topic, "x\xE2"}, {Field::Product, "P"}},
                 kMaxLetterBytes},
        FillCase{"ExplodingAnswersStop", PlaceholderForm::Text, repeated("<activity> ", 100), explodingAnswers(),
                 std::size_t{1} << 20},
        FillCase{"ExplodingAnswersStopHtml", PlaceholderForm::Html, repeated("&lt;activity&gt; ", 100),
                 explodingAnswers(), std::size_t{1} << 20},
        // Over a quarter of a million pieces: the letter is finished one step after the other.
        FillCase{"ManyStartBytes",
                 PlaceholderForm::Html,
                 repeated("&lt;activity&gt;&lt;product&gt;", 100),
                 {{Field::Topic, "x<product>"}, {Field::Product, repeated("&", 3000) + "<name>"}, {Field::Site, "S"}},
                 kMaxLetterBytes},
        FillCase{"ManyStartBytesInAnItem",
                 PlaceholderForm::Html,
                 repeated("&lt;fact 1&gt;&lt;fact 2&gt;", 100),
                 {{Field::Facts, "<fact 2>\r\n" + repeated("&", 3000) + "<name>"}, {Field::Site, "S"}},
                 kMaxLetterBytes},
        FillCase{"ManyStartBytesPastTheLimit",
                 PlaceholderForm::Html,
                 repeated("&lt;activity&gt;", 400),
                 {{Field::Topic, repeated("<experts>", 3000)}, {Field::Experts, repeated("&", 100)}},
                 std::size_t{1} << 20}),
    [](const testing::TestParamInfo<FillCase>& info) { return std::string(info.param.name); });

TEST(LetterFill, ExplodingAnswersGiveNothingPastTheLimit)
{
    ProjectRecord record;
    for (const auto& [field, value] : explodingAnswers())
        record.setText(field, value);
    const SubstitutionPlan plan(PlaceholderForm::Text, record, CodePage::utf8());
    EXPECT_FALSE(plan.fill(repeated("<activity> ", 100)).has_value());
    // From one step further on: 16^5 copies of "end".
    const std::optional<std::string> letter = plan.fill("<experts>");
    ASSERT_TRUE(letter.has_value());
    EXPECT_EQ(*letter, repeated("end", std::size_t{1} << 20));
}

} // namespace
