/*
 * Checks the table of fields that the rest of the program looks questions, keys and placeholders
 * up in. Some tests walk through the whole catalogue for rules that every row has to keep, such as
 * unique keys; others look at chosen rows. Rows are reached by field value, by key and by
 * position, and the tests check that these ways agree. The order of the fields matters as well,
 * because the offer's questions are expected at the very end.
 */
#include "model/Catalogue.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

using namespace quillomat;

// The welcome page holds the three template-kind flags and the folder, the finish page
// nothing; every answer sits on a page between them.
TEST(Catalogue, KeepsTheChoicesOnTheFirstPageAndTheAnswersBetweenFirstAndLast)
{
    for (const FieldInfo& info : catalogue()) {
        const bool choice = info.kind == FieldKind::Flag || info.kind == FieldKind::Folder;
        // Comparing the two truth values checks both directions: a choice on a later page fails,
        // and so does an ordinary answer on page 0.
        EXPECT_EQ(info.page == 0, choice) << info.name;
        // Pages count from 0, so kPageCount - 1 is the last one and has to stay without fields.
        EXPECT_LT(info.page, static_cast<int>(kPageCount) - 1) << info.name;
        // Looking a row up by its own field has to lead back to that row. This fails if the enum
        // and the table get out of step.
        EXPECT_EQ(fieldInfo(info.field).name, info.name);
    }
    EXPECT_EQ(fieldInfo(Field::CheckBox1).kind, FieldKind::Flag);
    EXPECT_EQ(fieldInfo(Field::CheckBox3).kind, FieldKind::Flag);
    EXPECT_EQ(fieldInfo(Field::OutputDirectory).kind, FieldKind::Folder);
}

// A row's placeholders: "|" between spellings, kept in the row's order.
TEST(Catalogue, SplitsARowsPlaceholderSpellings)
{
    EXPECT_EQ(placeholderCount(fieldInfo(Field::OutputDirectory)), 0u);
    EXPECT_EQ(placeholderCount(fieldInfo(Field::Topic)), 1u);
    EXPECT_EQ(placeholderSpelling(fieldInfo(Field::Topic), 0), "<activity>");
    // Two spellings of one row, "<activity2>" and "<activity 2>", stand for the same answer and
    // are numbered from 0.
    EXPECT_EQ(placeholderCount(fieldInfo(Field::activity_2)), 2u);
    EXPECT_EQ(placeholderSpelling(fieldInfo(Field::activity_2), 0), "<activity2>");
    EXPECT_EQ(placeholderSpelling(fieldInfo(Field::activity_2), 1), "<activity 2>");
    EXPECT_EQ(placeholderSpelling(fieldInfo(Field::Consequences), 0), "<badlogic part # consequence>");
}

TEST(Catalogue, KeysEqualFieldNamesExceptTheFourStoredDifferently)
{
    std::set<std::string> differing;
    std::set<std::string> keys;
    for (const FieldInfo& info : catalogue()) {
        // Flags are left out because their keys differ from their names as a rule, such as "cb3"
        // for CheckBox3.
        if (info.key != info.name && info.kind != FieldKind::Flag)
            differing.insert(std::string(info.key));
        // The second member of insert's result is false when the key was already present.
        EXPECT_TRUE(keys.insert(std::string(info.key)).second) << "duplicate key " << info.key;
        EXPECT_FALSE(info.question.empty()) << info.name;
    }
    // The set holds the keys, not the field names: "BonusDescriptions" belongs to the field
    // BonusesDescriptions. A new field whose key differs from its name has to be added here.
    EXPECT_EQ(differing, (std::set<std::string>{"activity 2", "activity 3", "BonusDescriptions",
                                                "first_part_lesson_2_explanation"}));
}

TEST(Catalogue, FindsFieldsByKeyWithoutRegardToCase)
{
    struct Case
    {
        const char* key;
        std::optional<Field> field;
    };
    // Only case is ignored. A field's name is not accepted in place of its key, so "activity_2"
    // finds nothing while "ACTIVITY 2" does, and the space at the end of "Topic " is not trimmed.
    const Case cases[] = {
        {"Topic", Field::Topic},
        {"TOPIC", Field::Topic},
        {"bonusdescriptions", Field::BonusesDescriptions},
        {"ACTIVITY 2", Field::activity_2},
        {"cb3", Field::CheckBox3},
        {"activity_2", std::nullopt},
        {"BonusesDescriptions", std::nullopt},
        {"Topic ", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fieldByKey(c.key), c.field) << c.key;
}

TEST(Catalogue, NamesElevenPages)
{
    EXPECT_EQ(pageCaptions().front(), "Welcome");
    EXPECT_EQ(pageCaptions()[4], "Methods");
    EXPECT_EQ(pageCaptions().back(), "Finish");
    EXPECT_EQ(fieldInfo(Field::Bonuses).hint, "(one per line)");
    EXPECT_EQ(fieldInfo(Field::Question2).question, "Question 2:");
}

// The offer: five one-line questions after Question3, on the page before Finish, each with its
// key and placeholder.
TEST(Catalogue, AsksAboutTheOfferOnItsOwnPageBeforeFinish)
{
    struct Row
    {
        Field field;
        const char* key;
        const char* placeholder;
    };
    const Row rows[] = {{Field::price, "price", "<price>"},
                        {Field::regular_price, "regular_price", "<regular price>"},
                        {Field::delivery, "delivery", "<delivery>"},
                        {Field::offer_ends, "offer_ends", "<offer ends>"},
                        {Field::contact, "contact", "<contact>"}};
    // The last page has the index kPageCount - 1, so this is the one before it.
    const int offerPage = static_cast<int>(kPageCount) - 2;
    EXPECT_EQ(pageCaptions()[static_cast<std::size_t>(offerPage)], "Offer");
    EXPECT_EQ(pageCaptions().back(), "Finish");
    // The expected position starts right after Question3 and moves up by one per row, so the five
    // fields have to follow each other without a gap, in the order of the table.
    int next = indexOf(Field::Question3) + 1;
    for (const Row& row : rows) {
        const FieldInfo& info = fieldInfo(row.field);
        EXPECT_EQ(indexOf(row.field), next++) << row.key;
        EXPECT_EQ(info.key, row.key);
        EXPECT_EQ(info.kind, FieldKind::Line) << row.key;
        EXPECT_EQ(info.page, offerPage) << row.key;
        EXPECT_EQ(info.placeholders, row.placeholder);
        EXPECT_EQ(fieldByKey(row.key), row.field);
    }
    // After the last row the position equals the number of fields, which means that nothing comes
    // after contact. A field added behind it would break this check.
    EXPECT_EQ(next, static_cast<int>(kFieldCount));
}
