#pragma once

// The line under each question of the wizard: one sentence of the letters with the current
// answer in place, so that the user sees how an answer will read. For each question the
// sentence most letters share is chosen once, when the templates are read; filling it with
// the answers as they stand is cheap enough for every keystroke.

#include "generation/GenerationRun.h"
#include "model/Catalogue.h"
#include "model/CodePage.h"
#include "model/ProjectRecord.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quillomat {

struct TemplateText
{
    std::string bytes; // the template file as read
    TemplateKind kind;
};

class AnswerContexts
{
public:
    // No sentence for any question: every line is empty.
    AnswerContexts() = default;

    // Chooses for every question the sentence of `templates` that holds its placeholder and
    // that most of them share (each template counts once); ties go to the template that comes
    // first, then to the first sentence in it. A sentence that holds a form is kept with it
    // and worded for the answers when it is filled. A list question takes the line its items
    // are written on, its range left out ("* <fact #>"). A sentence with words besides its
    // placeholders wins over one that is placeholders only.
    AnswerContexts(const std::vector<TemplateText>& templates, const CodePage& codePage);

    // The sentence chosen for `field`, in the text form as the templates write it (its forms
    // kept); empty when no template holds the question.
    const std::string& sentence(Field field) const { return choice(field).text; }
    // How many templates hold that sentence.
    std::size_t letters(Field field) const { return choice(field).letters; }

    // The sentence with the answers of `record` in place, forms worded as a run words them for
    // those answers. An unanswered question reads as its short name in brackets ("[product]").
    // A list question shows its line with the first item a letter shows, and "... and N more"
    // when the letters show N more items. Empty when there is no sentence for `field`.
    std::string line(Field field, const ProjectRecord& record, const CodePage& codePage) const;

private:
    struct Choice
    {
        std::string text;
        std::size_t letters = 0;
        bool listLine = false;
        bool hasForm = false;
    };
    const Choice& choice(Field field) const { return m_choices[static_cast<std::size_t>(field)]; }

    std::array<Choice, kFieldCount> m_choices{};
};

// What stands in a line for an unanswered question: its first placeholder's name in brackets,
// without the item number ("[product]", "[bonus description]").
std::string shortName(Field field);

// The templates of `folder` in the order the sentences' ties go by: the text templates, then
// the HTML ones, each by number. A template that cannot be read is left out.
std::vector<TemplateText> readTemplateTexts(const std::filesystem::path& folder);

} // namespace quillomat
