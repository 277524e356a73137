// The sample host's command line as a user types it: what it cannot do it
// refuses with exit status 1 and a message, and then no file is left; files
// it reports as captured are the ones this run wrote.
#include "support/RendererFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string errors;
    std::string output;
};

// The lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

class SampleHostCommandLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        // build/<dir>/tests/output -> build/<dir>/examples/velk_sample
        m_program = velk_test::OutputPath("../../examples/velk_sample");
        if (!velk_test::FileExists(m_program))
            GTEST_SKIP() << "velk_sample is not built";
        m_dir = velk_test::OutputPath(std::string("sample_cli_") +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }

    // The program run in m_dir with these arguments (each quoted for the
    // shell), after the shell commands of setUp.
    Outcome Start(const std::vector<std::string>& arguments, const std::string& setUp = "")
    {
        std::string command = "cd '" + m_dir + "' && " + setUp + " '" + m_program + "'";
        for (const std::string& a : arguments)
            command += " '" + a + "'";
        // Both streams beside the folder, not in it.
        const std::string errors = m_dir + "_stderr.txt";
        const std::string output = m_dir + "_stdout.txt";
        command += " > '" + output + "' 2> '" + errors + "'";
        Outcome run;
        const int raw = std::system(command.c_str());
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        const std::vector<std::uint8_t> bytes = velk_test::ReadFileBytes(errors);
        run.errors.assign(bytes.begin(), bytes.end());
        const std::vector<std::uint8_t> printed = velk_test::ReadFileBytes(output);
        run.output.assign(printed.begin(), printed.end());
        return run;
    }

    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(m_dir))
            names.push_back(fs::relative(entry.path(), m_dir).string());
        return names;
    }

    std::string m_program;
    std::string m_dir;
};

// Only the whole text of a number, in its range, is a number.
TEST_F(SampleHostCommandLine, NumbersAreReadWholeAndInRange)
{
    const struct {
        const char* option;
        const char* value;
    } kCases[] = {
        {"--frames", "10abc"}, {"--frames", "1e3"},     {"--frames", "4294967297"}, {"--frames", "0"},
        {"--frames", "-5"},    {"--frames", ""},        {"--frames", " 7"},         {"--frames", "+7"},
        {"--frames", "1000001"},
        {"--size", "64x48junk"}, {"--size", "64"},      {"--size", "x48"},          {"--size", "15x48"},
        {"--size", "8193x16"},   {"--size", "1e2x48"},  {"--size", "64x48x2"},      {"--size", "4294967360x48"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.option) + " '" + c.value + "'");
        const Outcome run = Start({c.option, c.value, "--output", "scene.bmp"});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.errors.find(std::string("velk_sample: ") + c.option), std::string::npos) << run.errors;
        EXPECT_TRUE(Files().empty());
    }
    // The edges of the ranges are numbers.
    const Outcome run = Start({"--frames", "1", "--size", "16x16", "--output", "edge.bmp"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(fs::is_regular_file(m_dir + "/edge.bmp"));
}

// An option given last without its value: one line, the same words for
// every option, exit status 1 and no file.
TEST_F(SampleHostCommandLine, AMissingValueIsOneMessageForEveryOption)
{
    for (const char* option : {"--size", "--frames", "--output", "--scene", "--plugin"}) {
        SCOPED_TRACE(option);
        const Outcome run = Start({"--frames", "1", option});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(Lines(run.errors), (std::vector<std::string>{std::string("velk_sample: ") + option + " needs a value"}))
            << run.errors;
        EXPECT_TRUE(Files().empty());
    }
}

// --help and -h print the same usage, which names both, on stdout and exit
// 0 before anything runs; an unknown option prints it on stderr and exits 1.
TEST_F(SampleHostCommandLine, HelpIsInTheUsageAndBothSpellingsPrintIt)
{
    const Outcome help = Start({"--help", "--frames", "1"});
    EXPECT_EQ(help.status, 0) << help.errors;
    EXPECT_TRUE(help.errors.empty()) << help.errors;
    const std::vector<std::string> lines = Lines(help.output);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("usage: velk_sample ", 0), 0u) << lines[0];
    EXPECT_NE((lines[0] + lines[1]).find("[--help]"), std::string::npos) << lines[0] << "\n" << lines[1];
    EXPECT_NE(help.output.find("\n  --help, -h "), std::string::npos) << help.output;

    const Outcome shortHelp = Start({"-h"});
    EXPECT_EQ(shortHelp.status, 0);
    EXPECT_EQ(shortHelp.output, help.output);

    const Outcome unknown = Start({"--frames", "1", "--halp"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(Lines(unknown.errors).at(0), "velk_sample: unknown option --halp");
    EXPECT_NE(unknown.errors.find(lines[0]), std::string::npos) << unknown.errors;
    EXPECT_TRUE(Files().empty());
}

// A name it cannot write exits 1 and leaves nothing, neither where it points
// nor in the caller's folder.
TEST_F(SampleHostCommandLine, UnusableOutputNamesExitOneAndLeaveNothing)
{
    fs::create_directories(m_dir + "/folder.bmp");
    fs::create_directories(m_dir + "/taken");
    fs::create_directories(m_dir + "/taken/sceneCapture.ppm");
    const struct {
        const char* output;
        const char* message;
    } kCases[] = {
        {"", "ending in .bmp"},
        {".bmp", "ending in .bmp"},
        {"scene.png", "ending in .bmp"},
        {"folder.bmp", "is a directory"},             // an existing directory
        {"taken", "ending in .bmp"},                  // an existing directory, no .bmp
        {"taken/scene.bmp", "is a directory"},        // the PPM's name is a directory
        {"missing/scene.bmp", "no directory"},
        {"/proc/velk_scene.bmp", "could not be written"},   // no file can be made there, even by root
        // The BMP's name fits, the PPM's is one byte too long for a file name.
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
         "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
         "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.bmp", "cannot be used"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string("--output '") + c.output + "'");
        const Outcome run = Start({"--frames", "1", "--size", "32x32", "--output", c.output});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
        const std::vector<std::string> left = Files();
        EXPECT_EQ(left, (std::vector<std::string>{"folder.bmp", "taken", "taken/sceneCapture.ppm"}))
            << "first: " << (left.empty() ? "" : left[0]);
        EXPECT_TRUE(fs::is_directory(m_dir + "/folder.bmp"));
    }
}

// Files of an earlier run are not this run's: they are replaced, and a run
// that fails leaves none of them to be taken for its own.
TEST_F(SampleHostCommandLine, FilesOfAnEarlierRunNeverCountAsWritten)
{
    const std::string bmp = m_dir + "/scene.bmp";
    const std::string ppm = m_dir + "/sceneCapture.ppm";
    auto stale = [&] {
        for (const std::string& name : {bmp, ppm}) {
            std::FILE* f = std::fopen(name.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fputs("earlier run", f);
            std::fclose(f);
        }
    };

    stale();
    Outcome run = Start({"--frames", "1", "--size", "32x16", "--output", "scene.bmp", "--plugin", "no_such_renderer.so"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Files().empty());

    stale();
    run = Start({"--frames", "1", "--size", "32x16", "--output", "scene.bmp"});
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<std::uint8_t> written = velk_test::ReadFileBytes(bmp);
    ASSERT_EQ(written.size(), 54u + 32u * 3u * 16u);
    EXPECT_EQ(written[0], 'B');
    const std::vector<std::uint8_t> picture = velk_test::ReadFileBytes(ppm);
    ASSERT_GT(picture.size(), 32u * 16u * 3u);
    EXPECT_EQ(picture[0], 'P');
}

// Captures cut short (here by a file size limit of 1 KiB, the kind of end a
// full disk makes) are not reported as written and do not stay behind.
TEST_F(SampleHostCommandLine, CapturesCutShortAreRemoved)
{
    // SIGXFSZ ignored: a write past the limit fails instead of ending the program.
    const Outcome run = Start({"--frames", "1", "--size", "64x64", "--output", "scene.bmp"}, "trap '' XFSZ; ulimit -f 1;");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("could not be written"), std::string::npos) << run.errors;
    EXPECT_TRUE(Files().empty());
}

} // namespace
#endif
