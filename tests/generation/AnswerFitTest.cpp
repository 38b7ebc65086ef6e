/*
 * Checks how answers are matched to the places that templates put them in, from the smallest step
 * up. First come the pure functions: where a placeholder stands, which fix an answer's first
 * letter or final stop gets, and how a stated number is read and rewritten. Then a fixture writes
 * templates to a temporary folder, runs the whole check over them and looks at the findings, where
 * several places are weighed against each other before an answer is pointed out.
 */
#include "generation/AnswerFit.h"

#include "TemplateEntries.h"
#include "TestSupport.h"
#include "generation/Check.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace quillomat::test {
namespace {

namespace fs = std::filesystem;

// Where a placeholder stands, read from the text around it.
struct ContextCase
{
    // Becomes the test's name through the generator lambda, so it must be unique in its suite and
    // made of letters, digits or underscores.
    const char* name;
    PlaceholderForm form;
    std::string_view text; // "@" marks the placeholder, which is "<x>" (text) or "&lt;x&gt;" (HTML)
    // What comes before the placeholder decides this: the start of a sentence, its middle, or a
    // colon.
    SentencePlace place;
    // What comes after decides this. A closing full stop still counts as going on, as in "It is
    // @.", because an answer ending in a stop would double it; a line end or the end of a block
    // does not.
    bool goesOn;
};

class PlaceholderContextTest : public ::testing::TestWithParam<ContextCase>
{
};

TEST_P(PlaceholderContextTest, ReadsThePlaceFromTheTemplate)
{
    const ContextCase& c = GetParam();
    const std::string_view placeholder = c.form == PlaceholderForm::Html ? "&lt;x&gt;" : "<x>";
    // A copy is needed since the row holds only a view. Each row must contain an "@": without one,
    // find gives npos and replace throws std::out_of_range.
    std::string text(c.text);
    const std::size_t at = text.find('@');
    // The replacement begins where the "@" stood, so at is still the placeholder's offset
    // afterwards, while its length is now 3 for text or 9 for HTML.
    text.replace(at, 1, placeholder);
    const PlaceholderContext context = placeholderContext(text, at, placeholder.size(), c.form);
    EXPECT_EQ(context.place, c.place);
    EXPECT_EQ(context.sentenceGoesOn, c.goesOn);
}

// A dash opens a bullet only at the start of a line: "Work - @ and play" is still mid-sentence. In
// HTML, inline tags are looked through and block tags are boundaries, so "<b>@</b> today" goes on,
// while "@</a></p>" passes over the link's end and stops at the paragraph's. "&nbsp;" counts as a
// blank, which leaves the colon in "it:&nbsp;@<br>" directly before the placeholder.
INSTANTIATE_TEST_SUITE_P(
    Contexts, PlaceholderContextTest,
    ::testing::Values(
        ContextCase{"FileStart", PlaceholderForm::Text, "@ is here.", SentencePlace::Opening, true},
        ContextCase{"LineStart", PlaceholderForm::Text, "Intro\r\n@\r\nNext", SentencePlace::Opening, false},
        ContextCase{"AfterFullStop", PlaceholderForm::Text, "Done. @ too", SentencePlace::Opening, true},
        ContextCase{"AfterQuestionAndQuote", PlaceholderForm::Text, "Why? \"@\" he said", SentencePlace::Opening, true},
        ContextCase{"Bullet", PlaceholderForm::Text, "List:\n  * @\n", SentencePlace::Opening, false},
        ContextCase{"DashInSentence", PlaceholderForm::Text, "Work - @ and play", SentencePlace::Middle, true},
        ContextCase{"AfterWord", PlaceholderForm::Text, "All about @, really", SentencePlace::Middle, true},
        ContextCase{"AfterColonAtLineEnd", PlaceholderForm::Text, "The one: @\r\n", SentencePlace::AfterColon, false},
        ContextCase{"FullStopAfter", PlaceholderForm::Text, "It is @.", SentencePlace::Middle, true},
        ContextCase{"HtmlParagraph", PlaceholderForm::Html, "<p>\n  @ works</p>", SentencePlace::Opening, true},
        ContextCase{"HtmlListItemEnds", PlaceholderForm::Html, "<li style=\"x\">@</li>", SentencePlace::Opening, false},
        ContextCase{"HtmlHeading", PlaceholderForm::Html, "<h2>@</h2>", SentencePlace::Opening, false},
        ContextCase{"HtmlBoldMidSentence", PlaceholderForm::Html, "with <b>@</b> today", SentencePlace::Middle, true},
        ContextCase{"HtmlLinkAtParagraphEnd", PlaceholderForm::Html, "see <a href=\"y\">@</a></p>",
                    SentencePlace::Middle, false},
        ContextCase{"HtmlQuoteEntity", PlaceholderForm::Html, "<p>&ldquo;@&rdquo; and", SentencePlace::Opening, true},
        ContextCase{"HtmlColonThenBreak", PlaceholderForm::Html, "it:&nbsp;@<br>", SentencePlace::AfterColon, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The suggested fixes for one answer.
struct AnswerCase
{
    const char* name;
    std::string_view answer;
    // Empty when the capital should stay or there is none to lower. A suggested fix comes back
    // without the blanks around the answer.
    std::optional<std::string> lowered;
    // Empty when the answer does not end in a stop that can go, independently of lowered.
    std::optional<std::string> withoutStop;
};

class AnswerFixTest : public ::testing::TestWithParam<AnswerCase>
{
};

TEST_P(AnswerFixTest, SuggestsTheFix)
{
    const AnswerCase& c = GetParam();
    // Both functions get the answer as given, so neither result includes the other's change: "
    // Better bookkeeping. " gives "better bookkeeping." here and "Better bookkeeping" on the next
    // line.
    EXPECT_EQ(loweredFirstLetter(c.answer), c.lowered);
    EXPECT_EQ(withoutFinalStop(c.answer), c.withoutStop);
}

// A capital is kept wherever it may belong to the word: titles, acronyms, "I", weekdays and
// months. Months are matched as whole words, so "June 30" keeps its capital and "Maybe" is lowered
// although it begins with "May". A stop is kept where it is part of the ending, as in "...",
// "etc." and "U.S.".
INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerFixTest,
    ::testing::Values(AnswerCase{"Capital", "Better bookkeeping", "better bookkeeping", std::nullopt},
                      AnswerCase{"CapitalAndStop", " Better bookkeeping. ", "better bookkeeping.",
                                 "Better bookkeeping"},
                      AnswerCase{"OneWord", "Gardening", "gardening", std::nullopt},
                      AnswerCase{"Small", "better bookkeeping", std::nullopt, std::nullopt},
                      AnswerCase{"EveryWordCapitalised", "Bookkeeping For Small Firms", std::nullopt, std::nullopt},
                      AnswerCase{"TitleWithSmallWords", "The Art of Bookkeeping", std::nullopt, std::nullopt},
                      AnswerCase{"Acronym", "SEO for bakers", std::nullopt, std::nullopt},
                      AnswerCase{"InnerCapital", "McKay's method", std::nullopt, std::nullopt},
                      AnswerCase{"Pronoun", "I fix bikes", std::nullopt, std::nullopt},
                      AnswerCase{"Weekday", "Sunday, while stocks last", std::nullopt, std::nullopt},
                      AnswerCase{"Month", "June 30, or when sold out", std::nullopt, std::nullopt},
                      AnswerCase{"MonthLikeWord", "Maybe next week", "maybe next week", std::nullopt},
                      AnswerCase{"Ellipsis", "and so on...", std::nullopt, std::nullopt},
                      AnswerCase{"Abbreviation", "tools, pots etc.", std::nullopt, std::nullopt},
                      AnswerCase{"Initials", "the U.S.", std::nullopt, std::nullopt},
                      AnswerCase{"Empty", "  ", std::nullopt, std::nullopt},
                      AnswerCase{"Digit", "3 easy steps.", std::nullopt, "3 easy steps"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StatedNumberTest, ReadsFiguresAndWordsAndWritesTheSameWay)
{
    // The blank in front is deliberate: reading skips it, and withNumber must put it back, as only
    // the number itself is replaced.
    const std::optional<StatedNumber> five = statedNumber(" Five free bonuses");
    // Stops the test here when no number was read, since the lines below dereference the optional.
    ASSERT_TRUE(five);
    EXPECT_EQ(five->value, 5U);
    EXPECT_TRUE(five->inWords);
    EXPECT_EQ(withNumber(" Five free bonuses", *five, 6), " Six free bonuses");

    const std::optional<StatedNumber> twelve = statedNumber("12");
    ASSERT_TRUE(twelve);
    EXPECT_EQ(twelve->value, 12U);
    EXPECT_EQ(withNumber("12", *twelve, 3), "3");
    // The new word copies the case of the old one: "FOUR" becomes "TWO", as "Five" became "Six"
    // above.
    EXPECT_EQ(withNumber("FOUR", *statedNumber("FOUR"), 2), "TWO");
    // A number written in words falls back to figures when the new value is not written as a word,
    // as 25 here.
    EXPECT_EQ(withNumber("four", *statedNumber("four"), 25), "25");
}

// A number changed to or from one takes its noun along; other words are left as they are.
TEST(StatedNumberTest, TheNounAgreesWithOne)
{
    // Each row is two pairs of the same type: the answer with the number to put in, then the
    // expected text with a 0 that is not read. "5 bonuses" with 4 checks that a plural stays
    // plural, and "two plus one" that a word which is no plural noun is not touched.
    const std::pair<std::string_view, std::size_t> cases[][2] = {
        {{"5 bonuses", 1}, {"1 bonus", 0}},
        {{"Five free bonuses", 1}, {"One free bonus", 0}},
        {{"three BONUSES in all", 1}, {"one BONUS in all", 0}},
        {{"4 video classes", 1}, {"1 video class", 0}},
        {{"two great stories", 1}, {"one great story", 0}},
        {{"1 bonus", 3}, {"3 bonuses", 0}},
        {{"One free bonus", 2}, {"Two free bonuses", 0}},
        {{"5 bonuses", 4}, {"4 bonuses", 0}},
        {{"6", 1}, {"1", 0}},
        {{"two plus one", 1}, {"one plus one", 0}},
    };
    // Binds the two pairs of a row: given.second is the new number and expected.first the text it
    // must produce.
    for (const auto& [given, expected] : cases) {
        const std::optional<StatedNumber> stated = statedNumber(given.first);
        ASSERT_TRUE(stated) << given.first;
        EXPECT_EQ(withNumber(given.first, *stated, given.second), expected.first) << given.first;
    }

    // A vague amount or an empty answer gives no number at all rather than zero, so callers can
    // tell "none stated" from a value.
    EXPECT_FALSE(statedNumber("several"));
    EXPECT_FALSE(statedNumber(""));
}

// Answer-fit findings of the check over templates a test writes.
class AnswerFitCheckTest : public ::testing::Test
{
protected:
    AnswerFitCheckTest()
    {
        // Only the template folder is created. The output folder set below does not exist when the
        // check runs.
        fs::create_directories(templates);
        settings.documentsFolder = dir.path();
        settings.untitledName = "Untitled";
        settings.templateFolder = templates;
        settings.outputFolder = dir / "out";
    }

    // Writes the file and also adds the entry to the run, so the order of the calls is the order
    // of the letters. Use it once per entry: a second call with the same entry would list that
    // letter twice.
    void write(const TemplateEntry& entry, std::string_view text)
    {
        writeBytes(templates / entry.fileName(), text);
        // The list is optional and starts unset, so the first call has to create it before
        // anything can be appended.
        if (!settings.templates)
            settings.templates.emplace();
        settings.templates->push_back(entry);
    }

    // Computed anew from record, settings and the files on each call, so a test can change an
    // answer or add a template and simply check again.
    std::vector<Finding> check() const { return checkProject(record, settings, CodePage::utf8()); }

    // Keeps the answer-fit findings only. Tests can therefore leave other placeholders of a
    // template unanswered without having to expect those findings as well.
    std::vector<Finding> fits() const
    {
        std::vector<Finding> out;
        for (const Finding& finding : check()) {
            if (finding.kind == FindingKind::AnswerFit)
                out.push_back(finding);
        }
        return out;
    }

    // Declared before templates, whose initializer uses it; members are initialised in declaration
    // order, so swapping the two would read dir before it exists.
    TempDir dir;
    fs::path templates = dir / "Templates";
    ProjectRecord record;
    RunSettings settings;
};

// Places are added up over all letters. "All about <activity>" and the HTML letter's "Learn" put
// the answer mid-sentence and "<activity> works." opens with it, so 2 of 3 places are against the
// capital.
TEST_F(AnswerFitCheckTest, CapitalWhereMostPlacesAreMidSentence)
{
    write(kText1, "All about <activity>, and more.\r\n<activity> works.\r\n");
    write(kHtml1, "<p>Learn <b>&lt;activity&gt;</b> now.</p>\r\n");
    record.setText(Field::Topic, "Better bookkeeping");
    const std::vector<Finding> found = fits();
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(found[0].fit, AnswerFitProblem::CapitalStart);
    EXPECT_EQ(found[0].field, Field::Topic);
    EXPECT_EQ(found[0].places, 3U);
    EXPECT_EQ(found[0].placesAgainst, 2U);
    EXPECT_EQ(found[0].fixedAnswer, "better bookkeeping");
    EXPECT_EQ(severity(found[0]), Severity::Advice);

    // The same answer where most places open a sentence is fine.
    write(kText2, "<activity> first.\r\n\r\n<activity> again.\r\n");
    // The second text letter adds two openings. Now 2 of 5 places are against the capital, no
    // longer most of them, and the finding disappears.
    EXPECT_TRUE(fits().empty());
}

// All three placeholders stand mid-sentence, where another kind of answer would be told to start
// small. These fields hold names, so their capitals are not questioned.
TEST_F(AnswerFitCheckTest, NamesKeepTheirCapitals)
{
    write(kText1, "With <product> and <name>, from <testimony letter location>.\r\n");
    record.setText(Field::Product, "Paperkite");
    record.setText(Field::Site, "Jo");
    record.setText(Field::testimony_letter_location, "Bath");
    EXPECT_TRUE(fits().empty());
}

// After a colon the place alone does not decide; the answer does. Without a final stop it is taken
// for a fragment and lowered, with one it is a sentence of its own.
TEST_F(AnswerFitCheckTest, AfterAColonAFragmentIsLoweredAndASentenceKeepsItsCapital)
{
    write(kText1, "The one I mean: <not one>\r\nThe worst: <not one>\r\n");
    record.setText(Field::not_one, "Late payments");
    const std::vector<Finding> fragment = fits();
    ASSERT_EQ(fragment.size(), 1U);
    EXPECT_EQ(fragment[0].fixedAnswer, "late payments");

    record.setText(Field::not_one, "Clients pay late.");
    // The final stop is not reported either, because both placeholders end their line.
    EXPECT_TRUE(fits().empty());
}

// Two of the three places continue after the answer and the last ends its line, so the stop is
// wrong in most of them. The answer starts with a small letter to keep a capital finding out of
// the result.
TEST_F(AnswerFitCheckTest, FullStopWhereTheSentenceGoesOn)
{
    write(kText1, "Enjoy <benefit one> every day.\r\nWith <benefit one>, you win.\r\nIt is this: <benefit one>\r\n");
    record.setText(Field::benefit_one, "more free time.");
    const std::vector<Finding> found = fits();
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(found[0].fit, AnswerFitProblem::FinalStop);
    EXPECT_EQ(found[0].places, 3U);
    EXPECT_EQ(found[0].placesAgainst, 2U);
    EXPECT_EQ(found[0].fixedAnswer, "more free time");

    // Applies the fix to a copy, then checks with the result in place: a fix must clear its
    // finding and not bring up another one.
    ProjectRecord fixed = record;
    applyFix(fixed, found[0]);
    EXPECT_EQ(fixed.text(Field::benefit_one), "more free time");
    record = fixed;
    EXPECT_TRUE(fits().empty());
}

struct ItemsCase
{
    const char* name;
    Field list;
    // Separated by plain "\n", whereas the fixed answer is expected with "\r\n" between its items.
    std::string_view items;
    std::string_view fixed; // empty: no finding
};

// The base is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second Test base.
class MixedItemsTest : public AnswerFitCheckTest, public ::testing::WithParamInterface<ItemsCase>
{
};

TEST_P(MixedItemsTest, ItemsAreMadeAlikeTheWayMostAreWritten)
{
    const ItemsCase& c = GetParam();
    // Has a line for each list that the rows use, with the item last on it. That way a stop at the
    // end of an item is never at odds with its place, and only differences between items can be
    // reported.
    write(kText1, "* <discovery #>\r\n* <testimonial name #>\r\n* <correction #>\r\n* <bonus #>\r\n");
    record.setText(c.list, c.items);
    const std::vector<Finding> found = fits();
    if (c.fixed.empty()) {
        // The streamed part is evaluated only when the expectation fails, and then found has a
        // first element to show.
        EXPECT_TRUE(found.empty()) << found.front().fixedAnswer;
        return;
    }
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(found[0].fit, AnswerFitProblem::MixedItems);
    EXPECT_EQ(found[0].field, c.list);
    EXPECT_EQ(found[0].fixedAnswer, c.fixed);
    EXPECT_EQ(severity(found[0]), Severity::Advice);
}

// Stops and capitals are decided separately, each by majority. "Saves time." is alone in having
// either among three items, so it loses both; on a tie, as with "Ask early" and "ask often", the
// capital wins. An item ending in "!" takes no side. Bonus items 1 and 2 neither vote nor change:
// only "Third" and "fourth" are compared, a tie that gives "Fourth", while "First." keeps its
// stop.
INSTANTIATE_TEST_SUITE_P(
    Items, MixedItemsTest,
    ::testing::Values(ItemsCase{"MostWithoutStop", Field::Discoveries, "Saves time.\nsaves money\nsaves worry",
                                "saves time\r\nsaves money\r\nsaves worry"},
                      ItemsCase{"MostWithStop", Field::Discoveries, "Saves time.\nSaves money.\nSaves worry",
                                "Saves time.\r\nSaves money.\r\nSaves worry."},
                      ItemsCase{"TieTakesCapitals", Field::Corrections, "Ask early\nask often",
                                "Ask early\r\nAsk often"},
                      ItemsCase{"AlikeAlready", Field::Discoveries, "Saves time\nSaves money", ""},
                      ItemsCase{"ExclamationIsNeither", Field::Discoveries, "Saves time!\nSaves money", ""},
                      ItemsCase{"BlankLinesKept", Field::Discoveries, "Saves time.\n\nSaves money\nSaves worry",
                                "Saves time\r\n\r\nSaves money\r\nSaves worry"},
                      ItemsCase{"AuthorsKeepCapitalsAndInitials", Field::TestimonialAuthors, "Ali R.\nbeth\nChris", ""},
                      ItemsCase{"BonusItemsOneAndTwoUntouched", Field::Bonuses, "First.\nSecond.\nThird\nfourth",
                                "First.\r\nSecond.\r\nThird\r\nFourth"}),
    [](const auto& info) { return std::string(info.param.name); });

// The items agree with each other, so the places decide: after two of the three placeholders the
// line continues, which makes the stops wrong in most places. Lines that present the list with a
// range count as places too.
TEST_F(AnswerFitCheckTest, ItemsEndingInStopsWhereTheirLinesGoOn)
{
    write(kText1, "* <discovery #>: yours to keep\r\n* <discovery #..2> -- and more\r\n* <discovery #>\r\n");
    record.setText(Field::Discoveries, "Saves time.\nSaves money.");
    std::vector<Finding> found = fits();
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(found[0].fit, AnswerFitProblem::ItemStops);
    EXPECT_EQ(found[0].fixedAnswer, "Saves time\r\nSaves money");
    EXPECT_EQ(found[0].places, 3U);
    EXPECT_EQ(found[0].placesAgainst, 2U);
    EXPECT_EQ(severity(found[0]), Severity::Advice);

    // A mix is told as such, once.
    record.setText(Field::Discoveries, "Saves time.\nSaves money");
    // The lines still go on after the items, but once these differ only the mix is reported, so
    // the user gets one finding for the list instead of two.
    found = fits();
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(found[0].fit, AnswerFitProblem::MixedItems);
}

// The same items with the majority reversed: one line of three goes on after the item, which is
// not enough to ask for a change.
TEST_F(AnswerFitCheckTest, ItemsEndingInStopsWhereTheirLinesEndAreFine)
{
    write(kText1, "* <discovery #>\r\n* <discovery #>: yours to keep\r\n* <discovery #..3>\r\n");
    record.setText(Field::Discoveries, "Saves time.\nSaves money.");
    EXPECT_TRUE(fits().empty());
}

struct BonusCase
{
    const char* name;
    std::string_view stated;
    // The others list is numbered from 1 as a whole, but its first two items belong to bonus 1 and
    // bonus 2 and are not counted here. The rows fill them with "x" and "y".
    std::string_view bonus1, bonus2, others;
    std::string_view fixed; // empty: no finding
};

class BonusCountTest : public AnswerFitCheckTest, public ::testing::WithParamInterface<BonusCase>
{
};

// The expected number is bonus 1 and bonus 2, each counted if answered, plus the non-blank items
// of the list from the third on.
TEST_P(BonusCountTest, StatedNumberAgreesWithTheBonusesGiven)
{
    const BonusCase& c = GetParam();
    write(kText1, "Bonuses in all: <number of bonuses>.\r\n* <bonus 1>\r\n* <bonus 2>\r\n* <bonus #>\r\n");
    record.setText(Field::number_of_bonuses, c.stated);
    record.setText(Field::bonus_1, c.bonus1);
    record.setText(Field::bonus_2, c.bonus2);
    record.setText(Field::Bonuses, c.others);
    std::vector<Finding> found;
    // Narrows the findings to the count, so that a remark on how the bonus items are written
    // cannot disturb the size expected below.
    for (const Finding& finding : fits()) {
        if (finding.fit == AnswerFitProblem::BonusCount)
            found.push_back(finding);
    }
    if (c.fixed.empty()) {
        EXPECT_TRUE(found.empty());
        return;
    }
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(found[0].fixedAnswer, c.fixed);
    // A letter that states the wrong number misstates an answer: not advice to skip.
    EXPECT_EQ(severity(found[0]), Severity::MissingAnswer);
}

// In FiveWordSixGiven the items c to f make four, and with bonus 1 and 2 six, written as a word
// because "five" was one. "x\ny\nc\n\n " adds only c, so "3" is right. OnlyBonusOne changes the
// noun along with the number, and "several" states no number to compare.
INSTANTIATE_TEST_SUITE_P(Bonuses, BonusCountTest,
                         ::testing::Values(BonusCase{"FiveWordSixGiven", "five", "a", "b", "x\ny\nc\nd\ne\nf", "six"},
                                           BonusCase{"FigureAgrees", "4", "a", "b", "x\ny\nc\nd", ""},
                                           BonusCase{"WordAgreesWithoutOthers", "Two", "a", "b", "", ""},
                                           BonusCase{"BlankItemsNotCounted", "3", "a", "b", "x\ny\nc\n\n ", ""},
                                           BonusCase{"OnlyBonusOne", "2 bonuses", "a", "", "", "1 bonus"},
                                           BonusCase{"NotANumber", "several", "a", "b", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// Uses check() and not fits(), since the finding that must not appear is the one for an unanswered
// question. The bonus list stands beside two answered bonuses in the same frame, so leaving it
// empty still leaves a list to read.
TEST_F(AnswerFitCheckTest, EmptyOtherBonusesBesideBonusOneAndTwoIsNoFinding)
{
    write(kText1, "Yours:\r\n\r\n* <bonus 1>: <bonus 1 description>\r\n* <bonus 2>: <bonus 2 description>\r\n"
                  "* <bonus #>: <bonus # description>\r\n");
    write(kHtml1,
          "<ul>\r\n<li>&lt;bonus 1&gt;</li>\r\n<li>&lt;bonus 2&gt;</li>\r\n<li>&lt;bonus #&gt;</li>\r\n</ul>\r\n");
    record.setText(Field::bonus_1, "a checklist");
    record.setText(Field::bonus_2, "a call");
    record.setText(Field::bonus_1_description, "one page");
    record.setText(Field::bonus_2_description, "ten minutes");
    EXPECT_TRUE(check().empty());
}

// The counterpart of the bonus case: nothing else stands in the list's frame, so an empty list
// would leave "You will find:" with nothing after it. The text and the HTML letter share a single
// finding that names both.
TEST_F(AnswerFitCheckTest, EmptyListAloneInItsFrameIsAMissingAnswer)
{
    write(kText1, "You will find:\r\n\r\n* <discovery #>\r\n\r\nAnd more.\r\n");
    write(kHtml1, "<p>You will find:</p>\r\n<ul>\r\n<li>&lt;discovery #&gt;</li>\r\n</ul>\r\n");
    const std::vector<Finding> findings = check();
    ASSERT_EQ(findings.size(), 1U);
    EXPECT_EQ(findings[0].kind, FindingKind::Unanswered);
    EXPECT_EQ(findings[0].field, Field::Discoveries);
    EXPECT_EQ(findings[0].letters.size(), 2U);
    EXPECT_EQ(severity(findings[0]), Severity::MissingAnswer);
}

// Severity follows from the kind alone for these, so findings built by hand with little more than
// a kind are enough. Only what prevents the run from working stops it; gaps in a letter's text
// rank below that.
TEST_F(AnswerFitCheckTest, SeverityOfTheOtherFindings)
{
    EXPECT_EQ(severity(Finding{FindingKind::NothingChosen}), Severity::StopsTheRun);
    EXPECT_EQ(severity(Finding{FindingKind::TemplateUnreadable}), Severity::StopsTheRun);
    EXPECT_EQ(severity(Finding{FindingKind::Unanswered, Field::Topic}), Severity::MissingAnswer);
    EXPECT_EQ(severity(Finding{FindingKind::UnsafeAddress, Field::Location}), Severity::MissingAnswer);
    EXPECT_EQ(severity(Finding{FindingKind::KeptPlaceholder}), Severity::MissingAnswer);
    EXPECT_FALSE(hasFix(Finding{FindingKind::Unanswered, Field::Topic}));
}

} // namespace
} // namespace quillomat::test
