/*
 * Inspects Linux /proc to see the web view helper from outside: it finds this process's children
 * whose command line carries the helper flag, reads a process's state letter, and lists the pipe
 * descriptors a process holds. hostEndsOfHelperPipes joins these, matching pipe inodes between the
 * helper's named descriptors and this process's own.
 */
#include "HelperProcess.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
// A pid of 0 stands for this process.
std::string procFolder (pid_t pid) { return pid == 0 ? "/proc/self" : "/proc/" + std::to_string (pid); }

std::string commandLineOf (pid_t pid)
{
    std::ifstream file (procFolder (pid) + "/cmdline");
    std::string text ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    // cmdline separates arguments with NUL bytes; spaces let callers search it and split it into
    // words.
    std::replace (text.begin(), text.end(), '\0', ' ');
    return text;
}

/** True when the descriptor was opened for writing only, as a pipe's writing end is. */
bool opensForWriting (const std::string& folder, const std::string& fd)
{
    std::ifstream info (folder + "/fdinfo/" + fd);
    for (std::string line; std::getline (info, line);)
        if (line.rfind ("flags:", 0) == 0)
            return (std::stoul (line.substr (6), nullptr, 8) & 3u) == 1u; // O_WRONLY
    return false;
}
} // namespace

std::vector<pid_t> webViewHelpers()
{
    std::vector<pid_t> helpers;
    std::error_code error;

    // Each thread lists the children it forked, so every task is read; an unreadable folder leaves
    // the list empty.
    for (const auto& task : std::filesystem::directory_iterator ("/proc/self/task", error))
    {
        std::ifstream children (task.path() / "children");
        for (pid_t child = 0; children >> child;)
            if (commandLineOf (child).find ("--juce-gtkwebkitfork-child") != std::string::npos)
                helpers.push_back (child);
    }
    return helpers;
}

char processState (pid_t pid)
{
    std::ifstream stat (procFolder (pid) + "/stat");
    std::string text ((std::istreambuf_iterator<char> (stat)), std::istreambuf_iterator<char>());
    const auto nameEnd = text.rfind (')'); // the name may hold spaces and brackets
    // The state follows the closing bracket and a space, so "12 (a) b) S 1" gives 'S'; an empty
    // file gives 0.
    return nameEnd == std::string::npos || nameEnd + 2 >= text.size() ? 0 : text[nameEnd + 2];
}

std::vector<PipeEnd> pipeEndsOf (pid_t pid)
{
    const auto folder = procFolder (pid);
    const std::string pipePrefix = "pipe:[";
    std::vector<PipeEnd> ends;
    std::error_code error;

    for (const auto& entry : std::filesystem::directory_iterator (folder + "/fd", error))
    {
        // A pipe's link reads like "pipe:[4567]"; stoul stops at the closing bracket.
        const auto target = std::filesystem::read_symlink (entry.path(), error).string();
        if (error || target.rfind (pipePrefix, 0) != 0)
            continue;

        const auto fd = entry.path().filename().string();
        ends.push_back (
            { std::stoi (fd), std::stoul (target.substr (pipePrefix.size())), opensForWriting (folder, fd) });
    }
    return ends;
}

std::vector<PipeEnd> hostEndsOfHelperPipes (pid_t helper)
{
    std::istringstream words (commandLineOf (helper));
    std::vector<int> helperEnds;
    std::string word;
    // Skips to the flag, then keeps at most two descriptor numbers after it.
    while (words >> word && word != "--juce-gtkwebkitfork-child")
        continue;
    for (int fd; helperEnds.size() < 2 && words >> fd;)
        helperEnds.push_back (fd);

    const auto theirs = pipeEndsOf (helper);
    std::vector<PipeEnd> hostEnds;
    // This process may hold both ends of a shared pipe, and each matching end is kept.
    for (const auto& end : pipeEndsOf (0))
        for (const auto& their : theirs)
            if (their.inode == end.inode
                && std::find (helperEnds.begin(), helperEnds.end(), their.fd) != helperEnds.end())
                hostEnds.push_back (end);
    return hostEnds;
}
