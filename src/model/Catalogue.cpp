#include "Catalogue.h"

#include "Ascii.h"

namespace quillomat {

const std::array<FieldInfo, kFieldCount>& catalogue()
{
    // Four keys differ from their field names ("activity 2", "activity 3",
    // "BonusDescriptions", "first_part_lesson_2_explanation"): stored project files use them.
    static constexpr std::array<FieldInfo, kFieldCount> fields{{
        {Field::CheckBox1, "CheckBox1", FieldKind::Flag, 0,
         "All the templates (HTML and TEXT)", "", "CB1"},
        {Field::CheckBox2, "CheckBox2", FieldKind::Flag, 0,
         "Only the HTML templates", "", "CB2"},
        {Field::CheckBox3, "CheckBox3", FieldKind::Flag, 0,
         "Only the TEXT templates", "", "CB3"},
        {Field::OutputDirectory, "OutputDirectory", FieldKind::Folder, 0,
         "Choose where to place your files:", "", "OutputDirectory"},
        {Field::Topic, "Topic", FieldKind::Line, 1,
         "What is your topic, field?", "", "Topic"},
        {Field::Experts, "Experts", FieldKind::Line, 1,
         "What are the experts in your field called?", "", "Experts"},
        {Field::Product, "Product", FieldKind::Line, 1,
         "What is the name of your product?", "", "Product"},
        {Field::Site, "Site", FieldKind::Line, 1,
         "What name do you use or call yourself on your site?", "", "Site"},
        {Field::Location, "Location", FieldKind::Line, 1,
         "What is the URL for your sales page?", "", "Location"},
        {Field::practitioners, "practitioners", FieldKind::Line, 1,
         "Who are people practicing in your field?", "", "practitioners"},
        {Field::not_one, "not_one", FieldKind::Line, 1,
         "What would be one negative or difficult (aspect) area in (or) about your topic or field?", "", "not_one"},
        {Field::not_two, "not_two", FieldKind::Line, 2,
         "What would be a second negative or difficult (aspect) area in (or) about your topic or field?", "", "not_two"},
        {Field::not_three, "not_three", FieldKind::Line, 2,
         "What would be a final negative or difficult (aspect) area in (or) about your topic or field?", "", "not_three"},
        {Field::benefit_one, "benefit_one", FieldKind::Line, 2,
         "What is one positive aspect or benefit about your topic or field?", "", "benefit_one"},
        {Field::benefit_two, "benefit_two", FieldKind::Line, 2,
         "What is another positive aspect or benefit about your topic or field?", "", "benefit_two"},
        {Field::benefit_three, "benefit_three", FieldKind::Line, 2,
         "What is a final positive aspect or benefit about your topic or field?", "", "benefit_three"},
        {Field::badadvice, "badadvice", FieldKind::Line, 2,
         "What bad advice (misconceptions or notion) do your participants usually follow?", "", "badadvice"},
        {Field::typicalact, "typicalact", FieldKind::Line, 2,
         "What characteristics do your participants have or share in common?", "", "typicalact"},
        {Field::badlogic, "badlogic", FieldKind::Line, 3,
         "What misconceptions (notions) do your participants share in common?", "", "badlogic"},
        {Field::activity_2, "activity_2", FieldKind::Line, 3,
         "What other way can you express or describe your topic or field?", "", "activity 2"},
        {Field::activity_3, "activity_3", FieldKind::Line, 3,
         "Find one final way to express or describe your topic or field.", "", "activity 3"},
        {Field::success, "success", FieldKind::Line, 3,
         "What would be the ultimate goal (greatest accomplishment) for a successful participant?", "", "success"},
        {Field::firstlesson, "firstlesson", FieldKind::Line, 3,
         "What small insight might you be able to teach your readers now?", "", "firstlesson"},
        {Field::successful_luck_1, "successful_luck_1", FieldKind::Line, 3,
         "What is a lucky (gratifying) aspect or benefit that could happen to your participants?", "", "successful_luck_1"},
        {Field::successful_luck_2, "successful_luck_2", FieldKind::Line, 3,
         "What is another lucky (gratifying) aspect or benefit that could happen to your participants?", "", "successful_luck_2"},
        {Field::methods, "methods", FieldKind::Line, 4,
         "What are the methods you are trying to teach?", "", "methods"},
        {Field::five_amazing_secrets, "five_amazing_secrets", FieldKind::Line, 4,
         "What five amazing secrets do you offer?", "", "five_amazing_secrets"},
        {Field::five_more_amazing_secrets, "five_more_amazing_secrets", FieldKind::Line, 4,
         "What are five more amazing secrets you offer?", "", "five_more_amazing_secrets"},
        {Field::webpage, "webpage", FieldKind::Line, 4,
         "What name do you use to call yourself on your webpage?", "", "webpage"},
        {Field::bonus_1, "bonus_1", FieldKind::Line, 4,
         "What special powerful bonus are you offering?", "", "bonus_1"},
        {Field::bonus_2, "bonus_2", FieldKind::Line, 4,
         "What is the second bonus you are offering?", "", "bonus_2"},
        {Field::Bonuses, "Bonuses", FieldKind::List, 4,
         "What other bonuses are you offering?", "(one per line)", "Bonuses"},
        {Field::BonusesDescriptions, "BonusesDescriptions", FieldKind::List, 4,
         "Describe your bonuses. (one per line)", "", "BonusDescriptions"},
        {Field::bonus_1_description, "bonus_1_description", FieldKind::Line, 5,
         "How can you best describe bonus 1?", "", "bonus_1_description"},
        {Field::bonus_2_description, "bonus_2_description", FieldKind::Line, 5,
         "How can you best describe bonus 2?", "", "bonus_2_description"},
        {Field::what_I_was_doing, "what_I_was_doing", FieldKind::Line, 5,
         "What normal activity doesn't work for average practitioners?", "", "what_I_was_doing"},
        {Field::tool, "tool", FieldKind::Line, 5,
         "What is a common tool used by the average participant?", "", "tool"},
        {Field::testimony_letter_name, "testimony_letter_name", FieldKind::Line, 5,
         "Can you make up a name?", "", "testimony_letter_name"},
        {Field::testimony_letter_location, "testimony_letter_location", FieldKind::Line, 5,
         "Can you make up a location?", "", "testimony_letter_location"},
        {Field::guarantee, "guarantee", FieldKind::Line, 5,
         "What is your guarantee?", "", "guarantee"},
        {Field::guarantee_2, "guarantee_2", FieldKind::Line, 6,
         "What is another way of repeating your guarantee?", "", "guarantee_2"},
        {Field::lesson_2, "lesson_2", FieldKind::Line, 6,
         "What is the second small thing that you could teach your readers now?", "", "lesson_2"},
        {Field::first_part_lesson_2, "first_part_lesson_2", FieldKind::Line, 6,
         "What is the first part of lesson 2?", "", "first_part_lesson_2"},
        {Field::first_part_letter_2_explanation, "first_part_letter_2_explanation", FieldKind::Line, 6,
         "Can you explain what the first part of lesson 2 is about?", "", "first_part_lesson_2_explanation"},
        {Field::what_average_practitioners_do_wrong, "what_average_practitioners_do_wrong", FieldKind::Line, 6,
         "What is it that the average participants are doing wrong?", "", "what_average_practitioners_do_wrong"},
        {Field::whats_wrong, "whats_wrong", FieldKind::Line, 6,
         "What is wrong with what the average participants are doing?", "", "whats_wrong"},
        {Field::why_is_it_wrong, "why_is_it_wrong", FieldKind::Line, 6,
         "Why is what average practitioners do wrong?", "", "why_is_it_wrong"},
        {Field::what_happens, "what_happens", FieldKind::Line, 7,
         "What happens when the average participants follow these misconceptions (notion)?", "", "what_happens"},
        {Field::question_how_to_fix, "question_how_to_fix", FieldKind::Line, 7,
         "How can these misconceptions (notion) be corrected?", "", "question_how_to_fix"},
        {Field::fundamental_principle, "fundamental_principle", FieldKind::Line, 7,
         "What needs to be learned?", "", "fundamental_principle"},
        {Field::lesson_2_practice, "lesson_2_practice", FieldKind::Line, 7,
         "How do you put lesson 2 into practice?", "", "lesson_2_practice"},
        {Field::timeframe, "timeframe", FieldKind::Line, 7,
         "What is the timeframe for your guarantee?", "", "timeframe"},
        {Field::number_of_bonuses, "number_of_bonuses", FieldKind::Line, 7,
         "How many bonuses are you offering?", "", "number_of_bonuses"},
        {Field::badlogic_parts, "badlogic_parts", FieldKind::List, 7,
         "How can the misconception(s) be broken down into several parts or areas? (one per line)", "", "badlogic_parts"},
        {Field::goodlogic, "goodlogic", FieldKind::Line, 8,
         "What have you learned to correct these misconceptions (notions)?", "", "goodlogic"},
        {Field::Consequences, "Consequences", FieldKind::List, 8,
         "What are the consequences participants face from performing the misconceptions (notions)? (one consequence per line)", "", "Consequences"},
        {Field::Corrections, "Corrections", FieldKind::List, 8,
         "How can participants adjust their behavior to correct the misconceptions (notions)?", "", "Corrections"},
        {Field::Facts, "Facts", FieldKind::List, 8,
         "What amazing facts about your topic can you provide? (one per line)", "", "Facts"},
        {Field::Discoveries, "Discoveries", FieldKind::List, 9,
         "What are the benefits your readers will uncover in your product? (one benefit per line)", "", "Discoveries"},
        {Field::Testimonials, "Testimonials", FieldKind::List, 9,
         "Please provide testimonial quotes given to you by the participants you have helped? (one testimonial per line)", "", "Testimonials"},
        {Field::TestimonialAuthors, "TestimonialAuthors", FieldKind::List, 9,
         "Who wrote the testimonials? (one name per line)", "", "TestimonialAuthors"},
        {Field::Question1, "Question1", FieldKind::Line, 9,
         "Question 1:", "", "Question1"},
        {Field::Question2, "Question2", FieldKind::Line, 9,
         "Question 2:", "", "Question2"},
        {Field::Question3, "Question3", FieldKind::Line, 9,
         "Question 3:", "", "Question3"},
    }};
    return fields;
}

const FieldInfo& fieldInfo(Field field)
{
    return catalogue()[static_cast<std::size_t>(field)];
}

std::optional<Field> fieldByKey(std::string_view key)
{
    for (const FieldInfo& info : catalogue()) {
        if (asciiEqualIgnoreCase(info.key, key))
            return info.field;
    }
    return std::nullopt;
}

const std::array<std::string_view, kPageCount>& pageCaptions()
{
    static constexpr std::array<std::string_view, kPageCount> captions{
        "Welcome", "General", "Identify Field", "Teachings", "Methods", "Guarantee",
        "Mistakes", "Bonuses", "Lessons Learned", "Benefits", "Finish"};
    return captions;
}

} // namespace quillomat
