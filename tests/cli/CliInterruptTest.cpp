// quillomat-cli processes that run side by side, are killed or are interrupted: no temporary
// file of a replacement is left behind, and none is taken from a process still writing it.

#include "CliTestHelpers.h"
#include "TestSupport.h"
#include "model/ProjectRecord.h"
#include "projectfile/ProjectFile.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <string>
#include <vector>

#if QUILLOMAT_POSIX_FAULTS
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

using namespace quillomat;
using namespace quillomat::test;
namespace fs = std::filesystem;

namespace {

#if QUILLOMAT_POSIX_FAULTS

bool isTemporary(const std::string& name)
{
    return name.find(".quillomat-save-") != std::string::npos;
}

std::vector<std::string> temporariesIn(const fs::path& folder)
{
    std::vector<std::string> names = listFolder(folder);
    names.erase(std::remove_if(names.begin(), names.end(), [](const std::string& name) { return !isTemporary(name); }),
                names.end());
    return names;
}

// These tests count files and watch processes; what reaches the disk is no question here.
// In memory, where one is, the thousand files that killed runs leave cost nothing to remove.
fs::path memoryFolder()
{
    std::error_code ec;
    return fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::path();
}

// quillomat-cli started without waiting for it, its output into files in `logs`, so that
// several run at once and a test can signal one while it works.
class Child
{
public:
    Child(const std::vector<std::string>& args, const fs::path& logs, int number)
        : m_err(logs / ("err" + std::to_string(number)))
    {
        std::vector<std::string> argv = {kCli};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> pointers;
        for (std::string& arg : argv)
            pointers.push_back(arg.data());
        pointers.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // A shell's background job ignores SIGINT, and so would the child: it gets the defaults.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGINT);
        sigaddset(&signals, SIGTERM);
        posix_spawnattr_setsigdefault(&attributes, &signals);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        if (::posix_spawn(&m_pid, kCli.c_str(), &actions, &attributes, pointers.data(), environ) != 0)
            m_pid = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            wait();
        }
    }

    void signal(int number) const { ::kill(m_pid, number); }

    // False once the child has ended; wait() then gives how.
    bool running()
    {
        if (m_pid <= 0)
            return false;
        int status = 0;
        const pid_t ended = ::waitpid(m_pid, &status, WNOHANG);
        if (ended != m_pid)
            return ended == 0;
        m_pid = -1;
        m_status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return false;
    }

    // The exit status, or 128 + the signal that ended it.
    int wait()
    {
        if (m_pid <= 0)
            return m_status;
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
        if (WIFSIGNALED(status))
            return 128 + WTERMSIG(status);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string err() const { return readBytes(m_err); }

private:
    pid_t m_pid = -1;
    int m_status = -1;
    fs::path m_err;
};

TEST(CliConcurrency, SetsOnOneFileAllSucceedAndLeaveOneCompleteResult)
{
    TempDir dir(memoryFolder());
    const fs::path project = dir / "p.prj";
    // Enough for each save to take a while, so that the saves overlap.
    const std::string filler(30000, 'f');
    ASSERT_EQ(runCommand({kCli, "set", project.string(), "Facts=" + filler}).exitCode, 0);
    constexpr int kRounds = 20;
    constexpr int kProcesses = 8;
    for (int round = 0; round < kRounds; ++round) {
        std::set<std::string> written;
        std::vector<std::unique_ptr<Child>> children;
        for (int i = 0; i < kProcesses; ++i) {
            const std::string topic = "round " + std::to_string(round) + " process " + std::to_string(i);
            written.insert(topic);
            children.push_back(std::make_unique<Child>(
                std::vector<std::string>{"set", project.string(), "Topic=" + topic, "Facts=" + filler}, dir.path(), i));
        }
        for (auto& child : children) {
            const int status = child->wait();
            ASSERT_EQ(status, 0) << "round " << round << ": " << child->err();
        }
        ProjectRecord record;
        ASSERT_NO_THROW(loadProject(project, record)) << "round " << round;
        EXPECT_EQ(written.count(record.text(Field::Topic)), 1u) << record.text(Field::Topic);
        EXPECT_EQ(record.text(Field::Facts), filler);
        ASSERT_EQ(temporariesIn(dir.path()), std::vector<std::string>{}) << "round " << round;
    }
}

// A project whose letters are slow to fill: every template writes out a long list.
class CliInterruptTest : public testing::Test
{
protected:
    void writeLongListRun(int facts)
    {
        fs::create_directories(templates);
        for (int n = 1; n <= 50; ++n) {
            writeBytes(templates / ("Template" + std::to_string(n) + ".html"),
                       "<p>Letter " + std::to_string(n) + "</p>\r\n<li>&lt;fact #&gt;</li>\r\n");
            writeBytes(templates / ("Template" + std::to_string(n) + ".txt"),
                       "Letter " + std::to_string(n) + "\r\n* <fact #>\r\n");
        }
        std::string list;
        for (int i = 1; i <= facts; ++i)
            list += "fact " + std::to_string(i) + "\\n";
        const CommandResult set = runCommand({kCli, "set", project.string(), "CB1=1", "Facts=" + list});
        ASSERT_EQ(set.exitCode, 0) << set.err;
    }

    std::vector<std::string> generateArgs() const
    {
        return {"generate", project.string(), "--output", out.string(), "--templates", templates.string()};
    }

    CommandResult generate() const
    {
        std::vector<std::string> argv = generateArgs();
        argv.insert(argv.begin(), kCli);
        return runCommand(argv);
    }

    TempDir dir{memoryFolder()};
    fs::path templates = dir / "Templates";
    fs::path project = dir / "p.prj";
    fs::path out = dir / "out";
    fs::path logs = dir.path();
};

TEST_F(CliInterruptTest, KilledRunsLeaveNothingOnceARunCompletes)
{
    writeLongListRun(300);
    // What a killed run leaves, in case none of the kills below lands while files are written.
    fs::create_directories(out);
    writeBytes(out / ".Template1.html.quillomat-save-abc123", "half a letter");
    writeBytes(out / ".Template50.txt.quillomat-save-ZZZ999", "half a letter");
    std::mt19937 random(20240607);
    std::uniform_int_distribution<int> delay(0, 60000);
    for (int i = 0; i < 20; ++i) {
        Child run(generateArgs(), logs, 0);
        ::usleep(static_cast<useconds_t>(delay(random)));
        run.signal(SIGKILL);
        run.wait();
    }
    const CommandResult done = generate();
    ASSERT_EQ(done.exitCode, 0) << done.err;
    EXPECT_EQ(temporariesIn(out), std::vector<std::string>{});
    EXPECT_EQ(listFolder(out).size(), 100u);
    EXPECT_TRUE(readBytes(out / "Template50.txt").ends_with("* fact 300\r\n"));
}

class CliSignalTest : public CliInterruptTest, public testing::WithParamInterface<int>
{
};

TEST_P(CliSignalTest, RemovesTheTemporaryFilesInFlightAndEndsBySignal)
{
    const int signal = GetParam();
    writeLongListRun(3000);
    fs::create_directories(out);
    Child run(generateArgs(), logs, 0);
    // The first letter's temporary file shows that the run is writing; the run takes a good
    // while longer than that for the other ninety-nine.
    while (temporariesIn(out).empty()) {
        ASSERT_TRUE(run.running()) << "the run ended before it was seen writing: " << run.wait() << " " << run.err();
        ::usleep(200);
    }
    run.signal(signal);
    EXPECT_EQ(run.wait(), 128 + signal) << run.err();
    EXPECT_EQ(temporariesIn(out), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Signals, CliSignalTest, testing::Values(SIGINT, SIGTERM),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGINT ? "SIGINT" : "SIGTERM");
                         });

// A temporary file that another process holds (locks) while it writes is never taken for a
// stale one, by a save or by a run; once let go, the next of either removes it.
TEST_F(CliInterruptTest, TemporaryFileHeldByAWriterIsKept)
{
    writeLongListRun(2);
    fs::create_directories(out);
    const fs::path held[] = {dir / ".p.prj.quillomat-save-held01", out / ".Template7.txt.quillomat-save-held02"};
    const fs::path stale[] = {dir / ".p.prj.quillomat-save-stale1", out / ".Template7.txt.quillomat-save-stale2"};
    std::vector<int> locks;
    for (const fs::path& path : held) {
        writeBytes(path, "still being written");
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        locks.push_back(fd);
    }
    for (const fs::path& path : stale)
        writeBytes(path, "left by a killed writer");

    const CommandResult set = runCommand({kCli, "set", project.string(), "Topic=golf"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    const CommandResult run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(fs::exists(held[0]));
    EXPECT_TRUE(fs::exists(held[1]));
    EXPECT_FALSE(fs::exists(stale[0]));
    EXPECT_FALSE(fs::exists(stale[1]));
    EXPECT_EQ(readBytes(held[1]), "still being written");

    for (const int fd : locks)
        ::close(fd);
    ASSERT_EQ(runCommand({kCli, "set", project.string(), "Topic=tennis"}).exitCode, 0);
    ASSERT_EQ(generate().exitCode, 0);
    EXPECT_EQ(temporariesIn(dir.path()), std::vector<std::string>{});
    EXPECT_EQ(temporariesIn(out), std::vector<std::string>{});
}

#else

TEST(CliConcurrency, NeedsSignalsAndFork)
{
    GTEST_SKIP() << "processes are killed and interrupted with POSIX signals, which Windows does not have";
}

#endif

} // namespace
