// Running parts of a test in child processes: a program with arguments (many
// at a time), or a function in a forked copy of the test. A child that dies
// takes only itself down, and its report says how it ended.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace velk_faults {

struct TChildResult {
    bool exited = false;  // ended through exit (else through a signal)
    int code = -1;        // the exit status, when exited
    int signal = 0;       // the signal, when not
    std::string output;   // what it wrote on stdout and stderr

    // "exit 0", "signal 11 (Segmentation fault)"
    std::string How() const;
};

// Runs each command (argv[0] a path), at most `parallel` at once, and gives
// their results in the order of the commands.
std::vector<TChildResult> RunPrograms(const std::vector<std::vector<std::string>>& commands, int parallel);

// Runs body in a forked child of this process; what it writes to the file
// descriptor it is given is the output, its result the exit status (the child
// ends with _exit, running nothing of the parent's at exit). Fork only from a
// process that has not started the driver: its threads do not follow.
TChildResult RunForked(const std::function<int(int report)>& body);

// A fresh directory under the system's temporary folder; RemoveTree deletes
// it with what it holds.
std::string MakeTempDir(const char* stem);
void RemoveTree(const std::string& path);

} // namespace velk_faults
