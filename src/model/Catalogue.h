#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace quillomat {

// Every field of a project, in record order. This order is the order of the
// project file and the tab order of the fields on each page.
enum class Field : int {
    CheckBox1,
    CheckBox2,
    CheckBox3,
    OutputDirectory,
    Topic,
    Experts,
    Product,
    Site,
    Location,
    practitioners,
    not_one,
    not_two,
    not_three,
    benefit_one,
    benefit_two,
    benefit_three,
    badadvice,
    typicalact,
    badlogic,
    activity_2,
    activity_3,
    success,
    firstlesson,
    successful_luck_1,
    successful_luck_2,
    methods,
    five_amazing_secrets,
    five_more_amazing_secrets,
    webpage,
    bonus_1,
    bonus_2,
    Bonuses,
    BonusesDescriptions,
    bonus_1_description,
    bonus_2_description,
    what_I_was_doing,
    tool,
    testimony_letter_name,
    testimony_letter_location,
    guarantee,
    guarantee_2,
    lesson_2,
    first_part_lesson_2,
    first_part_letter_2_explanation,
    what_average_practitioners_do_wrong,
    whats_wrong,
    why_is_it_wrong,
    what_happens,
    question_how_to_fix,
    fundamental_principle,
    lesson_2_practice,
    timeframe,
    number_of_bonuses,
    badlogic_parts,
    goodlogic,
    Consequences,
    Corrections,
    Facts,
    Discoveries,
    Testimonials,
    TestimonialAuthors,
    Question1,
    Question2,
    Question3,
};

inline constexpr std::size_t kFieldCount = 64;
inline constexpr std::size_t kPageCount = 11;

enum class FieldKind {
    Flag,   // one of the three template-kind choices
    Folder, // the output folder: one line of free text
    Line,   // a one-line answer
    List,   // a multi-line answer, one item per line
};

struct FieldInfo {
    Field field;
    std::string_view name;     // the field's name, as used in code and messages
    FieldKind kind;
    int page;                  // index of the wizard page that shows it
    std::string_view question; // label above the field (for a flag: its caption)
    std::string_view hint;     // small text beside the question, or empty
    std::string_view key;      // key in the project file
};

// The catalogue in record order; catalogue()[i].field == Field(i).
const std::array<FieldInfo, kFieldCount>& catalogue();

const FieldInfo& fieldInfo(Field field);

// The field stored under `key`, matched without regard to ASCII letter case as the
// project file matches keys.
std::optional<Field> fieldByKey(std::string_view key);

// Tab captions of the wizard pages, by page index.
const std::array<std::string_view, kPageCount>& pageCaptions();

// The question that stands above Question1 to Question3 on the "Benefits" page.
inline constexpr std::string_view kSharedQuestion =
    "What are the questions that are frequently asked by participants in order to help them improve their skills?";

inline constexpr int indexOf(Field field) { return static_cast<int>(field); }

} // namespace quillomat
