// The line under each question: choosing the sentences from the shipped templates once, and
// filling every question's line with the answers, as each keystroke costs at most.

#include "BenchData.h"
#include "generation/AnswerContext.h"
#include "model/CodePage.h"

#include <benchmark/benchmark.h>

namespace {

using namespace quillomat;

const std::vector<TemplateText>& shipped()
{
    static const std::vector<TemplateText> templates = readTemplateTexts(bench::kTemplateFolder);
    return templates;
}

// Once per template folder, when the window opens: the templates read beforehand.
void BM_ContextSentencesChosen(benchmark::State& state)
{
    const CodePage page = CodePage::utf8();
    for (auto _ : state)
        benchmark::DoNotOptimize(AnswerContexts(shipped(), page));
}
BENCHMARK(BM_ContextSentencesChosen)->Unit(benchmark::kMillisecond);

// The same with the hundred files read, as the window does it.
void BM_ContextSentencesReadAndChosen(benchmark::State& state)
{
    const CodePage page = CodePage::utf8();
    for (auto _ : state)
        benchmark::DoNotOptimize(AnswerContexts(readTemplateTexts(bench::kTemplateFolder), page));
}
BENCHMARK(BM_ContextSentencesReadAndChosen)->Unit(benchmark::kMillisecond);

// A keystroke refills the lines of one page; this fills the lines of every question, with the
// sample project's answers (arg 1) or none (arg 0).
void BM_ContextLinesOfEveryQuestion(benchmark::State& state)
{
    const CodePage page = CodePage::utf8();
    const AnswerContexts contexts(shipped(), page);
    const ProjectRecord record = state.range(0) != 0 ? bench::sampleProject() : ProjectRecord();
    for (auto _ : state) {
        for (const FieldInfo& info : catalogue())
            benchmark::DoNotOptimize(contexts.line(info.field, record, page));
    }
}
BENCHMARK(BM_ContextLinesOfEveryQuestion)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
