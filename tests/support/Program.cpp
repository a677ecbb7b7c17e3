/*
 * Starts child programs directly with posix_spawnp, gathers what they print through two pipes and
 * turns the exit status into a ProgramResult. runProgram spawns the child, lets drain read both
 * pipes to their end, and then waits for it; runChecked builds on that and throws on a nonzero
 * code. hasProgram searches the PATH folders without starting anything.
 */
#include "support/Program.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace TestSupport {
namespace {

// Polls both pipes together: reading one to its end first could hang for good if the child filled
// the other and blocked while writing to it.
void drain(int outFd, int errFd, std::string& out, std::string& err) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 0 ? out : err).append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                // poll ignores negative descriptors, so a finished pipe stops waking the loop
                // while the other is still open.
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

} // namespace

ProgramResult runProgram(const std::vector<std::string>& arguments, const std::filesystem::path& workingFolder) {
    ProgramResult result;
    if (arguments.empty()) return result;
    int outPipe[2], errPipe[2];
    // Close-on-exec keeps the original pipe ends out of the child, which gets just the dup2 copies
    // on descriptors 1 and 2.
    if (pipe2(outPipe, O_CLOEXEC) != 0) return result;
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return result;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());

    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write ends must be closed before drain runs, since read reports end of file
    // only once no writer is left.
    close(outPipe[1]);
    close(errPipe[1]);
    if (spawned == 0) drain(outPipe[0], errPipe[0], result.output, result.errors);
    close(outPipe[0]);
    close(errPipe[0]);
    if (spawned != 0) return result;

    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
}

ProgramResult runChecked(const std::vector<std::string>& arguments, const std::filesystem::path& workingFolder) {
    ProgramResult result = runProgram(arguments, workingFolder);
    if (result.exitCode != 0) throw std::runtime_error(arguments.front() + " failed: " + result.errors);
    return result;
}

bool hasProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::stringstream folders(path);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (!folder.empty() && access((std::filesystem::path(folder) / name).c_str(), X_OK) == 0) return true;
    }
    return false;
}

} // namespace TestSupport
