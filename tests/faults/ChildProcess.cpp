/*
 * Starts child processes, collects what they write and turns their wait status into a TChildResult
 * through decode. RunPrograms sends each program's output to a file of its own in a temporary
 * directory and reads it once that child has ended; RunForked reads a pipe until it closes and
 * then waits for its one child. The temporary directory comes from MakeTempDir and goes with
 * RemoveTree.
 */
#include "faults/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>

extern char** environ;

namespace velk_faults {

namespace {

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void decode(int status, TChildResult& result)
{
    result.exited = WIFEXITED(status);
    result.code = result.exited ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

} // namespace

std::string TChildResult::How() const
{
    if (exited)
        return "exit " + std::to_string(code);
    return "signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
}

// Keeps up to parallel children going, and at least one even if parallel is 0 or less. With 2
// allowed and three commands, 0 and 1 start, and 2 starts when either ends; running maps the pid
// back to the command's index. The wait takes any child of this process, so a child started
// elsewhere would be reaped here and its status dropped.
std::vector<TChildResult> RunPrograms(const std::vector<std::vector<std::string>>& commands, int parallel)
{
    std::vector<TChildResult> results(commands.size());
    const std::string dir = MakeTempDir("velk-children");
    std::map<pid_t, std::size_t> running;
    std::size_t next = 0;
    auto outputOf = [&dir](std::size_t i) { return dir + "/" + std::to_string(i) + ".out"; };
    while (next < commands.size() || !running.empty()) {
        while (next < commands.size() && static_cast<int>(running.size()) < std::max(parallel, 1)) {
            const std::size_t i = next++;
            std::vector<char*> argv;
            for (const std::string& a : commands[i])
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            const std::string out = outputOf(i);
            posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // Sharing one open file, and so one offset, keeps stdout and stderr from writing over
            // each other.
            posix_spawn_file_actions_adddup2(&actions, 1, 2);
            pid_t pid = 0;
            const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
            posix_spawn_file_actions_destroy(&actions);
            // posix_spawn returns the error number itself. A command that did not start takes up
            // no place in running, so the next one is tried at once.
            if (failed != 0) {
                results[i].output = std::string("cannot start ") + argv[0] + ": " + std::strerror(failed);
                continue;
            }
            running[pid] = i;
        }
        // Reached when the last commands all failed to start: there is no child to wait for, and
        // the outer loop ends.
        if (running.empty())
            continue;
        int status = 0;
        const pid_t done = waitpid(-1, &status, 0);
        if (done < 0)
            break;
        auto it = running.find(done);
        if (it == running.end())
            continue;
        decode(status, results[it->second]);
        results[it->second].output = slurp(outputOf(it->second));
        running.erase(it);
    }
    RemoveTree(dir);
    return results;
}

TChildResult RunForked(const std::function<int(int report)>& body)
{
    TChildResult result;
    int fds[2];
    if (pipe(fds) != 0) {
        result.output = "no pipe";
        return result;
    }
    // Text still buffered would otherwise be copied into the child and could be written twice.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // A child that hangs ends by itself (SIGALRM) instead of holding the test.
        alarm(60);
        // Stays 1 if body throws, so an exception shows as a failed exit.
        int code = 1;
        try {
            code = body(fds[1]);
        } catch (const std::exception& e) {
            dprintf(fds[1], "the child threw: %s\n", e.what());
        } catch (...) {
            dprintf(fds[1], "the child threw\n");
        }
        close(fds[1]);
        _exit(code);
    }
    // The parent's copy of the write end must go, or the read below would never see the end of the
    // pipe.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        result.output = "no fork";
        return result;
    }
    char buffer[4096];
    // Reads to the end before waiting: a child with more output than the pipe holds would block,
    // and waiting first would hang both.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        result.output.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    decode(status, result);
    return result;
}

std::string MakeTempDir(const char* stem)
{
    std::error_code error;
    std::string base = std::filesystem::temp_directory_path(error).string();
    if (error || base.empty())
        base = "/tmp";
    std::string pattern = base + "/" + stem + "-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable, terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr)
        return std::string();
    return std::string(name.data());
}

void RemoveTree(const std::string& path)
{
    std::error_code error;
    // MakeTempDir gives an empty path when it fails; there is then nothing to delete.
    if (!path.empty())
        std::filesystem::remove_all(path, error);
}

} // namespace velk_faults
