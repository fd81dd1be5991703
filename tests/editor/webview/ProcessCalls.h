#pragma once

// What this program's own code asks of other processes: the signals it sends
// (kill() is replaced in this program by one that records each call, then
// sends the signal) and how many times it forks.

#include <sys/types.h>
#include <vector>

/** The signals sent so far to the given process by this program's own code. */
std::vector<int> signalsSentTo (pid_t pid);

/** How many times this process has forked so far. */
int forkCount();
