// Placeholder substitution: one replacement step over large texts dense with placeholders
// (it should run near memory speed and grow linearly), a numbered step whose cost must not
// grow with the length of the list when the template names only a few items, and the whole
// substitution of a letter-sized template.

#include "generation/Substitution.h"
#include "model/ProjectRecord.h"

#include <benchmark/benchmark.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace quillomat;

// Prose with a placeholder in every line, about 60 bytes per line, up to `size` bytes.
std::string denseText(std::size_t size, std::string_view placeholder)
{
    const std::string line = "Every golfer knows that " + std::string(placeholder) + " makes the difference.\r\n";
    std::string text;
    text.reserve(size + line.size());
    while (text.size() < size)
        text += line;
    return text;
}

void replaceStep(benchmark::State& state, const CodePage& page)
{
    const std::string text = denseText(static_cast<std::size_t>(state.range(0)) << 20, "<Activity>");
    for (auto _ : state) {
        std::string out = replaceAll(text, "<activity>", "golf", page);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    state.counters["placeholders"] = static_cast<double>(text.size() / 60);
}

// The range is the text size in MB.
void BM_ReplaceStepUtf8(benchmark::State& state)
{
    replaceStep(state, CodePage::utf8());
}
void BM_ReplaceStepWindows1252(benchmark::State& state)
{
    replaceStep(state, CodePage::windows1252());
}
BENCHMARK(BM_ReplaceStepUtf8)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceStepWindows1252)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// Only one placeholder in 10 MB: the step is a plain search.
void BM_ReplaceStepSparse(benchmark::State& state)
{
    std::string text = denseText(static_cast<std::size_t>(state.range(0)) << 20, "practice");
    text += "<activity>";
    const CodePage page = CodePage::utf8();
    for (auto _ : state) {
        std::string out = replaceAll(text, "<activity>", "golf", page);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReplaceStepSparse)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// A 100 KB template naming items 1 to 20 of a list of range(0) items.
void BM_NumberedStep(benchmark::State& state)
{
    const auto itemCount = static_cast<std::size_t>(state.range(0));
    std::string text;
    for (int n = 1; text.size() < 100 * 1024; n = n % 20 + 1)
        text += "Did you know? <fact " + std::to_string(n) + "> And there is more to it.\r\n";
    std::vector<std::string> itemTexts;
    for (std::size_t n = 1; n <= itemCount; ++n)
        itemTexts.push_back("fact number " + std::to_string(n));
    const std::vector<std::string_view> items(itemTexts.begin(), itemTexts.end());
    const CodePage page = CodePage::utf8();
    for (auto _ : state) {
        std::string out = replaceNumbered(text, "<fact ", ">", items, page);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_NumberedStep)->Arg(20)->Arg(10000)->Unit(benchmark::kMicrosecond);

ProjectRecord answeredRecord()
{
    ProjectRecord record;
    for (const FieldInfo& info : catalogue()) {
        if (info.kind == FieldKind::Line) {
            record.setText(info.field, "answer for " + std::string(info.name));
        } else if (info.kind == FieldKind::List) {
            std::string list;
            for (int n = 1; n <= 8; ++n)
                list += std::string(info.name) + " item " + std::to_string(n) + "\r\n";
            record.setText(info.field, list);
        }
    }
    return record;
}

// A letter of about 6 KB naming every placeholder once, items 1 to 5 of every list, in prose.
std::string letterTemplate()
{
    std::string text = "Dear <practitioner>s,\r\n\r\n";
    int paragraph = 0;
    for (const SubstitutionStep& step : substitutionSteps()) {
        const int uses = step.numbered ? 5 : 1;
        for (int n = 1; n <= uses; ++n) {
            const std::string placeholder =
                step.numbered ? std::string(step.opening) + std::to_string(n) + std::string(step.closing)
                              : std::string(step.opening);
            text += "When it comes to this, " + placeholder + " is what matters most to every reader. ";
            if (++paragraph % 4 == 0)
                text += "\r\n\r\n";
        }
    }
    return text + "\r\nYours, <name>\r\n";
}

void BM_Substitute(benchmark::State& state)
{
    const auto form = state.range(0) ? PlaceholderForm::Html : PlaceholderForm::Text;
    const std::string text = form == PlaceholderForm::Html ? inForm(letterTemplate(), form) : letterTemplate();
    const ProjectRecord record = answeredRecord();
    const CodePage page = CodePage::utf8();
    for (auto _ : state) {
        std::optional<std::string> out = substitute(text, form, record, page);
        benchmark::DoNotOptimize(out->data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    state.SetLabel(std::to_string(text.size()) + " bytes, " + (form == PlaceholderForm::Html ? "HTML" : "text"));
}
BENCHMARK(BM_Substitute)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same letter with the answers made ready once, as a run does for all its templates.
void BM_FillWithPlan(benchmark::State& state)
{
    const auto form = state.range(0) ? PlaceholderForm::Html : PlaceholderForm::Text;
    const std::string text = form == PlaceholderForm::Html ? inForm(letterTemplate(), form) : letterTemplate();
    const SubstitutionPlan plan(form, answeredRecord(), CodePage::utf8());
    for (auto _ : state) {
        std::optional<std::string> out = plan.fill(text);
        benchmark::DoNotOptimize(out->data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    state.SetLabel(std::to_string(text.size()) + " bytes, " + (form == PlaceholderForm::Html ? "HTML" : "text"));
}
BENCHMARK(BM_FillWithPlan)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
