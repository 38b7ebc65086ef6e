/*
 * Finds the first reason why an answer would not survive being stored in a project file. Flags
 * pass at once, other kinds have their bytes checked, and only lists go on to the tilde rules.
 */
#include "AnswerRules.h"

namespace quillomat {

namespace {

constexpr char kEndOfFileMark = 0x1A;

std::optional<AnswerProblem> byteProblem(std::string_view text)
{
    for (const char c : text) {
        // Tested before isBinaryByte(), which is also true for NUL and would report it as
        // ControlCharacter.
        if (c == '\0')
            return AnswerProblem::NulByte;
        if (c == kEndOfFileMark)
            return AnswerProblem::EndOfFileMark;
        if (isBinaryByte(c))
            return AnswerProblem::ControlCharacter;
    }
    return std::nullopt;
}

} // namespace

std::optional<AnswerProblem> answerProblem(Field field, std::string_view text)
{
    const FieldKind kind = fieldInfo(field).kind;
    if (kind == FieldKind::Flag)
        return std::nullopt;
    if (auto problem = byteProblem(text))
        return problem;
    if (kind != FieldKind::List)
        return std::nullopt;
    if (text.find("~~") != std::string_view::npos)
        return AnswerProblem::LineBreakCodeInList;
    // Any line break (CR LF, lone CR, lone LF) is stored as "~~" once the list is normalised.
    for (std::size_t i = 1; i < text.size(); ++i) {
        // In "a~", CR LF, "b" the CR at index 2 follows the tilde and is refused; a "~" ending the
        // whole text passes.
        if ((text[i] == '\r' || text[i] == '\n') && text[i - 1] == '~')
            return AnswerProblem::ListLineEndsInTilde;
    }
    return std::nullopt;
}

} // namespace quillomat
