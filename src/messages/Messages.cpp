#include "Messages.h"

#include "Catalogue.h"

namespace quillomat {

std::string answerProblemText(AnswerProblem problem)
{
    switch (problem) {
    case AnswerProblem::LineBreakCodeInList:
        return "cannot hold \"~~\", which a project file reads as a line break";
    case AnswerProblem::ListLineEndsInTilde:
        return "cannot hold a line that ends in \"~\", which a project file would read back as a different line break";
    case AnswerProblem::EndOfFileMark:
        return "cannot hold character 26, which ends a line in a project file";
    case AnswerProblem::NulByte:
        return "cannot hold a NUL byte, which ends the text for programs that read project files";
    case AnswerProblem::ControlCharacter:
        return "cannot hold control characters other than tab, form feed and escape, which make a project file "
               "read as binary";
    }
    return "cannot be stored in a project file";
}

std::string refusedAnswerText(Field field, AnswerProblem problem)
{
    const FieldInfo& info = fieldInfo(field);
    std::string_view question = info.question;
    // "Choose where to place your files:" reads better without its colon inside quotes.
    while (!question.empty() && (question.back() == ':' || question.back() == ' '))
        question.remove_suffix(1);
    return "The answer to \"" + std::string(question) + "\" on the page \"" +
           std::string(pageCaptions()[static_cast<std::size_t>(info.page)]) + "\" " + answerProblemText(problem) +
           ". The change was undone.";
}

} // namespace quillomat
