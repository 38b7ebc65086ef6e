/*
 * Checks how a project record stores its flags and texts. Texts go in through setText, which
 * normalises line breaks according to the kind of field, and come back whole through text or split
 * up through items. Flags influence each other, since setting one clears the others. A fresh
 * record is the reference for what reset has to restore.
 */
#include "model/ProjectRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quillomat;

TEST(ProjectRecord, StartsAndResetsToCheckBox1AndEmptyAnswers)
{
    ProjectRecord record;
    // A flag, a one-line answer and a list are changed first, so that reset has something of each
    // sort to undo.
    record.setFlag(Field::CheckBox3, true);
    record.setText(Field::Topic, "golf");
    record.setText(Field::Facts, "a\r\nb");
    record.reset();
    // Equality with a new record shows that reset leaves nothing behind; the checks after it pin
    // what a new record holds.
    EXPECT_EQ(record, ProjectRecord());
    EXPECT_TRUE(record.flag(Field::CheckBox1));
    EXPECT_FALSE(record.flag(Field::CheckBox2));
    EXPECT_FALSE(record.flag(Field::CheckBox3));
    int empty = 0;
    for (const FieldInfo& info : catalogue()) {
        if (info.kind != FieldKind::Flag && record.text(info.field).empty())
            ++empty;
    }
    // The number counts the fields other than flags, so it has to be raised when the catalogue
    // gains an answer.
    EXPECT_EQ(empty, 66);
}

TEST(ProjectRecord, FlagsBehaveAsRadioButtons)
{
    ProjectRecord record;
    // CheckBox1 is set in a new record, so setting another flag also has to clear it.
    record.setFlag(Field::CheckBox2, true);
    EXPECT_FALSE(record.flag(Field::CheckBox1));
    EXPECT_TRUE(record.flag(Field::CheckBox2));
    record.setFlag(Field::CheckBox1, false); // clearing another one changes nothing else
    EXPECT_TRUE(record.flag(Field::CheckBox2));
    // Clearing the flag that is set does not bring back CheckBox1 as the default.
    record.setFlag(Field::CheckBox2, false); // none set is possible
    EXPECT_FALSE(record.flag(Field::CheckBox1) || record.flag(Field::CheckBox2) || record.flag(Field::CheckBox3));
}

// A text as it is set, the same text as it reads back, and the items it is split into.
struct ListCase {
    const char* name;
    std::string set;
    std::string text;
    std::vector<std::string> items;
};

class ListAnswer : public testing::TestWithParam<ListCase> {};

TEST_P(ListAnswer, KeepsItsTextAndGivesItsItems)
{
    const ListCase& c = GetParam();
    ProjectRecord record;
    record.setText(Field::Facts, c.set);
    EXPECT_EQ(record.text(Field::Facts), c.text);
    const auto items = record.items(Field::Facts);
    // The items are copied into a vector so that they can be compared, and printed on failure, as
    // one value.
    EXPECT_EQ(std::vector<std::string>(items.begin(), items.end()), c.items);
    EXPECT_EQ(record.itemCount(Field::Facts), c.items.size());
}

// A line break ends an item rather than separating two, so "a\r\nb\r\n" has two items, a lone
// "\r\n" has one empty item and an empty text has none. Lone LF and CR are stored as CR LF. Only
// CR followed by LF counts as one break: "a\n\rb" holds two and gets an empty item in the middle.
INSTANTIATE_TEST_SUITE_P(
    Items, ListAnswer,
    testing::Values(ListCase{"Empty", "", "", {}}, ListCase{"TwoWithFinalBreak", "a\r\nb\r\n", "a\r\nb\r\n", {"a", "b"}},
                    ListCase{"EmptyInside", "a\r\n\r\nb", "a\r\n\r\nb", {"a", "", "b"}},
                    ListCase{"TwoFinalBreaks", "a\r\n\r\n", "a\r\n\r\n", {"a", ""}},
                    ListCase{"OnlyABreak", "\r\n", "\r\n", {""}},
                    ListCase{"LoneLf", "a\nb", "a\r\nb", {"a", "b"}},
                    ListCase{"LoneCr", "a\rb\r", "a\r\nb\r\n", {"a", "b"}},
                    ListCase{"LfCrIsTwoBreaks", "a\n\rb", "a\r\n\r\nb", {"a", "", "b"}},
                    ListCase{"Utf8", "caf\xC3\xA9\r\n\xE2\x82\xAC", "caf\xC3\xA9\r\n\xE2\x82\xAC",
                             {"caf\xC3\xA9", "\xE2\x82\xAC"}}),
    [](const auto& info) { return info.param.name; });

TEST(ProjectRecord, CutsLongItemsButKeepsTheWholeText)
{
    ProjectRecord record;
    // The line is 4100 bytes long. Its item stops at 4096 and loses "tail", while the text keeps
    // all of it and the next line is still found.
    const std::string line = std::string(4096, 'x') + "tail";
    record.setText(Field::Testimonials, line + "\r\nshort");
    EXPECT_EQ(record.text(Field::Testimonials), line + "\r\nshort");
    const auto items = record.items(Field::Testimonials);
    // The test has to stop here on a wrong count, since the lines below index both items.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0], std::string(4096, 'x'));
    EXPECT_EQ(items[1], "short");
}

TEST(ProjectRecord, OneLineAnswersNeverHoldALineBreak)
{
    struct Case {
        std::string set;
        std::string text;
    };
    // Each break becomes one space, and CR LF counts as one: "a\r\nb" gives "a b", but "a\n\nb"
    // gives two spaces. A text of only a break becomes a single space, not an empty answer.
    const Case cases[] = {{"plain", "plain"}, {"a\r\nb", "a b"}, {"a\nb\rc", "a b c"}, {"a\n\nb", "a  b"}, {"\r\n", " "}};
    ProjectRecord record;
    for (const Case& c : cases) {
        record.setText(Field::Topic, c.set);
        EXPECT_EQ(record.text(Field::Topic), c.text);
        // The folder is not an ordinary line field but follows the same rule. The record is
        // reused, so each call also has to replace the previous text completely.
        record.setText(Field::OutputDirectory, c.set);
        EXPECT_EQ(record.text(Field::OutputDirectory), c.text);
    }
}
