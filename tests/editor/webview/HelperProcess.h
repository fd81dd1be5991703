#pragma once

// The web view's helper process as the host sees it from outside: which child
// runs it, what state the system reports for it, and the pipes the two share.

#include <sys/types.h>
#include <vector>

/** This process's children that run a web view helper. */
std::vector<pid_t> webViewHelpers();

/** The process's state letter from /proc (R, S, T for stopped, Z for ended but
    not reaped), or 0 once the process is gone. */
char processState (pid_t pid);

/** One end of a pipe that a process holds. */
struct PipeEnd
{
    int fd;
    unsigned long inode; // the pipe: both ends report the same one
    bool writes;
};

/** The pipe ends a process holds (0 for this process). */
std::vector<PipeEnd> pipeEndsOf (pid_t pid);

/** The ends this process holds of the two pipes it talks to the helper
    through: the helper's own ends are the descriptors named on its command line. */
std::vector<PipeEnd> hostEndsOfHelperPipes (pid_t helper);
