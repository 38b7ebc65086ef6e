#pragma once

#include "model/Catalogue.h"
#include "model/CodePage.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace quillomat {

// Everything the user enters in the wizard: the template-kind choice, the output
// folder and the sixty answers. Text is held as 8-bit bytes in the system's code
// page and never converted.
class ProjectRecord {
public:
    // The longest item a list answer gives; a longer line is cut here (the text keeps it whole).
    static constexpr std::size_t kMaxItemLength = 4096;

    ProjectRecord();

    // Choice CheckBox1, everything else empty.
    void reset();

    // The three template-kind flags behave as radio buttons: setting one clears
    // the other two, clearing one leaves the others as they are (so none may be set).
    bool flag(Field field) const;
    void setFlag(Field field, bool on);

    // Text of the output folder, a one-line or a list answer.
    const std::string& text(Field field) const;

    // One-line answers and the output folder never hold a line break: each CR LF,
    // lone CR or lone LF becomes one blank. A list answer has every lone CR and
    // lone LF turned into CR LF, so its lines are always separated by CR LF.
    void setText(Field field, std::string_view value);

    // The items of a list answer: its lines, without an empty last line, each cut to
    // kMaxItemLength bytes. The views point into the record and live until it changes.
    std::vector<std::string_view> items(Field field) const;
    // The same, each item cut where the code page says a character ends, so that a cut never
    // falls inside a multi-byte character.
    std::vector<std::string_view> items(Field field, const CodePage& codePage) const;
    std::size_t itemCount(Field field) const;

    bool operator==(const ProjectRecord&) const = default;

private:
    std::array<bool, 3> m_flags{};
    std::array<std::string, kFieldCount> m_texts;
};

// Brings every lone CR and lone LF to CR LF.
std::string normaliseLineBreaks(std::string_view text);

// Replaces each CR LF, lone CR and lone LF by one blank.
std::string joinToOneLine(std::string_view text);

} // namespace quillomat
