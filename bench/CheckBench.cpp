// The check before a run over the shipped templates: all hundred, read once each, with the
// sample project (nothing to find) and with an empty project (every question unanswered).

#include "BenchData.h"
#include "generation/Check.h"
#include "platform/FileSystem.h"

#include <benchmark/benchmark.h>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace quillomat;

void BM_CheckShippedTemplates(benchmark::State& state)
{
    ProjectRecord record;
    if (state.range(0) == 1)
        record = bench::sampleProject();
    RunSettings settings = defaultRunSettings();
    settings.outputFolder = fs::temp_directory_path() / "quillomat-bench-check";
    settings.templates = templateList(true, true);
    const CodePage codePage = systemCodePage();
    std::size_t findings = 0;
    for (auto _ : state) {
        findings = checkProject(record, settings, codePage).size();
        benchmark::DoNotOptimize(findings);
    }
    state.counters["findings"] = static_cast<double>(findings);
    state.SetLabel(state.range(0) == 1 ? "sample project" : "empty project");
}
BENCHMARK(BM_CheckShippedTemplates)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
