// Where a whole run stands against the limit of what it must do anyway: the plainest atomic,
// durable copy of the same templates. Both use the shipped templates and the sample project,
// and both run in this one process, one after the other in every iteration, so that the
// machine's load weighs on both alike. The counters give each side's time and their ratio:
// - BM_RunAgainstCopy: a whole run (read, fill, wrap, write all hundred letters durably in
//   one batch) against the copy: every template read and written to a temporary name, one
//   syncfs() for all of them (an fsync() of each where there is none), a rename of each, then
//   one fsync() of the folder; in the system's temporary folder (on disk) and in /dev/shm (in
//   memory, where flushing is free). The time of each is the median of the iterations.
// - BM_FillAgainstReadWrite: filling and wrapping the hundred letters in memory against
//   reading and writing them in /dev/shm.

#include "BenchData.h"
#include "generation/GenerationRun.h"
#include "generation/Substitution.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace quillomat;

// Wall and CPU time of one piece of work.
struct Times
{
    double wall = 0;
    double cpu = 0;

    Times& operator+=(const Times& other)
    {
        wall += other.wall;
        cpu += other.cpu;
        return *this;
    }
};

// The times of every iteration, for their median.
struct Samples
{
    std::vector<double> wall;
    std::vector<double> cpu;

    Samples& operator+=(const Times& times)
    {
        wall.push_back(times.wall);
        cpu.push_back(times.cpu);
        return *this;
    }

    static double median(std::vector<double> values)
    {
        if (values.empty())
            return 0;
        std::sort(values.begin(), values.end());
        const std::size_t middle = values.size() / 2;
        return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    }
    Times medians() const { return {median(wall), median(cpu)}; }
};

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

template <typename Work> Times timed(Work work)
{
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = cpuSeconds();
    work();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count(),
            cpuSeconds() - cpuStart};
}

// The shipped templates beside this program, the sample project, and two output folders
// under `parent`, removed at the end.
class Workspace
{
public:
    explicit Workspace(const fs::path& parent)
    {
        m_root = parent / ("quillomat-bench-" + std::to_string(std::random_device{}()));
        fs::create_directories(m_root / "letters");
        fs::create_directories(m_root / "copies");
        settings = defaultRunSettings();
        settings.outputFolder = m_root / "letters";
        settings.templates = templateList(true, true);
        record = bench::sampleProject();
        for (const TemplateEntry& entry : *settings.templates) {
            names.push_back(entry.fileName());
            kinds.push_back(entry.kind);
        }
    }
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;
    ~Workspace()
    {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    // Reads every template and writes its bytes unchanged, durably, in one batch (FileBatch).
    void batchCopy() const
    {
        FileBatch batch;
        for (const std::string& name : names)
            batch.add(m_root / "copies" / name, readFile(settings.templateFolder / name));
        batch.commit();
    }

    // The plainest atomic, durable copy: each template written to a temporary name, one wait
    // for the disk for all of them, each renamed over its copy, and the folder flushed so that
    // the renames last. Every copy is then either the old file or the whole new one.
    void copy() const
    {
        const fs::path folder = m_root / "copies";
        std::vector<fs::path> temporaries;
        temporaries.reserve(names.size());
        int last = -1;
        for (const std::string& name : names) {
            const std::string bytes = readFile(settings.templateFolder / name);
            fs::path temporary = folder / ("." + name + ".copy");
            const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
                throw std::runtime_error("cannot write " + temporary.string());
#ifndef __linux__
            if (::fsync(fd) != 0)
                throw std::runtime_error("cannot flush " + temporary.string());
#endif
            if (last >= 0)
                ::close(last);
            last = fd;
            temporaries.push_back(std::move(temporary));
        }
#ifdef __linux__
        if (::syncfs(last) != 0)
            throw std::runtime_error("cannot flush the copies");
#endif
        ::close(last);
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (::rename(temporaries[i].c_str(), (folder / names[i]).c_str()) != 0)
                throw std::runtime_error("cannot rename " + temporaries[i].string());
        }
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0 || ::fsync(dir) != 0)
            throw std::runtime_error("cannot flush " + folder.string());
        ::close(dir);
    }

    void run() const
    {
        RunObserver quiet;
        runGeneration(record, settings, quiet, CodePage::utf8());
    }

    RunSettings settings;
    ProjectRecord record;
    std::vector<std::string> names;
    std::vector<TemplateKind> kinds;

private:
    fs::path m_root;
};

fs::path parentFolder(const benchmark::State& state)
{
    return state.range(0) == 0 ? fs::temp_directory_path() : fs::path("/dev/shm");
}

void report(benchmark::State& state, const char* left, const Times& a, const char* right, const Times& b)
{
    const auto n = static_cast<double>(state.iterations());
    state.counters[std::string(left) + "_ms"] = a.wall / n * 1e3;
    state.counters[std::string(right) + "_ms"] = b.wall / n * 1e3;
    state.counters[std::string(left) + "_cpu_ms"] = a.cpu / n * 1e3;
    state.counters[std::string(right) + "_cpu_ms"] = b.cpu / n * 1e3;
    state.counters["ratio"] = a.wall / b.wall;
    state.counters["cpu_ratio"] = a.cpu / b.cpu;
}

void reportMedians(benchmark::State& state, const Samples& run, const Samples& copy)
{
    const Times a = run.medians();
    const Times b = copy.medians();
    state.counters["run_ms"] = a.wall * 1e3;
    state.counters["copy_ms"] = b.wall * 1e3;
    state.counters["run_cpu_ms"] = a.cpu * 1e3;
    state.counters["copy_cpu_ms"] = b.cpu * 1e3;
    state.counters["ratio"] = a.wall / b.wall;
    state.counters["cpu_ratio"] = a.cpu / b.cpu;
}

// Arg 0: the system's temporary folder (on disk); arg 1: /dev/shm (in memory). Eleven pairs.
void BM_RunAgainstCopy(benchmark::State& state)
{
    std::error_code ec;
    if (!fs::is_directory(parentFolder(state), ec)) {
        state.SkipWithError("no such folder");
        return;
    }
    const Workspace workspace(parentFolder(state));
    workspace.run();
    workspace.copy();
    Samples run;
    Samples copy;
    bool runFirst = true;
    for (auto _ : state) {
        if (runFirst) {
            run += timed([&] { workspace.run(); });
            copy += timed([&] { workspace.copy(); });
        } else {
            copy += timed([&] { workspace.copy(); });
            run += timed([&] { workspace.run(); });
        }
        runFirst = !runFirst;
    }
    reportMedians(state, run, copy);
    state.SetLabel(state.range(0) == 0 ? "on disk" : "in memory");
}
BENCHMARK(BM_RunAgainstCopy)->Arg(0)->Arg(1)->Iterations(11)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FillAgainstReadWrite(benchmark::State& state)
{
    std::error_code ec;
    if (!fs::is_directory("/dev/shm", ec)) {
        state.SkipWithError("no /dev/shm");
        return;
    }
    const Workspace workspace("/dev/shm");
    std::vector<std::string> templates;
    for (const std::string& name : workspace.names)
        templates.push_back(readFile(workspace.settings.templateFolder / name));
    const CodePage page = CodePage::utf8();
    Times fill;
    Times readWrite;
    for (auto _ : state) {
        fill += timed([&] {
            const SubstitutionPlan html(PlaceholderForm::Html, workspace.record, page);
            const SubstitutionPlan text(PlaceholderForm::Text, workspace.record, page);
            for (std::size_t i = 0; i < templates.size(); ++i) {
                const bool isText = workspace.kinds[i] == TemplateKind::Text;
                auto letter =
                    letterBytes(templates[i], workspace.kinds[i], workspace.record, isText ? text : html, page);
                benchmark::DoNotOptimize(letter);
            }
        });
        readWrite += timed([&] { workspace.batchCopy(); });
    }
    report(state, "fill", fill, "read_write", readWrite);
}
BENCHMARK(BM_FillAgainstReadWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
