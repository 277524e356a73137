// The allocation sweep: the whole host program of faults/HostProgram.cpp is
// run once refusing nothing, which numbers every allocation made for the
// plug-in and the host library (never the driver's), then once more for each
// number N, refusing the Nth. Each run is a process of its own, so that a
// refusal that breaks the renderer takes down only its run, and the
// sanitizer build's leak check looks at each run at its exit.
//
// After each refusal the program itself checks (see HostProgram.cpp) that
// std::bad_alloc left the call that was refused, that every capture file is
// whole or absent, and that the renderer still draws and captures; here the
// run must end with status 0, report the refusal in the step the counting
// run numbered, and leave no more allocations of ours than that run.
//
// The refusals are grouped by the operation in which they fall, one test a
// group, so that a group whose mend is still to come can wait for it. The
// program runs in two variants: as it is, and with a first context whose
// driver offers few extensions (mipmaps through GLU, and a second context
// that must allocate to take the longer extension text).
#include "faults/ChildProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using velk_faults::TChildResult;

struct TVariant {
    const char* name;
    const char* flag;  // given to the program, or null
};

const TVariant kVariants[] = {{"Plain", nullptr}, {"NarrowFirstContext", "--narrow"}};

void PrintTo(const TVariant& variant, std::ostream* os)
{
    *os << variant.name;
}

struct TGroup {
    const char* name;
    std::vector<std::string> operations;  // the part of a step's name before ':'
};

const std::vector<TGroup>& Groups()
{
    static const std::vector<TGroup> groups = {
        {"PluginLoading", {"LoadPlugin", "UnloadPlugin"}},
        {"Initialize", {"Initialize"}},
        {"SecondContext",
         {"CreateContext", "DetectCapabilities"}},
        {"Textures", {"CreateTexture", "Update"}},
        {"Buffers", {"CreateVertexBuffer", "CreateIndexBuffer", "Lock"}},
        {"Declarations", {"CreateDeclaration"}},
        {"Draws",
         {"SetDeclaration", "SetVertexBuffer", "SetIndexBuffer", "SetTexture", "DrawIndexedPrimitives",
          "DrawPrimitives", "DrawPositions", "DrawPositionsTexCoords", "DrawIndexedPositions",
          "DrawPositionsNormalsArrays", "DrawPositionsNormals", "DrawIndexedPositionsTexCoords",
          "DrawIndexedUserVertices"}},
        {"Frame",
         {"SetViewport", "Frame", "TextureStages", "Matrices", "StencilPresets", "GetDescription", "GetPixel",
          "Present", "DeleteResources", "Shutdown"}},
        {"CaptureBmp", {"CaptureBmp"}},
        {"CapturePpm", {"CapturePpm"}},
    };
    return groups;
}

std::string OperationOf(const std::string& step)
{
    return step.substr(0, step.find(':'));
}

const TGroup* GroupOf(const std::string& step)
{
    const std::string operation = OperationOf(step);
    for (const TGroup& group : Groups())
        if (std::find(group.operations.begin(), group.operations.end(), operation) != group.operations.end())
            return &group;
    return nullptr;
}

// One run of the program, read back from its report.
struct TRun {
    TChildResult child;
    long made = -1;
    long live = -1;
    std::string refused;
    std::string threw;
    std::vector<std::string> failedChecks;
    int passedChecks = 0;
    std::map<long, std::string> stepOf;  // with --list
};

std::string RestOf(const std::string& line, std::size_t from)
{
    return from < line.size() ? line.substr(from) : std::string();
}

TRun Parse(const TChildResult& child)
{
    TRun run;
    run.child = child;
    std::istringstream lines(child.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("MADE ", 0) == 0)
            run.made = std::atol(line.c_str() + 5);
        else if (line.rfind("LIVE ", 0) == 0)
            run.live = std::atol(line.c_str() + 5);
        else if (line.rfind("REFUSED ", 0) == 0)
            run.refused = RestOf(line, 8);
        else if (line.rfind("THREW ", 0) == 0)
            run.threw = RestOf(line, 6);
        else if (line.rfind("CHECK ok ", 0) == 0)
            ++run.passedChecks;
        else if (line.rfind("CHECK FAIL ", 0) == 0)
            run.failedChecks.push_back(RestOf(line, 11));
        else if (line.rfind("ALLOC ", 0) == 0) {
            char* end = nullptr;
            const long n = std::strtol(line.c_str() + 6, &end, 10);
            run.stepOf[n] = end && *end == ' ' ? std::string(end + 1) : std::string();
        }
    }
    return run;
}

std::vector<std::string> Command(const TVariant& variant, const std::string& dir, long refuse, bool list)
{
    std::vector<std::string> command = {VELK_FAULTS_HOST_PROGRAM, "--out", dir};
    if (refuse > 0) {
        command.push_back("--refuse");
        command.push_back(std::to_string(refuse));
    }
    if (list)
        command.push_back("--list");
    if (variant.flag)
        command.push_back(variant.flag);
    return command;
}

// Runs the program for each refusal (0: none), each in a fresh directory.
std::vector<TRun> RunAll(const TVariant& variant, const std::vector<long>& refusals, bool list)
{
    std::vector<std::string> dirs;
    std::vector<std::vector<std::string>> commands;
    for (long n : refusals) {
        dirs.push_back(velk_faults::MakeTempDir("velk-sweep"));
        commands.push_back(Command(variant, dirs.back(), n, list));
    }
    const std::vector<TChildResult> children = velk_faults::RunPrograms(commands, 3);
    for (const std::string& dir : dirs)
        velk_faults::RemoveTree(dir);
    std::vector<TRun> runs;
    for (const TChildResult& child : children)
        runs.push_back(Parse(child));
    return runs;
}

TRun CountingRun(const TVariant& variant)
{
    return RunAll(variant, {0}, true).front();
}

std::string Excerpt(const TRun& run)
{
    std::string text = run.child.How() + "\n";
    std::istringstream lines(run.child.output);
    int kept = 0;
    for (std::string line; std::getline(lines, line) && kept < 40;) {
        if (line.rfind("ALLOC ", 0) == 0 || line.rfind("CHECK ok ", 0) == 0)
            continue;
        text += "  " + line + "\n";
        ++kept;
    }
    return text;
}

class AllocationSweepProgram : public ::testing::TestWithParam<TVariant> {};

// The program refusing nothing: every check passes, allocations of ours are
// numbered in the operations the sweep groups, and none is left at the end.
TEST_P(AllocationSweepProgram, RunsWholeWhenNothingIsRefused)
{
    const TRun run = CountingRun(GetParam());
    ASSERT_TRUE(run.child.exited && run.child.code == 0) << Excerpt(run);
    EXPECT_TRUE(run.failedChecks.empty()) << Excerpt(run);
    EXPECT_GE(run.passedChecks, 10) << Excerpt(run);
    EXPECT_EQ(run.refused, "none");
    EXPECT_EQ(run.threw, "none");
    EXPECT_EQ(run.live, 0) << "allocations of ours left after teardown";
    ASSERT_GT(run.made, 0) << "no allocation of the plug-in or the host library was seen";
    EXPECT_EQ(static_cast<long>(run.stepOf.size()), run.made);
    for (const auto& [n, step] : run.stepOf)
        EXPECT_NE(GroupOf(step), nullptr) << "allocation " << n << " in step \"" << step << "\", which no group sweeps";
}

INSTANTIATE_TEST_SUITE_P(Variants, AllocationSweepProgram, ::testing::ValuesIn(kVariants),
                         [](const ::testing::TestParamInfo<TVariant>& info) { return std::string(info.param.name); });

struct TSweepCase {
    const TVariant* variant;
    const TGroup* group;
};

std::vector<TSweepCase> SweepCases()
{
    std::vector<TSweepCase> cases;
    for (const TVariant& variant : kVariants)
        for (const TGroup& group : Groups())
            cases.push_back({&variant, &group});
    return cases;
}

void PrintTo(const TSweepCase& c, std::ostream* os)
{
    *os << c.variant->name << " " << c.group->name;
}

class AllocationSweep : public ::testing::TestWithParam<TSweepCase> {};

TEST_P(AllocationSweep, EachRefusalReachesTheHostAndLeavesTheRendererWhole)
{
    const TSweepCase& c = GetParam();
    const TRun counting = CountingRun(*c.variant);
    ASSERT_TRUE(counting.child.exited && counting.child.code == 0 && counting.made > 0) << Excerpt(counting);
    std::vector<long> refusals;
    for (const auto& [n, step] : counting.stepOf)
        if (GroupOf(step) == c.group)
            refusals.push_back(n);
    ASSERT_FALSE(refusals.empty()) << "the program makes no allocation of ours in " << c.group->name;

    const std::vector<TRun> runs = RunAll(*c.variant, refusals, false);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const long n = refusals[i];
        const TRun& run = runs[i];
        const std::string& step = counting.stepOf.at(n);
        SCOPED_TRACE("refusing allocation " + std::to_string(n) + " of " + std::to_string(counting.made) +
                     ", in \"" + step + "\"");
        EXPECT_TRUE(run.child.exited && run.child.code == 0) << Excerpt(run);
        EXPECT_TRUE(run.failedChecks.empty()) << Excerpt(run);
        EXPECT_EQ(run.refused, step) << "the runs number the allocations alike";
        EXPECT_EQ(run.threw, step);
        EXPECT_EQ(run.live, counting.live) << "allocations of ours left after teardown";
    }
}

INSTANTIATE_TEST_SUITE_P(Groups, AllocationSweep, ::testing::ValuesIn(SweepCases()),
                         [](const ::testing::TestParamInfo<TSweepCase>& info) {
                             return std::string(info.param.variant->name) + "_" + info.param.group->name;
                         });

} // namespace
