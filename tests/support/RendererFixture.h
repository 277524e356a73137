// A test's view of the renderer as the engine sees it: the plug-in loaded
// through its exports, a real context on an offscreen window.
#pragma once

#include "host/Corvale.h"
#include "platform/GL.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velk_test {

struct MessageBoxRecord {
    std::string text;     // as the plug-in passed it (Windows-1252)
    std::string caption;
    unsigned style;
};

// Every box shown since the last ClearMessageBoxes (the fixture installs the
// recorder, so nothing reaches stderr).
const std::vector<MessageBoxRecord>& MessageBoxes();
void ClearMessageBoxes();
void InstallMessageBoxRecorder();

// Reads glGetError until it says GL_NO_ERROR (several errors can be queued).
std::vector<GLenum> DrainGLErrors();

// RGBA bytes of the back buffer at (x, y), y counted from the bottom.
std::array<std::uint8_t, 4> ReadPixel(int x, int y);
// The whole back buffer as RGBA rows, bottom row first.
std::vector<std::uint8_t> ReadPixels(int width, int height);

// Binary-file helpers.
std::vector<std::uint8_t> ReadFileBytes(const std::string& path);
bool FileExists(const std::string& path);
// A path under the build tree's test output directory.
std::string OutputPath(const std::string& name);

class RendererTest : public ::testing::Test {
protected:
    explicit RendererTest(int width = 64, int height = 48) : m_width(width), m_height(height) {}

    void SetUp() override;
    void TearDown() override;

    // Loads the plug-in and makes the window without a context.
    void LoadWithoutContext();
    // CreateContext(dc, mode) and DetectCapabilities.
    bool CreateContext(std::int32_t mode = 1);

    // CreateContext(dc, 0) again as on a driver without the named entry
    // points: wglGetProcAddress answers null for them while the renderer
    // loads its table. The fixture's SetUp has made a context already.
    bool RecreateContextWithout(std::vector<std::string> missing);

    // Whether SetUp makes the context; a test fixture may say no.
    virtual bool MakesContext() const { return true; }

    CorvaleNS::IRenderer& R() { return *m_renderer; }

    int m_width;
    int m_height;
    std::unique_ptr<CorvaleNS::CPlugin> m_plugin;
    CorvaleNS::IRenderer* m_renderer = nullptr;
    HWND m_window = nullptr;
    HDC m_dc = nullptr;
};

} // namespace velk_test

#define EXPECT_NO_GL_ERROR() EXPECT_EQ(::velk_test::DrainGLErrors(), std::vector<GLenum>{})
