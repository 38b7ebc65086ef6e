/*
 * Checks how a template is filled, from the single replacement up to a whole letter. replaceAll
 * swaps one pattern for one answer, ignoring case as the code page defines it and never starting a
 * match inside a multi-byte character. substitutionSteps() gives the ordered list of such
 * replacements, and its tests compare it with the catalogue and check that the order is sound.
 * substitute() then runs the steps over a template with the answers of a ProjectRecord. Order
 * matters throughout: a later step sees what an earlier one inserted, but not the other way round.
 */
#include "generation/Substitution.h"

#include "TestCodePages.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace quillomat;
using quillomat::testing_support::codePageOf;
using quillomat::testing_support::Page;

namespace {

// ---- the replacement primitive ----

struct ReplaceCase
{
    const char* name;
    std::string text;
    std::string pattern;
    std::string replacement;
    std::string expected;
    // Rows are written as UTF-8 unless they name a page, so just the rows about single-byte pages
    // carry this last value.
    Page page = Page::Utf8;
};

void PrintTo(const ReplaceCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReplaceAll : public testing::TestWithParam<ReplaceCase>
{
};

TEST_P(ReplaceAll, ReplacesEveryOccurrenceOnce)
{
    const ReplaceCase& c = GetParam();
    // The code page decides two things here: which letters are equal apart from case, and which
    // bytes lead a longer character.
    EXPECT_EQ(replaceAll(c.text, c.pattern, c.replacement, codePageOf(c.page)), c.expected);
}

// The scan goes left to right and resumes after each match: "aaaaa" with "aa" matches at 0 and 2
// and leaves the last "a", giving "bba". In "<x<x>>" the try at 0 fails on the third byte and the
// one at 2 succeeds, giving "<x->". Some expected texts are split, as in "\xC3" "1", because a hex
// escape takes in all hex digits that follow it and would swallow the "1".
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceAll,
    testing::Values(ReplaceCase{"EveryOccurrence", "a <x> b <x>.", "<x>", "1", "a 1 b 1."},
                    ReplaceCase{"NoOccurrence", "a <y> b", "<x>", "1", "a <y> b"},
                    ReplaceCase{"EmptyText", "", "<x>", "1", ""},
                    ReplaceCase{"PatternLongerThanText", "<x", "<x>", "1", "<x"},
                    ReplaceCase{"WholeText", "<x>", "<x>", "one", "one"},
                    ReplaceCase{"AtTheVeryEnd", "ab<x>", "<x>", "!", "ab!"},
                    ReplaceCase{"CutOffAtTheEnd", "<x> <x", "<x>", "!", "! <x"},
                    ReplaceCase{"EmptyPatternChangesNothing", "abc", "", "1", "abc"},
                    ReplaceCase{"IgnoresCaseOfTheText", "<Activity> <ACTIVITY>", "<activity>", "golf", "golf golf"},
                    ReplaceCase{"IgnoresCaseOfThePattern", "<activity>", "<ACTIVITY>", "golf", "golf"},
                    ReplaceCase{"TextOutsideKeepsItsCase", "Ab <X> cD", "<x>", "Golf", "Ab Golf cD"},
                    ReplaceCase{"EmptyAnswerRemoves", "<activity>, <activity>", "<activity>", "", ", "},
                    ReplaceCase{"NoOverlap", "aaaaa", "aa", "b", "bba"},
                    ReplaceCase{"InsertedTextNotScannedAgain", "<x>", "<x>", "<x><x>", "<x><x>"},
                    // The inserted "<" and the text after it spell "<x>", but this step has moved on.
                    ReplaceCase{"PlaceholderFormedWithTheTextAfterIsLeft", "<<x>x>", "<x>", "<", "<<x>"},
                    ReplaceCase{"ScanResumesAfterTheOccurrence", "<x<x>>", "<x>", "-", "<x->"},
                    ReplaceCase{"OtherBytesMatchExactly", "<\xC3\xA9t\xC3\xA9> <\xC3\x89T\xC3\x89>",
                                "<\xC3\xA9t\xC3\xA9>", "summer", "summer <\xC3\x89T\xC3\x89>"},
                    // A UTF-8 lead byte takes the next byte along, whatever it is, so no occurrence starts there.
                    ReplaceCase{"NoMatchOnTheByteAfterALeadByte", "\xC3<x>", "<x>", "1", "\xC3<x>"},
                    ReplaceCase{"MatchAfterACompleteCharacter", "\xC3\xA9<x>", "<x>", "1",
                                "\xC3\xA9"
                                "1"},
                    ReplaceCase{"ThreeByteLeadTakesTwoBytes", "\xE2\x82<x> \xE2<x>", "<x>", "1", "\xE2\x82<x> \xE2<x>"},
                    ReplaceCase{"MatchAfterAHiddenOne", "\xC3<x><x>", "<x>", "1",
                                "\xC3<x>"
                                "1"},
                    ReplaceCase{"StrayTrailingByteIsACharacter", "\xA9<x>", "<x>", "1",
                                "\xA9"
                                "1"},
                    ReplaceCase{"SingleBytePageHasNoLeadBytes", "\xC3<x>", "<x>", "1",
                                "\xC3"
                                "1",
                                Page::Windows1252},
                    ReplaceCase{"Windows1252UpperCasesLatinLetters", "<CAF\xC9> <caf\xE9>", "<caf\xE9>", "bar",
                                "bar bar", Page::Windows1252},
                    ReplaceCase{"Windows1252LetterInThePatternStart", "\xC9t\xE9 \xE9T\xC9", "\xE9t\xE9", "summer",
                                "summer summer", Page::Windows1252},
                    ReplaceCase{"Windows1252YDiaeresis", "\xFF \x9F", "\x9F", "Y", "Y Y", Page::Windows1252},
                    ReplaceCase{"AsciiPageLeavesLatinCase", "<CAF\xC9> <caf\xE9>", "<caf\xE9>", "bar", "<CAF\xC9> bar",
                                Page::Ascii}),
    [](const testing::TestParamInfo<ReplaceCase>& info) { return std::string(info.param.name); });

// The boundary walk skips ASCII eight bytes at a time; a lead byte at any offset must still count.
TEST(ReplaceAll, LeadByteIsSeenAtEveryOffset)
{
    const CodePage utf8 = CodePage::utf8();
    // The first lead byte sits at offset `before` and the second at before + 4 + between. Counting
    // both up to 19 puts them at every place in an eight-byte block, and in more than one block.
    for (std::size_t before = 0; before < 20; ++before) {
        for (std::size_t between = 0; between < 20; ++between) {
            const std::string head(before, 'a');
            const std::string mid(between, 'b');
            // In UTF-8 the first "<x>" is hidden by \xC3. The second follows the complete
            // character \xE2\x82\xAC and is filled. The third loses its "<x" to \xE2, which takes
            // two bytes along.
            const std::string text = head + "\xC3<x>" + mid + "\xE2\x82\xAC<x>" + mid + "\xE2<x>";
            EXPECT_EQ(replaceAll(text, "<x>", "#", utf8), head + "\xC3<x>" + mid + "\xE2\x82\xAC#" + mid + "\xE2<x>")
                << before << " " << between;
            // A single-byte page has no lead bytes, so the same text has all three occurrences
            // filled.
            EXPECT_EQ(replaceAll(text, "<x>", "#", CodePage::windows1252()),
                      head + "\xC3#" + mid + "\xE2\x82\xAC#" + mid + "\xE2#");
        }
    }
}

TEST(ReplaceAll, ManyOccurrencesInALongText)
{
    std::string text;
    std::string expected;
    for (int i = 0; i < 20000; ++i) {
        // Every third piece holds a two-byte character and the placeholder in capitals. The answer
        // is shorter than the placeholder, so positions in the result drift ever further from
        // those in the text.
        text += i % 3 ? "word <Activity> " : "\xC3\xA9 <ACTIVITY>";
        expected += i % 3 ? "word golf " : "\xC3\xA9 golf";
    }
    EXPECT_EQ(replaceAll(text, "<activity>", "golf", CodePage::utf8()), expected);
}

// ---- the steps ----

TEST(SubstitutionSteps, InForm)
{
    EXPECT_EQ(inForm("<activity>", PlaceholderForm::Text), "<activity>");
    EXPECT_EQ(inForm("<activity>", PlaceholderForm::Html), "&lt;activity&gt;");
    EXPECT_EQ(inForm("<practitioner>s", PlaceholderForm::Html), "&lt;practitioner&gt;s");
    // The opening and closing texts of a numbered step are converted separately, so a text with
    // one bracket, or with none, must convert as well.
    EXPECT_EQ(inForm("<bonus ", PlaceholderForm::Html), "&lt;bonus ");
    EXPECT_EQ(inForm(" description>", PlaceholderForm::Html), " description&gt;");
    EXPECT_EQ(inForm("", PlaceholderForm::Html), "");
}

// Matching ignores case, so the tests below compare spellings in capitals. This changes ASCII
// letters and nothing else, and it depends on neither the locale nor CodePage.
std::string upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return out;
}

// What a template holds for a step: the plain placeholder, or the numbered one with item `n`.
std::string written(const SubstitutionStep& step, int n)
{
    // A step without a number keeps its whole placeholder in `opening`, so `n` has no effect.
    if (!step.numbered)
        return std::string(step.opening);
    return std::string(step.opening) + std::to_string(n) + std::string(step.closing);
}

// Every spelling of every row is one step, the row's spellings in the row's order, a "#"
// splitting a list's spelling into the text before and after the number.
TEST(SubstitutionSteps, AreTheCataloguesPlaceholders)
{
    std::vector<std::pair<Field, std::string>> fromCatalogue;
    for (const FieldInfo& info : catalogue()) {
        // A row may have several spellings, as with "<activity2>" and "<activity 2>", and each one
        // must have a step of its own.
        for (std::size_t i = 0; i < placeholderCount(info); ++i)
            fromCatalogue.emplace_back(info.field, std::string(placeholderSpelling(info, i)));
    }
    std::vector<std::pair<Field, std::string>> fromSteps;
    for (const SubstitutionStep& step : substitutionSteps()) {
        // Joining the two halves with "#" restores the catalogue's spelling: "<bonus " and ">"
        // give "<bonus #>".
        const std::string spelling =
            step.numbered ? std::string(step.opening) + "#" + std::string(step.closing) : std::string(step.opening);
        fromSteps.emplace_back(step.answer, spelling);
    }
    // A different count ends the test here, before the long comparison of both lists.
    ASSERT_EQ(fromSteps.size(), fromCatalogue.size());
    // Same steps; per field in the row's order (a stable sort by field keeps it).
    const auto byField = [](const auto& a, const auto& b) { return a.first < b.first; };
    // The steps run in their own order, so they are brought into field order before comparing. The
    // catalogue's list is not sorted, so the comparison also requires the catalogue's rows to
    // stand in the order of the Field values.
    std::stable_sort(fromSteps.begin(), fromSteps.end(), byField);
    EXPECT_EQ(fromSteps, fromCatalogue);
}

// A plain answer that a numbered step would also take ("<bonus 1>" is item 1 of "<bonus #>")
// runs first, so that the one-line answer wins.
TEST(SubstitutionSteps, PlainPlaceholdersRunBeforeTheNumberedStepsThatMatchThem)
{
    const auto& steps = substitutionSteps();
    // Each numbered step is paired with each plain one, wherever they stand in the list, so a
    // plain step that comes too late is found as well.
    for (std::size_t numbered = 0; numbered < steps.size(); ++numbered) {
        if (!steps[numbered].numbered)
            continue;
        for (std::size_t plain = 0; plain < steps.size(); ++plain) {
            if (steps[plain].numbered)
                continue;
            for (int n = 1; n <= 20; ++n) {
                // With n = 1 the step "<bonus " and ">" spells "<bonus 1>", which is also a plain
                // placeholder. If the numbered step ran first, it would put in item 1 and the
                // plain step would find nothing left to fill.
                if (upper(written(steps[numbered], n)) == upper(steps[plain].opening)) {
                    EXPECT_LT(plain, numbered) << steps[plain].opening << " must run before " << steps[numbered].opening
                                               << "#" << steps[numbered].closing;
                }
            }
        }
    }
}

// Apart from the case above, no step finds its pattern inside a placeholder that a later step
// fills: it would take part of it and leave the rest broken in the letter.
TEST(SubstitutionSteps, NoStepTakesPartOfALaterPlaceholder)
{
    const auto& steps = substitutionSteps();
    for (std::size_t early = 0; early < steps.size(); ++early) {
        for (std::size_t late = early + 1; late < steps.size(); ++late) {
            // Numbers up to 20 bring in two digits, where one number can be the start of another:
            // without its closing ">" the text "<fact 1" would be found in "<fact 10>".
            for (int n = 1; n <= 20; ++n) {
                const std::string placeholder = upper(written(steps[late], n));
                for (int m = 1; m <= 20; ++m) {
                    const std::string pattern = upper(written(steps[early], m));
                    // This is the permitted overlap: the plain step takes the whole placeholder,
                    // not a part, and leaves nothing broken behind.
                    if (pattern == placeholder && !steps[early].numbered && steps[late].numbered)
                        continue;
                    // The closing text keeps related placeholders apart: "<badlogic part 1>" does
                    // not occur in "<badlogic part 1 consequence>", because a space stands where
                    // the ">" would be.
                    EXPECT_EQ(placeholder.find(pattern), std::string::npos)
                        << pattern << " (step " << early + 1 << ") takes part of " << placeholder << " (step "
                        << late + 1 << ")";
                    // A plain step spells the same text for every number, so one pass is enough.
                    // The same holds for the later step below.
                    if (!steps[early].numbered)
                        break;
                }
                if (!steps[late].numbered)
                    break;
            }
        }
    }
}

TEST(SubstitutionSteps, EveryAnswerFieldIsUsedAndListsOnlyByNumberedSteps)
{
    std::set<Field> used;
    std::set<std::string_view> plain;
    for (const SubstitutionStep& step : substitutionSteps()) {
        used.insert(step.answer);
        // A list can be reached by item number only, and a one-line answer never takes a number. A
        // step that broke this would have no single value to insert.
        EXPECT_EQ(step.numbered, fieldInfo(step.answer).kind == FieldKind::List) << step.opening;
        EXPECT_EQ(step.opening.front(), '<') << step.opening;
        if (!step.numbered) {
            // insert() reports false for a spelling already in the set. A second plain step with
            // the same spelling would never find anything, since the first one has replaced it.
            EXPECT_TRUE(plain.insert(step.opening).second) << "twice: " << step.opening;
        }
    }
    for (const FieldInfo& info : catalogue()) {
        const bool answer = info.kind == FieldKind::Line || info.kind == FieldKind::List;
        // This works in both directions: a Line or List field without a step fails, and so does a
        // field of another kind that has one.
        EXPECT_EQ(used.count(info.field) == 1, answer) << info.name;
    }
}

// Each placeholder on its own, with every answer distinct, is filled by its own answer in both forms.
TEST(SubstitutionSteps, EachPlaceholderIsFilledByItsAnswer)
{
    ProjectRecord record;
    for (const FieldInfo& info : catalogue()) {
        // Each answer carries the name of its field, so an answer put in the wrong place shows up
        // in the result. List fields get three items, separated by CR LF.
        if (info.kind == FieldKind::Line)
            record.setText(info.field, "[" + std::string(info.name) + "]");
        else if (info.kind == FieldKind::List)
            record.setText(info.field, std::string(info.name) + "1\r\n" + std::string(info.name) + "2\r\n" +
                                           std::string(info.name) + "3");
    }
    const CodePage page = CodePage::utf8();
    for (const PlaceholderForm form : {PlaceholderForm::Text, PlaceholderForm::Html}) {
        for (const SubstitutionStep& step : substitutionSteps()) {
            const std::string name(fieldInfo(step.answer).name);
            // Item 3 is used because "<bonus 1>" and "<bonus 2>" belong to one-line answers that
            // run first. With a lower number the Bonuses list would not be the one to fill its own
            // placeholder.
            const std::string placeholder =
                step.numbered ? inForm(std::string(step.opening) + "3" + std::string(step.closing), form)
                              : inForm(step.opening, form);
            const std::string expected = step.numbered ? name + "3" : "[" + name + "]";
            // The parentheses around the placeholder show that nothing beside it was touched. In
            // HTML form the answers still compare equal, as square brackets are not escaped.
            EXPECT_EQ(substitute("(" + placeholder + ")", form, record, page), "(" + expected + ")") << placeholder;
        }
    }
}

// ---- whole substitution ----

using Answers = std::vector<std::pair<Field, std::string>>;

struct SubstituteCase
{
    const char* name;
    PlaceholderForm form;
    std::string text;
    // Fields that a row does not list stay unset. Their placeholders are removed, not left in the
    // text.
    Answers answers;
    std::string expected;
    Page page = Page::Utf8;
};

void PrintTo(const SubstituteCase& c, std::ostream* os)
{
    *os << c.name;
}

class Substitute : public testing::TestWithParam<SubstituteCase>
{
};

TEST_P(Substitute, FillsTheTemplate)
{
    const SubstituteCase& c = GetParam();
    ProjectRecord record;
    // List fields are given as one text with CR LF between the items, and an empty line between
    // two items counts as an item: "a\r\n\r\nc" has "c" as item 3.
    for (const auto& [field, value] : c.answers)
        record.setText(field, value);
    // Any difference in a byte fails, including spaces and punctuation left behind by an answer
    // that was empty.
    EXPECT_EQ(substitute(c.text, c.form, record, codePageOf(c.page)), c.expected);
}

// Short names for the two forms keep the rows below readable.
constexpr PlaceholderForm text = PlaceholderForm::Text;
constexpr PlaceholderForm html = PlaceholderForm::Html;

// The rows about order follow from the steps running one after another, and the numbers within a
// step too. For "<fact 1>ct 2>" item 1 is "<fa", which makes "<fact 2>", and item 2 then fills it
// with "two". A number past the last item stays as text, while an empty item removes its
// placeholder. The limit of 4096 counts bytes: 4095 letters and a two-byte character make 4097, so
// that character is dropped whole, whereas in Windows-1252 the first \xE9 still fits.
INSTANTIATE_TEST_SUITE_P(
    Cases, Substitute,
    testing::Values(
        SubstituteCase{
            "CapitalsMatch", text, "Dear <PRACTITIONERS>,", {{Field::practitioners, "golfers"}}, "Dear golfers,"},
        SubstituteCase{"PractitionerTakesItsS",
                       text,
                       "All <practitioner>s agree.",
                       {{Field::practitioners, "golfers"}},
                       "All golfers agree."},
        SubstituteCase{
            "PractitionerTakesACapitalS", text, "<Practitioner>S", {{Field::practitioners, "golfers"}}, "golfers"},
        SubstituteCase{"PractitionerWithoutItsSIsLeft",
                       text,
                       "<practitioner>",
                       {{Field::practitioners, "golfers"}},
                       "<practitioner>"},
        SubstituteCase{
            "PractitionerHtml", html, "&lt;practitioner&gt;s", {{Field::practitioners, "golfers"}}, "golfers"},
        SubstituteCase{"UnansweredRemoves", text, "<activity>, <activity>", {}, ", "},
        SubstituteCase{
            "NumberWithoutItemStays", text, "<fact 3>|<fact 4>", {{Field::Facts, "a\r\nb\r\nc"}}, "c|<fact 4>"},
        SubstituteCase{"LaterStepFillsEarlierAnswer",
                       text,
                       "<activity>",
                       {{Field::Topic, "<experts> and more"}, {Field::Experts, "pros"}},
                       "pros and more"},
        SubstituteCase{"EarlierStepMissesLaterAnswer",
                       text,
                       "<experts>",
                       {{Field::Topic, "golf"}, {Field::Experts, "<activity> pros"}},
                       "<activity> pros"},
        SubstituteCase{
            "HtmlFormOnlyInHtml", html, "&lt;product&gt; <product>", {{Field::Product, "Widget"}}, "Widget <product>"},
        SubstituteCase{"TextFormOnlyInText",
                       text,
                       "&lt;product&gt; <product>",
                       {{Field::Product, "Widget"}},
                       "&lt;product&gt; Widget"},
        SubstituteCase{"HtmlAnswersAreText",
                       html,
                       "<b>&lt;product&gt;</b>",
                       {{Field::Product, "Salt & \"Pepper\" <i>'s"}},
                       "<b>Salt &amp; &quot;Pepper&quot; &lt;i&gt;&#39;s</b>"},
        SubstituteCase{"HtmlAnswerAddsNoScript",
                       html,
                       "<h1>&lt;product&gt;</h1>",
                       {{Field::Product, "<script>alert(1)</script>"}},
                       "<h1>&lt;script&gt;alert(1)&lt;/script&gt;</h1>"},
        SubstituteCase{"HtmlAnswerStaysInsideItsAttribute",
                       html,
                       "<a href=\"&lt;location&gt;\">go</a>",
                       {{Field::Location, "\" onmouseover=\"alert(2)"}},
                       "<a href=\"&quot; onmouseover=&quot;alert(2)\">go</a>"},
        SubstituteCase{"TextAnswersAreUnchanged",
                       text,
                       "<product>",
                       {{Field::Product, "Salt & \"Pepper\" <i>'s"}},
                       "Salt & \"Pepper\" <i>'s"},
        // A placeholder an answer holds is filled by its later step, as in a text letter;
        // one written as entities in the answer is text like any other.
        SubstituteCase{"HtmlAnswerHoldingAPlaceholder",
                       html,
                       "&lt;activity&gt;",
                       {{Field::Topic, "<experts> & &lt;product&gt;"}, {Field::Experts, "A&B"}, {Field::Product, "P"}},
                       "A&amp;B &amp; &amp;lt;product&amp;gt;"},
        SubstituteCase{"HtmlItemsAreText",
                       html,
                       "&lt;fact 1&gt;|&lt;fact 2&gt;",
                       {{Field::Facts, "<fact 2> <b>\r\n1 < 2"}},
                       "1 &lt; 2 &lt;b&gt;|1 &lt; 2"},
        SubstituteCase{"EmptyItemRemoves", text, "<fact 1>|<fact 2>|<fact 3>", {{Field::Facts, "a\r\n\r\nc"}}, "a||c"},
        SubstituteCase{"OneLineBonusesComeFirst",
                       text,
                       "<bonus 1>|<bonus 2>|<bonus 3>|<bonus 4>",
                       {{Field::bonus_1, "B1"}, {Field::bonus_2, "B2"}, {Field::Bonuses, "x1\r\nx2\r\nx3"}},
                       "B1|B2|x3|<bonus 4>"},
        SubstituteCase{"EmptyOneLineBonusLeavesNothingForItemOne",
                       text,
                       "[<bonus 1>][<bonus 2>]",
                       {{Field::Bonuses, "x1\r\nx2"}},
                       "[][]"},
        SubstituteCase{"OneLineBonusDescriptionsComeFirst",
                       text,
                       "<bonus 1 description>|<bonus 2 description>|<bonus 3 description>|<bonus 3>",
                       {{Field::bonus_1_description, "D1"},
                        {Field::BonusesDescriptions, "d1\r\nd2\r\nd3"},
                        {Field::Bonuses, "x1\r\nx2\r\nx3"}},
                       "D1||d3|x3"},
        SubstituteCase{"BadlogicPartAndConsequenceApart",
                       text,
                       "<badlogic part 1>|<badlogic part 1 consequence>|<badlogic part 2>",
                       {{Field::badlogic_parts, "P1\r\nP2"}, {Field::Consequences, "C1"}},
                       "P1|C1|P2"},
        SubstituteCase{"ItemOneLeavesItemTenAlone",
                       text,
                       "<fact 1>,<fact 10>,<fact 11>",
                       {{Field::Facts, "f1\r\nf2\r\nf3\r\nf4\r\nf5\r\nf6\r\nf7\r\nf8\r\nf9\r\nf10"}},
                       "f1,f10,<fact 11>"},
        SubstituteCase{"LeadingZeroIsNoNumber", text, "<fact 01>", {{Field::Facts, "f1"}}, "<fact 01>"},
        SubstituteCase{"LaterItemFillsEarlierItem", text, "<fact 1>", {{Field::Facts, "<fact 2>!\r\ntwo"}}, "two!"},
        SubstituteCase{"EarlierItemMissesLaterItem", text, "<fact 2>", {{Field::Facts, "one\r\n<fact 1>"}}, "<fact 1>"},
        SubstituteCase{
            "PlaceholderFormedAcrossAnItemEdge", text, "<fact 1>ct 2>", {{Field::Facts, "<fa\r\ntwo"}}, "two"},
        SubstituteCase{"ItemIsCutAt4096",
                       text,
                       "[<fact 1>]",
                       {{Field::Facts, std::string(5000, 'a') + "\r\nb"}},
                       "[" + std::string(4096, 'a') + "]"},
        // The cut never splits a character: "\xC3\xA9" across it is left out whole.
        SubstituteCase{"ItemIsCutOnACharacter",
                       text,
                       "[<fact 1>]",
                       {{Field::Facts, std::string(4095, 'a') + "\xC3\xA9\r\nb"}},
                       "[" + std::string(4095, 'a') + "]"},
        SubstituteCase{"ItemIsCutAfterASingleByteCharacter",
                       text,
                       "[<fact 1>]",
                       {{Field::Facts, std::string(4095, 'a') + "\xE9\xE9\r\nb"}},
                       "[" + std::string(4095, 'a') + "\xE9]",
                       Page::Windows1252},
        SubstituteCase{"NumberedHtml",
                       html,
                       "&lt;correction 2&gt; &lt;Correction 1&gt; <correction 1>",
                       {{Field::Corrections, "c1\r\nc2"}},
                       "c2 c1 <correction 1>"},
        SubstituteCase{"BothActivity2Spellings",
                       text,
                       "<activity2>/<activity 2>/<ACTIVITY3>/<activity 3>",
                       {{Field::activity_2, "two"}, {Field::activity_3, "three"}},
                       "two/two/three/three"},
        SubstituteCase{
            "MixedCasePlaceholderName", text, "<WHAT i WAS DOING>", {{Field::what_I_was_doing, "putting"}}, "putting"},
        SubstituteCase{"Utf8AnswersAndText",
                       text,
                       "\xC3\x9C"
                       "ber <activity>: <experts>!",
                       {{Field::Topic, "Caf\xC3\xA9 \xE2\x98\x95"}, {Field::Experts, "\xE6\x97\xA5\xE6\x9C\xAC"}},
                       "\xC3\x9C"
                       "ber Caf\xC3\xA9 \xE2\x98\x95: \xE6\x97\xA5\xE6\x9C\xAC!"},
        // The '<' after a UTF-8 lead byte is that character's second byte.
        SubstituteCase{"Utf8LeadByteHidesAPlaceholder",
                       text,
                       "\xC3<activity> <activity>",
                       {{Field::Topic, "golf"}},
                       "\xC3<activity> golf"},
        // A lead byte that only an answer brings in still hides what follows it, in a later
        // step as much as in the step that put it there.
        SubstituteCase{"LeadByteFromAnAnswerHidesALaterPlaceholder",
                       text,
                       "<activity><product> <product>",
                       {{Field::Topic, "caf\xC3"}, {Field::Product, "P"}},
                       "caf\xC3<product> P"},
        SubstituteCase{"LeadByteFromAnItemHidesTheNextItem",
                       text,
                       "<fact 1><fact 2> <fact 2>",
                       {{Field::Facts, "x\xE2\r\ny"}},
                       "x\xE2<fact 2> y"},
        SubstituteCase{"Windows1252Template",
                       text,
                       "<activity> \xE9t\xE9",
                       {{Field::Topic, "\xC9T\xC9"}},
                       "\xC9T\xC9 \xE9t\xE9",
                       Page::Windows1252}),
    [](const testing::TestParamInfo<SubstituteCase>& info) { return std::string(info.param.name); });

// Both forms run the same steps with the same answers: a template and its HTML spelling give the same letter.
TEST(Substitute, HtmlFormMatchesTextForm)
{
    // The letter mixes one-line and numbered placeholders, some in capitals and some without an
    // answer, so that one comparison covers many steps.
    const std::string letter =
        "Dear <practitioner>s of <activity>,\r\n"
        "<Experts> sell <product> at <location> (<name>, <webpage>).\r\n"
        "<not one>; <not two>; <not three>. <benefit one>, <benefit two>, <benefit three>.\r\n"
        "Bonus: <bonus 1> - <bonus 1 description>; <bonus 2>; <bonus 3> - <bonus 3 description>; <bonus 4>.\r\n"
        "<badlogic part 1>: <badlogic part 1 consequence>. <correction 1>. <fact 2>. <discovery 1>.\r\n"
        "\"<testimonial quote 1>\" - <testimonial name 1>\r\n"
        "<question 1> <question 2> <question 3>\r\n";
    // The placeholders <webpage>, the three <not ...>, the three <benefit ...>, <bonus 2> and the
    // last two questions get no answer here, so they vanish and leave their punctuation behind.
    ProjectRecord record;
    record.setText(Field::practitioners, "golfers");
    record.setText(Field::Topic, "golf");
    record.setText(Field::Experts, "Pros");
    record.setText(Field::Product, "Swing Secrets");
    record.setText(Field::Location, "example.com/swing");
    // This field fills <name>, not <webpage>: the expected letter has "(Coach Jo, )".
    record.setText(Field::Site, "Coach Jo");
    record.setText(Field::bonus_1, "Grip guide");
    record.setText(Field::bonus_1_description, "all about grips");
    // Items 1 and 2 never reach the letter. "<bonus 1>" is taken by the one-line answer above, and
    // "<bonus 2>" is emptied by a one-line answer that is not set. Items 3 and 4 are the first
    // that the list supplies.
    record.setText(Field::Bonuses, "x\r\ny\r\nPutting drills\r\nCourse notes");
    // The two dashes hold places 1 and 2, so that "ten drills" is item 3 and goes with "Putting
    // drills".
    record.setText(Field::BonusesDescriptions, "-\r\n-\r\nten drills");
    record.setText(Field::badlogic_parts, "speed");
    record.setText(Field::Consequences, "slices");
    record.setText(Field::Corrections, "slow down");
    record.setText(Field::Facts, "a\r\nb");
    record.setText(Field::Discoveries, "calm");
    record.setText(Field::Testimonials, "Great!");
    record.setText(Field::TestimonialAuthors, "Sam");
    record.setText(Field::Question1, "Why?");
    std::string htmlLetter;
    // Only the angle brackets are turned into entities, as inForm does. The quotes around the
    // testimonial stay plain, since they belong to the template and not to an answer.
    for (const char c : letter)
        htmlLetter += c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);

    const CodePage page = CodePage::utf8();
    // value() needs a result to be present, so a substitution that gave none fails the test here.
    const std::string fromText = substitute(letter, PlaceholderForm::Text, record, page).value();
    // The text is spelled out in full, because comparing the two forms with each other would not
    // notice an error that both share.
    EXPECT_EQ(fromText, "Dear golfers of golf,\r\n"
                        "Pros sell Swing Secrets at example.com/swing (Coach Jo, ).\r\n"
                        "; ; . , , .\r\n"
                        "Bonus: Grip guide - all about grips; ; Putting drills - ten drills; Course notes.\r\n"
                        "speed: slices. slow down. b. calm.\r\n"
                        "\"Great!\" - Sam\r\n"
                        "Why?  \r\n");
    // HTML answers are escaped, so the two letters are equal just because no answer above holds &,
    // <, > or a quote. An answer with one of these would need an expected text of its own.
    EXPECT_EQ(substitute(htmlLetter, PlaceholderForm::Html, record, page), fromText);
    // Each form leaves the other alone.
    EXPECT_EQ(substitute(htmlLetter, PlaceholderForm::Text, record, page), htmlLetter);
    EXPECT_EQ(substitute(letter, PlaceholderForm::Html, record, page), letter);
}

} // namespace
