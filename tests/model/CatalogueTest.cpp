#include "Catalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace quillomat;

TEST(Catalogue, HoldsEveryFieldInRecordOrderWithItsKindAndPage)
{
    const auto& fields = catalogue();
    int flags = 0, lines = 0, lists = 0, folders = 0;
    int previousPage = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(static_cast<std::size_t>(fields[i].field), i) << fields[i].name;
        EXPECT_GE(fields[i].page, previousPage) << fields[i].name << " goes back a page";
        previousPage = fields[i].page;
        switch (fields[i].kind) {
        case FieldKind::Flag: ++flags; break;
        case FieldKind::Folder: ++folders; break;
        case FieldKind::Line: ++lines; break;
        case FieldKind::List: ++lists; break;
        }
    }
    EXPECT_EQ(flags, 3);
    EXPECT_EQ(folders, 1);
    EXPECT_EQ(lines, 51);
    EXPECT_EQ(lists, 9);
    EXPECT_EQ(fields.front().key, "CB1");
    EXPECT_EQ(fields.back().key, "Question3");
    EXPECT_EQ(fields.back().page, 9);
}

TEST(Catalogue, KeysEqualFieldNamesExceptTheFourStoredDifferently)
{
    std::set<std::string> differing;
    std::set<std::string> keys;
    for (const FieldInfo& info : catalogue()) {
        if (info.key != info.name && info.kind != FieldKind::Flag)
            differing.insert(std::string(info.key));
        EXPECT_TRUE(keys.insert(std::string(info.key)).second) << "duplicate key " << info.key;
        EXPECT_FALSE(info.question.empty()) << info.name;
    }
    EXPECT_EQ(differing, (std::set<std::string>{"activity 2", "activity 3", "BonusDescriptions",
                                                "first_part_lesson_2_explanation"}));
}

TEST(Catalogue, FindsFieldsByKeyWithoutRegardToCase)
{
    struct Case {
        const char* key;
        std::optional<Field> field;
    };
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
