// Reading a project file of many sections: the cost per byte must stay flat as the file
// grows (finding a section by name costs the same however many there are).

#include "projectfile/ProjectFile.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

using namespace quillomat;

// A project section followed by `sections` other sections of one entry each.
std::string manySections(std::int64_t sections)
{
    std::string text = "[Project]\r\nTopic=golf\r\nBonuses=a~~b\r\n";
    for (std::int64_t i = 0; i < sections; ++i)
        text += "[Section" + std::to_string(i) + "]\r\nkey=value " + std::to_string(i) + "\r\n";
    return text;
}

// The range is the number of sections.
void BM_ReadProjectWithManySections(benchmark::State& state)
{
    const std::string bytes = manySections(state.range(0));
    for (auto _ : state) {
        const ProjectRecord record = readProject(IniStore::parse(bytes));
        benchmark::DoNotOptimize(record.text(Field::Topic).data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadProjectWithManySections)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
