/*
 * Launches another program as a child process and reports the outcome as one small number, which
 * the second function turns into message text. The errno mapping yields values from 0 to 3 only,
 * so a failed start cannot be taken for success.
 */
#include "app/companion_program.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kStarted = 33;

int ResultOfErrno(int error)
{
    switch (error) {
    case ENOMEM: return 0;
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    default: return 1;
    }
}

}  // namespace

int StartCompanionProgram(const std::string& name)
{
    if (name.empty() || name.find('/') != std::string::npos)
        return 2;  // only a bare program name, looked up in the PATH
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>(name.c_str()), nullptr};
    const int error = posix_spawnp(&pid, name.c_str(), nullptr, nullptr, argv, environ);
    if (error != 0)
        return ResultOfErrno(error);
    // Reaps the child when it ends, so no zombie stays behind.
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt the wait, so EINTR waits again; another failure ends the thread.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return kStarted;
}

std::string CompanionStartMessage(int result)
{
    if (result > 32)
        return {};
    switch (result) {
    case 0: return "Out of memory";
    case 2: return "File not found";
    case 3: return "Path not found";
    default: return "Error in WinExec";
    }
}
