#include "Messages.h"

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

} // namespace quillomat
