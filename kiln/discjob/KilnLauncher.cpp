#include "KilnLauncher.h"

#include "DiscJobFile.h"

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

bool StartKiln(const std::string& programFolder) {
    std::string folder = programFolder.empty() ? DiscJobProgramFolder() : programFolder;
    if (folder.empty())
        return false;
    std::string program = folder + (folder.back() == '/' ? "" : "/") + kKilnProgramName;
    if (::access(program.c_str(), X_OK) != 0)
        return false;
    // Everything the children need is prepared before fork: between fork and exec only
    // async-signal-safe calls are made, as the client has other threads running.
    char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};

    // Double fork: the burner is re-parented to init, so the client never has to reap it.
    pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        pid_t grandchild = ::fork();
        if (grandchild != 0)
            ::_exit(grandchild < 0 ? 1 : 0);
        ::setsid();
        // The burner must not hold the client's sockets and files open.
        ::syscall(SYS_close_range, 3U, ~0U, 0U);
        ::execv(program.c_str(), argv);
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
