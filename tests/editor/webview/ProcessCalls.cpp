/*
 * Records each kill() made through this library's symbol, as a target and signal pair under a
 * lock, then sends the signal; counts this process's forks with a pthread_atfork handler.
 * signalsSentTo filters that record by target, and forkCount reads the counter.
 */
#include "ProcessCalls.h"

#include <atomic>
#include <csignal>
#include <mutex>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace
{
// A function-local static exists at its first use, so a kill() made during any static
// initialisation still finds the lock and the record.
std::mutex& sentSignalsLock()
{
    static std::mutex lock;
    return lock;
}

std::vector<std::pair<pid_t, int>>& sentSignals()
{
    static std::vector<std::pair<pid_t, int>> sent;
    return sent;
}

std::atomic<int> forksSoFar { 0 };

extern "C" void countFork() { ++forksSoFar; }

const int forkCounting = pthread_atfork (countFork, nullptr, nullptr);
} // namespace

// Calls from this library, the framework included, come here instead of the C
// library's kill().
extern "C" int kill (pid_t pid, int sig) noexcept
{
    {
        const std::lock_guard<std::mutex> guard (sentSignalsLock());
        sentSignals().emplace_back (pid, sig);
    }
    // The raw system call sends the signal, because calling kill() here would land in this same
    // function again.
    return static_cast<int> (syscall (SYS_kill, pid, sig));
}

std::vector<int> signalsSentTo (pid_t pid)
{
    const std::lock_guard<std::mutex> guard (sentSignalsLock());
    std::vector<int> signals;
    for (const auto& [target, signal] : sentSignals())
        if (target == pid)
            signals.push_back (signal);
    return signals;
}

int forkCount()
{
    (void) forkCounting;
    return forksSoFar.load();
}
