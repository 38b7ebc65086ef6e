// Long lists: a letter whose list lines are written once per item costs in proportion to the
// items. Each letter is filled from its template as the run fills it (list lines written out,
// placeholders filled, a text letter wrapped), for the shipped letter 1 and for a template
// that shows the discoveries twice on lines of their own, in both kinds; the check reads the
// same lists once per template.

#include "generation/GenerationRun.h"
#include "generation/LetterPreview.h"
#include "generation/ListLines.h"
#include "generation/Substitution.h"
#include "model/ProjectRecord.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

using namespace quillomat;

ProjectRecord recordWithDiscoveries(std::size_t count)
{
    ProjectRecord record;
    record.setText(Field::Topic, "sourdough baking");
    record.setText(Field::Product, "The Open Crumb Method");
    std::string list;
    for (std::size_t i = 1; i <= count; ++i)
        list += "Discovery number " + std::to_string(i) + " about the crumb and the crust\r\n";
    record.setText(Field::Discoveries, list);
    return record;
}

std::string listTemplate(TemplateKind kind)
{
    if (kind == TemplateKind::Text)
        return "You will discover:\r\n* <discovery #>\r\nAnd once more, for <activity>:\r\n- <discovery #>\r\n";
    return "<p>You will discover:</p>\r\n<ul>\r\n<li>&lt;discovery #&gt;</li>\r\n</ul>\r\n"
           "<p>And once more, for &lt;activity&gt;:</p>\r\n<ol><li>&lt;discovery #&gt;</li></ol>\r\n";
}

void listLetter(benchmark::State& state, TemplateKind kind)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    const ProjectRecord record = recordWithDiscoveries(count);
    const std::string text = listTemplate(kind);
    const CodePage page = CodePage::utf8();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const SubstitutionPlan plan(kind == TemplateKind::Text ? PlaceholderForm::Text : PlaceholderForm::Html,
                                    record, page);
        const std::optional<std::string> letter = letterBytes(text, kind, record, plan, page);
        bytes = letter ? letter->size() : 0;
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["letter_MB"] = static_cast<double>(bytes) / (1 << 20);
    state.SetComplexityN(static_cast<benchmark::IterationCount>(count));
}

void BM_ListLetterText(benchmark::State& state)
{
    listLetter(state, TemplateKind::Text);
}

void BM_ListLetterHtml(benchmark::State& state)
{
    listLetter(state, TemplateKind::Html);
}

void BM_ListLinesWrittenOut(benchmark::State& state)
{
    const ProjectRecord record = recordWithDiscoveries(static_cast<std::size_t>(state.range(0)));
    const std::string text = listTemplate(TemplateKind::Html);
    for (auto _ : state) {
        std::optional<std::string> out = expandListLines(text, PlaceholderForm::Html, record, CodePage::utf8());
        benchmark::DoNotOptimize(out);
    }
    state.SetComplexityN(state.range(0));
}

void BM_PreviewListLetter(benchmark::State& state)
{
    const ProjectRecord record = recordWithDiscoveries(static_cast<std::size_t>(state.range(0)));
    const std::string text = listTemplate(TemplateKind::Html);
    for (auto _ : state) {
        LetterPreview preview = previewLetter(text, TemplateKind::Html, record, CodePage::utf8());
        benchmark::DoNotOptimize(preview.text.data());
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(BM_ListLetterText)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_ListLetterHtml)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_ListLinesWrittenOut)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_PreviewListLetter)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();
