#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace quillomat {

// Every question of a project, one row each, in record order: the order of the project file
// and the tab order of the fields on each page. A row is the whole definition of a question:
//
//   Q(field, key, page, kind, question, hint, placeholders)
//
//   field         its name in code and messages (Field::field)
//   key           its key in the project file
//   page          the index of the wizard page that shows it
//   kind          Flag, Folder, Line or List (see FieldKind)
//   question      the label above the field; for a flag, its caption
//   hint          small text beside the question, or empty
//   placeholders  its spellings in the templates, filled in this order, separated by "|";
//                 in a list's spelling "#" stands for the item number ("<bonus # description>")
//
// Four keys differ from their field names ("activity 2", "activity 3", "BonusDescriptions",
// "first_part_lesson_2_explanation"): stored project files use them. "<activity2>" and
// "<activity 2>" both take activity_2, and "<practitioner>s" swallows its "s" so that it reads
// as the plural answer.
// clang-format off
#define QUILLOMAT_QUESTIONS(Q) \
    Q(CheckBox1, "CB1", 0, Flag, "All the templates (HTML and TEXT)", "", "") \
    Q(CheckBox2, "CB2", 0, Flag, "Only the HTML templates", "", "") \
    Q(CheckBox3, "CB3", 0, Flag, "Only the TEXT templates", "", "") \
    Q(OutputDirectory, "OutputDirectory", 0, Folder, "Choose where to place your files:", "", "") \
    Q(Topic, "Topic", 1, Line, "What is your topic, field?", "", "<activity>") \
    Q(Experts, "Experts", 1, Line, "What are the experts in your field called?", "", "<experts>") \
    Q(Product, "Product", 1, Line, "What is the name of your product?", "", "<product>") \
    Q(Site, "Site", 1, Line, "What name do you use or call yourself on your site?", "", "<name>") \
    Q(Location, "Location", 1, Line, "What is the URL for your sales page?", "", "<location>") \
    Q(practitioners, "practitioners", 1, Line, "Who are people practicing in your field?", "", "<practitioners>|<practitioner>s") \
    Q(not_one, "not_one", 1, Line, "What would be one negative or difficult (aspect) area in (or) about your topic or field?", "", "<not one>") \
    Q(not_two, "not_two", 2, Line, "What would be a second negative or difficult (aspect) area in (or) about your topic or field?", "", "<not two>") \
    Q(not_three, "not_three", 2, Line, "What would be a final negative or difficult (aspect) area in (or) about your topic or field?", "", "<not three>") \
    Q(benefit_one, "benefit_one", 2, Line, "What is one positive aspect or benefit about your topic or field?", "", "<benefit one>") \
    Q(benefit_two, "benefit_two", 2, Line, "What is another positive aspect or benefit about your topic or field?", "", "<benefit two>") \
    Q(benefit_three, "benefit_three", 2, Line, "What is a final positive aspect or benefit about your topic or field?", "", "<benefit three>") \
    Q(badadvice, "badadvice", 2, Line, "What bad advice (misconceptions or notion) do your participants usually follow?", "", "<badadvice>") \
    Q(typicalact, "typicalact", 2, Line, "What characteristics do your participants have or share in common?", "", "<typicalact>") \
    Q(badlogic, "badlogic", 3, Line, "What misconceptions (notions) do your participants share in common?", "", "<badlogic>") \
    Q(activity_2, "activity 2", 3, Line, "What other way can you express or describe your topic or field?", "", "<activity2>|<activity 2>") \
    Q(activity_3, "activity 3", 3, Line, "Find one final way to express or describe your topic or field.", "", "<activity3>|<activity 3>") \
    Q(success, "success", 3, Line, "What would be the ultimate goal (greatest accomplishment) for a successful participant?", "", "<success>") \
    Q(firstlesson, "firstlesson", 3, Line, "What small insight might you be able to teach your readers now?", "", "<firstlesson>") \
    Q(successful_luck_1, "successful_luck_1", 3, Line, "What is a lucky (gratifying) aspect or benefit that could happen to your participants?", "", "<successful luck 1>") \
    Q(successful_luck_2, "successful_luck_2", 3, Line, "What is another lucky (gratifying) aspect or benefit that could happen to your participants?", "", "<successful luck 2>") \
    Q(methods, "methods", 4, Line, "What are the methods you are trying to teach?", "", "<methods>") \
    Q(five_amazing_secrets, "five_amazing_secrets", 4, Line, "What five amazing secrets do you offer?", "", "<five amazing secrets>") \
    Q(five_more_amazing_secrets, "five_more_amazing_secrets", 4, Line, "What are five more amazing secrets you offer?", "", "<five more amazing secrets>") \
    Q(webpage, "webpage", 4, Line, "What name do you use to call yourself on your webpage?", "", "<webpage>") \
    Q(bonus_1, "bonus_1", 4, Line, "What special powerful bonus are you offering?", "", "<bonus 1>") \
    Q(bonus_2, "bonus_2", 4, Line, "What is the second bonus you are offering?", "", "<bonus 2>") \
    Q(Bonuses, "Bonuses", 4, List, "What other bonuses are you offering?", "(one per line)", "<bonus #>") \
    Q(BonusesDescriptions, "BonusDescriptions", 4, List, "Describe your bonuses. (one per line)", "", "<bonus # description>") \
    Q(bonus_1_description, "bonus_1_description", 5, Line, "How can you best describe bonus 1?", "", "<bonus 1 description>") \
    Q(bonus_2_description, "bonus_2_description", 5, Line, "How can you best describe bonus 2?", "", "<bonus 2 description>") \
    Q(what_I_was_doing, "what_I_was_doing", 5, Line, "What normal activity doesn't work for average practitioners?", "", "<what I was doing>") \
    Q(tool, "tool", 5, Line, "What is a common tool used by the average participant?", "", "<tool>") \
    Q(testimony_letter_name, "testimony_letter_name", 5, Line, "Can you make up a name?", "", "<testimony letter name>") \
    Q(testimony_letter_location, "testimony_letter_location", 5, Line, "Can you make up a location?", "", "<testimony letter location>") \
    Q(guarantee, "guarantee", 5, Line, "What is your guarantee?", "", "<guarantee>") \
    Q(guarantee_2, "guarantee_2", 6, Line, "What is another way of repeating your guarantee?", "", "<guarantee 2>") \
    Q(lesson_2, "lesson_2", 6, Line, "What is the second small thing that you could teach your readers now?", "", "<lesson 2>") \
    Q(first_part_lesson_2, "first_part_lesson_2", 6, Line, "What is the first part of lesson 2?", "", "<first part lesson 2>") \
    Q(first_part_letter_2_explanation, "first_part_lesson_2_explanation", 6, Line, "Can you explain what the first part of lesson 2 is about?", "", "<first part lesson 2 explanation>") \
    Q(what_average_practitioners_do_wrong, "what_average_practitioners_do_wrong", 6, Line, "What is it that the average participants are doing wrong?", "", "<what average practitioners do wrong>") \
    Q(whats_wrong, "whats_wrong", 6, Line, "What is wrong with what the average participants are doing?", "", "<what's wrong>") \
    Q(why_is_it_wrong, "why_is_it_wrong", 6, Line, "Why is what average practitioners do wrong?", "", "<why is it wrong>") \
    Q(what_happens, "what_happens", 7, Line, "What happens when the average participants follow these misconceptions (notion)?", "", "<what happens>") \
    Q(question_how_to_fix, "question_how_to_fix", 7, Line, "How can these misconceptions (notion) be corrected?", "", "<question how to fix>") \
    Q(fundamental_principle, "fundamental_principle", 7, Line, "What needs to be learned?", "", "<fundamental principle>") \
    Q(lesson_2_practice, "lesson_2_practice", 7, Line, "How do you put lesson 2 into practice?", "", "<lesson 2 practice>") \
    Q(timeframe, "timeframe", 7, Line, "What is the timeframe for your guarantee?", "", "<timeframe>") \
    Q(number_of_bonuses, "number_of_bonuses", 7, Line, "How many bonuses are you offering?", "", "<number of bonuses>") \
    Q(badlogic_parts, "badlogic_parts", 7, List, "How can the misconception(s) be broken down into several parts or areas? (one per line)", "", "<badlogic part #>") \
    Q(goodlogic, "goodlogic", 8, Line, "What have you learned to correct these misconceptions (notions)?", "", "<goodlogic>") \
    Q(Consequences, "Consequences", 8, List, "What are the consequences participants face from performing the misconceptions (notions)? (one consequence per line)", "", "<badlogic part # consequence>") \
    Q(Corrections, "Corrections", 8, List, "How can participants adjust their behavior to correct the misconceptions (notions)?", "", "<correction #>") \
    Q(Facts, "Facts", 8, List, "What amazing facts about your topic can you provide? (one per line)", "", "<fact #>") \
    Q(Discoveries, "Discoveries", 9, List, "What are the benefits your readers will uncover in your product? (one benefit per line)", "", "<discovery #>") \
    Q(Testimonials, "Testimonials", 9, List, "Please provide testimonial quotes given to you by the participants you have helped? (one testimonial per line)", "", "<testimonial quote #>") \
    Q(TestimonialAuthors, "TestimonialAuthors", 9, List, "Who wrote the testimonials? (one name per line)", "", "<testimonial name #>") \
    Q(Question1, "Question1", 9, Line, "Question 1:", "", "<question 1>") \
    Q(Question2, "Question2", 9, Line, "Question 2:", "", "<question 2>") \
    Q(Question3, "Question3", 9, Line, "Question 3:", "", "<question 3>") \
    Q(price, "price", 10, Line, "What is the price of your offer?", "e.g. $49", "<price>") \
    Q(regular_price, "regular_price", 10, Line, "What is its regular price or value?", "e.g. $120", "<regular price>") \
    Q(delivery, "delivery", 10, Line, "What does the buyer receive, and how?", "e.g. 24 video lessons online, yours to keep", "<delivery>") \
    Q(offer_ends, "offer_ends", 10, Line, "When does the offer end?", "e.g. Friday 31 May", "<offer ends>") \
    Q(contact, "contact", 10, Line, "How can buyers reach you?", "e.g. hello@paperkite.example", "<contact>")
// clang-format on

enum class Field : int
{
#define QUILLOMAT_FIELD_ENUMERATOR(field, ...) field,
    QUILLOMAT_QUESTIONS(QUILLOMAT_FIELD_ENUMERATOR)
#undef QUILLOMAT_FIELD_ENUMERATOR
};

#define QUILLOMAT_COUNT_FIELD(...) +1
inline constexpr std::size_t kFieldCount = 0 QUILLOMAT_QUESTIONS(QUILLOMAT_COUNT_FIELD);
#undef QUILLOMAT_COUNT_FIELD

inline constexpr std::size_t kPageCount = 12;

enum class FieldKind
{
    Flag,   // one of the three template-kind choices
    Folder, // the output folder: one line of free text
    Line,   // a one-line answer
    List,   // a multi-line answer, one item per line
};

struct FieldInfo
{
    Field field;
    std::string_view name; // the field's name, as used in code and messages
    FieldKind kind;
    int page;                      // index of the wizard page that shows it
    std::string_view question;     // label above the field (for a flag: its caption)
    std::string_view hint;         // small text beside the question, or empty
    std::string_view key;          // key in the project file
    std::string_view placeholders; // spellings in the templates, "|" between them, "#" for a number
};

// The catalogue in record order; kCatalogue[i].field == Field(i).
inline constexpr std::array<FieldInfo, kFieldCount> kCatalogue{{
#define QUILLOMAT_FIELD_ROW(field, key, page, kind, question, hint, placeholders)                                      \
    {Field::field, #field, FieldKind::kind, page, question, hint, key, placeholders},
    QUILLOMAT_QUESTIONS(QUILLOMAT_FIELD_ROW)
#undef QUILLOMAT_FIELD_ROW
}};

inline const std::array<FieldInfo, kFieldCount>& catalogue()
{
    return kCatalogue;
}

inline constexpr const FieldInfo& fieldInfo(Field field)
{
    return kCatalogue[static_cast<std::size_t>(field)];
}

// The number of spellings in a row's placeholders: each is one substitution step.
constexpr std::size_t placeholderCount(const FieldInfo& info)
{
    if (info.placeholders.empty())
        return 0;
    std::size_t count = 1;
    for (const char c : info.placeholders)
        count += c == '|' ? 1 : 0;
    return count;
}

// Spelling `index` (below placeholderCount(info)) of a row's placeholders.
constexpr std::string_view placeholderSpelling(const FieldInfo& info, std::size_t index)
{
    std::string_view rest = info.placeholders;
    for (; index > 0; --index)
        rest.remove_prefix(rest.find('|') + 1);
    return rest.substr(0, rest.find('|'));
}

// The field stored under `key`, matched without regard to ASCII letter case as the
// project file matches keys.
std::optional<Field> fieldByKey(std::string_view key);

// Tab captions of the wizard pages, by page index.
const std::array<std::string_view, kPageCount>& pageCaptions();

// The question that stands above Question1 to Question3 on the "Benefits" page.
inline constexpr std::string_view kSharedQuestion =
    "What are the questions that are frequently asked by participants in order to help them improve their skills?";

inline constexpr int indexOf(Field field)
{
    return static_cast<int>(field);
}

} // namespace quillomat
