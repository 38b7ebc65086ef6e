// Plain-text wrapping of single lines from 1 KB to 1 MB: the cost per byte must stay flat
// as the line grows, also for a line that is one long run of blanks.

#include "generation/Wrap.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

using namespace quillomat;

std::string proseLine(std::size_t size)
{
    static constexpr std::string_view words[] = {"the",  "practice", "every",  "caf\xC3\xA9", "simple", "reason-why",
                                                 "most", "people",   "never.", "reach",       "their",  "goals"};
    std::string line;
    line.reserve(size + 16);
    for (std::size_t i = 0; line.size() < size; ++i) {
        line += words[i % std::size(words)];
        line += ' ';
    }
    line.resize(size);
    return line;
}

void wrap(benchmark::State& state, const std::string& line)
{
    const CodePage page = CodePage::utf8();
    for (auto _ : state) {
        std::string out = wrapLine(line, page);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(line.size()));
}

// The range is the line length in KB.
void BM_WrapProse(benchmark::State& state)
{
    wrap(state, proseLine(static_cast<std::size_t>(state.range(0)) << 10));
}
BENCHMARK(BM_WrapProse)->Arg(1)->Arg(100)->Arg(1024)->Unit(benchmark::kMicrosecond);

// Two letters and then blanks to the end but for one letter: every break looks ahead over the rest.
void BM_WrapBlankRun(benchmark::State& state)
{
    std::string line(static_cast<std::size_t>(state.range(0)) << 10, ' ');
    line.front() = 'a';
    line[1] = 'b';
    line.back() = 'z';
    wrap(state, line);
}
BENCHMARK(BM_WrapBlankRun)->Arg(1)->Arg(100)->Arg(1024)->Unit(benchmark::kMicrosecond);

// One word with no break character: nothing is broken, every byte is examined once.
void BM_WrapNoBreak(benchmark::State& state)
{
    wrap(state, std::string(static_cast<std::size_t>(state.range(0)) << 10, 'x'));
}
BENCHMARK(BM_WrapNoBreak)->Arg(1)->Arg(100)->Arg(1024)->Unit(benchmark::kMicrosecond);

} // namespace
