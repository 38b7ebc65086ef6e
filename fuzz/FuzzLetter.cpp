// Feeds a template and answers to the making of one letter and checks, for every input:
//  - choosing the wording, writing out the list lines and filling never crash;
//  - the one-pass filler gives byte for byte what the steps run one after the other give,
//    refusals included;
//  - wrapping a text letter's line only adds line breaks: taken out again, they leave the
//    line as it was.
//
// The input: one byte of choices (bit 0: HTML or text; bits 1-2: the code page), then the
// template up to the first NUL, then answers separated by NULs, each a byte that picks the
// question followed by the answer.

#include "StepByStep.h"
#include "generation/GenerationRun.h"
#include "generation/ListLines.h"
#include "generation/Substitution.h"
#include "generation/Wrap.h"
#include "model/Catalogue.h"
#include "model/CodePage.h"
#include "model/ProjectRecord.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace quillomat;

namespace {

// Small, so that answers that name placeholders again and again reach it soon and every
// input stays fast; the filler's refusal at the limit is then compared too.
constexpr std::size_t kLimit = 64 * 1024;

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

const std::vector<Field>& answerFields()
{
    static const std::vector<Field> fields = [] {
        std::vector<Field> all;
        for (const FieldInfo& info : catalogue()) {
            if (info.kind == FieldKind::Line || info.kind == FieldKind::List)
                all.push_back(info.field);
        }
        return all;
    }();
    return fields;
}

const CodePage& codePageFor(unsigned choice)
{
    static const CodePage pages[] = {CodePage::singleByteAscii(), CodePage::utf8(), CodePage::windows1252()};
    return pages[choice % 3];
}

std::string_view nextPiece(std::string_view& rest)
{
    const std::size_t end = rest.find('\0');
    const std::string_view piece = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return piece;
}

void checkWrapping(std::string_view filled, const CodePage& codePage)
{
    std::size_t from = 0;
    while (from <= filled.size()) {
        std::size_t end = filled.find_first_of("\r\n", from);
        if (end == std::string_view::npos)
            end = filled.size();
        const std::string_view line = filled.substr(from, end - from);
        if (line.find('\0') == std::string_view::npos) {
            std::string unwrapped = wrapLine(line, codePage);
            for (std::size_t at = unwrapped.find(kWrapBreak); at != std::string::npos;
                 at = unwrapped.find(kWrapBreak, at))
                unwrapped.erase(at, kWrapBreak.size());
            check(unwrapped == line, "wrapping removes nothing");
        }
        from = end + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const unsigned choices = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const TemplateKind kind = (choices & 1) ? TemplateKind::Html : TemplateKind::Text;
    const PlaceholderForm form = kind == TemplateKind::Html ? PlaceholderForm::Html : PlaceholderForm::Text;
    const CodePage& codePage = codePageFor(choices >> 1);

    const std::string_view templateBytes = nextPiece(rest);
    ProjectRecord record;
    while (!rest.empty()) {
        const std::string_view piece = nextPiece(rest);
        if (piece.empty())
            continue;
        const std::vector<Field>& fields = answerFields();
        record.setText(fields[static_cast<unsigned char>(piece.front()) % fields.size()], piece.substr(1));
    }

    const std::string chosen = chosenTemplate(templateBytes, kind, record, codePage);
    const std::optional<std::string> expanded = expandListLines(chosen, form, record, codePage);
    if (!expanded)
        return 0;
    const std::optional<std::string> filled = SubstitutionPlan(form, record, codePage).fill(*expanded, kLimit);
    check(filled == test::stepByStep(*expanded, form, record, codePage, kLimit),
          "one-pass fill equals the steps one by one");
    if (filled && kind == TemplateKind::Text)
        checkWrapping(*filled, codePage);
    return 0;
}
