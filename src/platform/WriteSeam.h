#pragma once

// The one place where the bytes of a replaced file are written: replaceFile() and
// FileBatch::add() send every write through the current ByteSink. The program never sets
// one; tests put theirs in place for as long as a ScopedByteSink lives, to make a write
// fail or come up short at a chosen byte without touching a public signature.

#include <cstddef>

namespace quillomat {

class ByteSink
{
public:
    virtual ~ByteSink() = default;
    // Stores up to `size` bytes into the open file `fd`; returns how many were stored,
    // or -1 with errno set.
    virtual long long write(int fd, const char* data, std::size_t size);
};

// The sink the writes of this thread go through: the system's own unless a test set one.
ByteSink& currentByteSink();

// Sends this thread's writes through `sink` until destroyed; then the one before is back.
class ScopedByteSink
{
public:
    explicit ScopedByteSink(ByteSink& sink);
    ~ScopedByteSink();
    ScopedByteSink(const ScopedByteSink&) = delete;
    ScopedByteSink& operator=(const ScopedByteSink&) = delete;

private:
    ByteSink* m_previous;
};

} // namespace quillomat
