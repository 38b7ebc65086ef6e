#include "platform/FileSystem.h"
#include "platform/SystemFiles.h"

#include <atomic>
#include <cstring>

#ifndef _WIN32
#include <csignal>
#include <unistd.h>
#endif

namespace quillomat {

namespace fs = std::filesystem;

#ifdef _WIN32
// Ctrl-C and Ctrl-Break end a console program through the system's own handling; nothing is
// installed for them. The temporary files a run had open cannot be removed while it holds
// them in any case (no FILE_SHARE_DELETE): the next run or save of the same files removes
// them (removeStaleTemporaries()).
void removeTemporariesOnInterrupt() {}

namespace os {
int holdInFlight(const fs::path&)
{
    return -1;
}
void releaseInFlight(int) {}
} // namespace os
#else
namespace {

// The paths of the temporary files in flight, in buffers set aside beforehand, so that the
// handler needs neither memory nor locks: it reads a slot only while its state says it is
// complete. A run holds at most one file per template, far fewer than the slots; a file
// that finds no slot is left to the next run's cleanup.
constexpr std::size_t kSlots = 128;
constexpr std::size_t kPathBytes = 4096;

enum SlotState : int
{
    Free,
    Filling,
    Held,
};

struct Slot
{
    std::atomic<int> state;
    char path[kPathBytes];
};

Slot g_slots[kSlots];

static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the slots' state without a lock");

extern "C" void removeInFlightAndStop(int signal)
{
    for (Slot& slot : g_slots) {
        if (slot.state.load(std::memory_order_acquire) == Held)
            ::unlink(slot.path);
    }
    // SA_RESETHAND put the default action back; the signal stays blocked until the handler
    // returns, and then ends the process as it would have without the handler, so the
    // caller sees 128 + the signal's number.
    ::raise(signal);
}

} // namespace

void removeTemporariesOnInterrupt()
{
    struct sigaction action
    {
    };
    action.sa_handler = removeInFlightAndStop;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    for (const int signal : {SIGINT, SIGTERM}) {
        struct sigaction previous
        {
        };
        // A signal the shell told us to ignore (a background job's SIGINT) stays ignored.
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
}

namespace os {

int holdInFlight(const fs::path& temporary)
{
    const std::string& text = temporary.native();
    if (text.size() >= kPathBytes)
        return -1;
    for (std::size_t i = 0; i < kSlots; ++i) {
        int expected = Free;
        if (!g_slots[i].state.compare_exchange_strong(expected, Filling, std::memory_order_acquire))
            continue;
        std::memcpy(g_slots[i].path, text.c_str(), text.size() + 1);
        g_slots[i].state.store(Held, std::memory_order_release);
        return static_cast<int>(i);
    }
    return -1;
}

void releaseInFlight(int slot)
{
    if (slot >= 0 && static_cast<std::size_t>(slot) < kSlots)
        g_slots[slot].state.store(Free, std::memory_order_release);
}

} // namespace os
#endif

} // namespace quillomat
