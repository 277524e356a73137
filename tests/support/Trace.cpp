/*
 * Records a scenario with apitrace, dumps the trace to text and keeps the lines between the two
 * markers. The steps pass data through files sharing one base path: .trace from recording, .txt
 * from dumping, with .log kept for diagnosis. If either command fails, the running test fails and
 * the list is empty.
 */
#include "support/Trace.h"
#include "support/RendererFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace velk_test {

namespace {

int run(const std::string& command)
{
    return std::system(command.c_str());
}

} // namespace

std::vector<std::string> TraceScenario(const std::string& name)
{
    const std::string base = OutputPath("trace_" + name);
    const std::string trace = base + ".trace";
    const std::string dump = base + ".txt";
    // A trace left by an earlier run must not be dumped as this run's result.
    std::remove(trace.c_str());
    const std::string record = "LP_NUM_THREADS=2 apitrace trace --api egl -o '" + trace + "' '" +
                               VELK_TRACE_SCENARIOS + "' '" + name + "' > '" + base + ".log' 2>&1";
    if (run(record) != 0) {
        ADD_FAILURE() << "recording scenario " << name << " failed: " << record << " (see " << base << ".log)";
        return {};
    }
    const std::string print = "apitrace dump --color=never --call-nos=no --arg-names=no '" + trace + "' > '" +
                              dump + "' 2>/dev/null";
    if (run(print) != 0) {
        ADD_FAILURE() << "dumping trace of " << name << " failed";
        return {};
    }
    std::ifstream in(dump);
    std::vector<std::string> calls;
    std::string line;
    bool inside = false;
    bool sawEnd = false;
    while (std::getline(in, line)) {
        if (line.find("\"VELK_BEGIN\"") != std::string::npos) {
            inside = true;
            continue;
        }
        if (line.find("\"VELK_END\"") != std::string::npos) {
            sawEnd = true;
            break;
        }
        // Drops setup calls before the begin marker and calls apitrace marks as fake, which the
        // scenario did not issue itself.
        if (!inside || line.empty() || line.find("// fake") != std::string::npos)
            continue;
        // apitrace prints a return value as "call(...) = value".
        calls.push_back(line);
    }
    // Here the test fails, but the calls gathered so far are still returned.
    if (!sawEnd)
        ADD_FAILURE() << "scenario " << name << " left no end marker in " << dump;
    return calls;
}

std::vector<std::string> FilterCalls(const std::vector<std::string>& calls, const std::vector<std::string>& prefixes)
{
    std::vector<std::string> kept;
    for (const auto& call : calls)
        for (const auto& prefix : prefixes)
            if (call.compare(0, prefix.size(), prefix) == 0) {
                kept.push_back(call);
                // Stops at the first match, so a call fitting both "glBind" and "glBindBuffer" is
                // kept once.
                break;
            }
    return kept;
}

} // namespace velk_test
