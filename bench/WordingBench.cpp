// Wording chosen by the answers: what the choice costs the shipped templates, beside making
// their lines whole (the step before it), and that a template of many forms costs in
// proportion to its forms.

#include "BenchData.h"
#include "generation/TextLines.h"
#include "generation/Wording.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace quillomat;

// Holds fifty numbered HTML and text template pairs in one shared list and times two passes over
// it: normalizing lines alone, then normalizing plus choosing the wording. The difference between
// the two timings is the cost of the choice. A third benchmark runs the same choice over generated
// text of growing size and fits the time to a straight line.
struct Shipped
{
    std::string text;
    PlaceholderForm form;
};

const std::vector<Shipped>& shippedTexts()
{
    static const std::vector<Shipped> templates = [] {
        std::vector<Shipped> out;
        for (int n = 1; n <= 50; ++n) {
            for (const auto& [extension, form] :
                 {std::pair{".html", PlaceholderForm::Html}, std::pair{".txt", PlaceholderForm::Text}}) {
                // Binary mode keeps the line endings as stored. A file that cannot be opened still
                // adds an entry, with empty text.
                std::ifstream in(bench::kTemplateFolder / ("Template" + std::to_string(n) + extension),
                                 std::ios::binary);
                std::ostringstream bytes;
                bytes << in.rdbuf();
                out.push_back({bytes.str(), form});
            }
        }
        return out;
    }();
    return templates;
}

void BM_ShippedLinesMadeWhole(benchmark::State& state)
{
    for (auto _ : state) {
        for (const Shipped& t : shippedTexts())
            benchmark::DoNotOptimize(normalizeLines(t.text));
    }
}
BENCHMARK(BM_ShippedLinesMadeWhole)->Unit(benchmark::kMicrosecond);

void BM_ShippedWordingChosen(benchmark::State& state)
{
    // Record and code page are built before the loop, so the timing leaves them out.
    const ProjectRecord record = bench::sampleProject();
    const CodePage page = CodePage::utf8();
    for (auto _ : state) {
        for (const Shipped& t : shippedTexts())
            benchmark::DoNotOptimize(chooseWording(normalizeLines(t.text), t.form, record, page));
    }
}
BENCHMARK(BM_ShippedWordingChosen)->Unit(benchmark::kMicrosecond);

void BM_ManyForms(benchmark::State& state)
{
    const ProjectRecord record = bench::sampleProject();
    const CodePage page = CodePage::utf8();
    std::string text;
    // Each round adds three bracketed forms, the last alone on its line, so 1024 rounds give 3072
    // forms.
    for (int i = 0; i < state.range(0); ++i)
        text += "A line [if <guarantee>: with <guarantee> | else: without] and [one <fact #..3>: a fact | "
                "several: facts].\r\n[if <tool>: ]\r\n";
    for (auto _ : state)
        benchmark::DoNotOptimize(chooseWording(text, PlaceholderForm::Text, record, page));
    // N counts rounds, not forms; with three forms in each round, the linear fit holds for both.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ManyForms)->Range(1 << 10, 1 << 16)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

} // namespace
