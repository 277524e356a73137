// The sample host as a user runs it on Windows: velk_sample.exe started in a
// folder of its own with neither --plugin nor --output, so that it loads
// VelkOpenGL.dll from beside itself and writes its captures to the current
// directory. Its Shutdown message boxes are the system's real, modal boxes:
// this program answers them as a user would, pressing OK in each, and checks
// what they said. The capture of the full scene must match the reference
// picture that the Linux build rendered, within the reference test's
// tolerance.
#include "examples/ImageFile.h"
#include "support/RendererFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// As the reference test compares (tests/test_reference_scenes.cpp).
constexpr int kWidth = 256;
constexpr int kHeight = 192;
constexpr int kTolerance = 2;
constexpr int kEdgeOutliers = kWidth * kHeight / 400;

struct Box {
    std::wstring text;
    std::wstring caption;
    bool icon = false;
};

std::string ReferencePath()
{
    const std::string here = __FILE__;
    const std::string tests = here.substr(0, here.find_last_of("/\\"));
    return tests.substr(0, tests.find_last_of("/\\")) + "/reference/full.ppm";
}

// velk_sample.exe lies beside this program, as every program of the build does.
std::wstring SampleProgram()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L"\\/") + 1) + L"velk_sample.exe";
}

std::wstring WindowText(HWND window)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, &text[0], static_cast<int>(text.size()))));
    return text;
}

std::wstring ClassName(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// The text and the icon of a message box are static controls.
BOOL CALLBACK ReadBoxControl(HWND control, LPARAM out)
{
    Box& box = *reinterpret_cast<Box*>(out);
    if (_wcsicmp(ClassName(control).c_str(), L"Static") != 0 || !IsWindowVisible(control))
        return TRUE;
    if ((GetWindowLongW(control, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
        box.icon = box.icon || SendMessageW(control, STM_GETICON, 0, 0) != 0;
    else if (box.text.empty())
        box.text = WindowText(control);
    return TRUE;
}

struct BoxSearch {
    DWORD process;
    std::vector<HWND> boxes;
};

BOOL CALLBACK FindProcessBoxes(HWND window, LPARAM out)
{
    BoxSearch& search = *reinterpret_cast<BoxSearch*>(out);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == search.process && IsWindowVisible(window) && ClassName(window) == L"#32770")
        search.boxes.push_back(window);
    return TRUE;
}

struct SampleRun {
    DWORD exitCode = 0;
    bool finished = false;
    std::vector<Box> boxes;
};

// Starts the program in `folder` with its output streams to files there, and
// answers each of its message boxes with OK until it ends.
SampleRun RunAnsweringBoxes(const std::wstring& program, const std::wstring& arguments, const std::wstring& folder)
{
    SampleRun run;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE out = CreateFileW((folder + L"\\out.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE err = CreateFileW((folder + L"\\err.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                                        folder.c_str(), &startup, &process);
    CloseHandle(out);
    CloseHandle(err);
    if (!started) {
        ADD_FAILURE() << "cannot start the sample host (error " << GetLastError() << ")";
        return run;
    }
    std::vector<HWND> answered;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (WaitForSingleObject(process.hProcess, 20) == WAIT_TIMEOUT) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the sample host did not end; " << run.boxes.size() << " boxes answered";
            TerminateProcess(process.hProcess, 99);
            WaitForSingleObject(process.hProcess, INFINITE);
            break;
        }
        BoxSearch search{process.dwProcessId, {}};
        EnumWindows(&FindProcessBoxes, reinterpret_cast<LPARAM>(&search));
        for (HWND window : search.boxes) {
            bool seen = false;
            for (HWND a : answered)
                seen = seen || a == window;
            if (seen)
                continue;
            Box box;
            box.caption = WindowText(window);
            EnumChildWindows(window, &ReadBoxControl, reinterpret_cast<LPARAM>(&box));
            run.boxes.push_back(box);
            answered.push_back(window);
            PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(window, IDOK)));
        }
    }
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    run.finished = run.exitCode != STILL_ACTIVE;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return run;
}

std::string ReadText(const std::filesystem::path& path)
{
    const std::vector<std::uint8_t> bytes = velk_test::ReadFileBytes(path.string());
    return std::string(bytes.begin(), bytes.end());
}

TEST(WindowsSample, RunsWithItsDefaultsAnswersItsBoxesAndMatchesTheReference)
{
    const std::filesystem::path folder =
        std::filesystem::absolute(velk_test::OutputPath("windows_sample"));
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(std::filesystem::create_directories(folder));

    const SampleRun run = RunAnsweringBoxes(SampleProgram(), L"--size 256x192 --frames 1 --scene full",
                                      folder.wstring());
    const std::string out = ReadText(folder / "out.txt");
    const std::string err = ReadText(folder / "err.txt");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u) << out << err;
    EXPECT_NE(out.find("Captured scene.bmp and sceneCapture.ppm"), std::string::npos) << out << err;

    // Shutdown's two boxes, in order, as the system showed them: the device
    // context came from the window, so it is given back to the window.
    ASSERT_EQ(run.boxes.size(), 2u) << out << err;
    EXPECT_EQ(run.boxes[0].caption, L"COGLRenderer");
    EXPECT_EQ(run.boxes[0].text, L"wglMakeCurrent(NULL, NULL)");
    EXPECT_FALSE(run.boxes[0].icon);
    EXPECT_EQ(run.boxes[1].caption, L"3D");
    EXPECT_EQ(run.boxes[1].text, L"Lib\u00e9ration du contexte de fen\u00eatre reussie.");
    EXPECT_TRUE(run.boxes[1].icon);

    // The captures went to the current directory.
    EXPECT_EQ(std::filesystem::file_size(folder / "scene.bmp"), 54u + kWidth * kHeight * 3u);
    velk_sample::RgbImage actual;
    ASSERT_TRUE(velk_sample::ReadPpm((folder / "sceneCapture.ppm").string(), actual));
    velk_sample::RgbImage expected;
    ASSERT_TRUE(velk_sample::ReadPpm(ReferencePath(), expected)) << ReferencePath();
    const velk_sample::Comparison result = velk_sample::Compare(expected, actual, kTolerance);
    ASSERT_TRUE(result.sameSize) << actual.width << "x" << actual.height;
    if (result.outliers > 0)
        velk_sample::WritePpm((folder / "difference.ppm").string(), result.difference);
    EXPECT_EQ(result.outliers - result.edgeOutliers, 0)
        << "pixels off by more than " << kTolerance << " away from edges (worst " << result.worst << ")";
    EXPECT_LE(result.edgeOutliers, kEdgeOutliers);
}

} // namespace
