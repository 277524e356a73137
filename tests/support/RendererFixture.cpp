#include "support/RendererFixture.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace velk_test {

namespace {
std::vector<MessageBoxRecord>& boxes()
{
    static std::vector<MessageBoxRecord> records;
    return records;
}

std::vector<std::string>& hiddenEntryPoints()
{
    static std::vector<std::string> names;
    return names;
}

PROC hideEntryPoints(const char* name, PROC found)
{
    for (const std::string& hidden : hiddenEntryPoints())
        if (hidden == name)
            return nullptr;
    return found;
}

int recordBox(HWND, const char* text, const char* caption, UINT style)
{
    boxes().push_back({text ? text : "", caption ? caption : "", style});
    return IDOK;
}
} // namespace

const std::vector<MessageBoxRecord>& MessageBoxes() { return boxes(); }
void ClearMessageBoxes() { boxes().clear(); }
void InstallMessageBoxRecorder() { SetMessageBoxHandler(&recordBox); }

std::vector<GLenum> DrainGLErrors()
{
    std::vector<GLenum> errors;
    for (GLenum e = glGetError(); e != GL_NO_ERROR && errors.size() < 16; e = glGetError())
        errors.push_back(e);
    return errors;
}

std::array<std::uint8_t, 4> ReadPixel(int x, int y)
{
    std::array<std::uint8_t, 4> rgba{};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

std::vector<std::uint8_t> ReadPixels(int width, int height)
{
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return in.good();
}

std::string OutputPath(const std::string& name)
{
    return std::string(VELK_TEST_OUTPUT_DIR) + "/" + name;
}

void RendererTest::LoadWithoutContext()
{
    InstallMessageBoxRecorder();
    ClearMessageBoxes();
    m_plugin = std::make_unique<CorvaleNS::CPlugin>(VELK_PLUGIN_PATH);
    m_renderer = CorvaleNS::IRenderer::Get();
    ASSERT_NE(m_renderer, nullptr);
    m_window = CreateOffscreenWindow(m_width, m_height);
    ASSERT_NE(m_window, nullptr);
    m_dc = GetDC(m_window);
    ASSERT_NE(m_dc, nullptr);
}

bool RendererTest::CreateContext(std::int32_t mode)
{
    const bool result = m_renderer->CreateContext(m_dc, mode);
    m_renderer->DetectCapabilities();
    m_renderer->SetViewport(m_width, m_height);
    return result;
}

bool RendererTest::RecreateContextWithout(std::vector<std::string> missing)
{
    hiddenEntryPoints() = std::move(missing);
    SetProcAddressHook(&hideEntryPoints);
    const bool created = m_renderer->CreateContext(m_dc, 0);
    SetProcAddressHook(nullptr);
    hiddenEntryPoints().clear();
    return created;
}

void RendererTest::SetUp()
{
    LoadWithoutContext();
    if (HasFatalFailure())
        return;
    if (MakesContext()) {
        ASSERT_TRUE(CreateContext(1));
        DrainGLErrors();
    }
}

void RendererTest::TearDown()
{
    m_plugin.reset();  // UnloadPlugin: the engine deletes the renderer
    m_renderer = nullptr;
    if (m_window)
        DestroyWindow(m_window);
    m_window = nullptr;
    m_dc = nullptr;
    SetMessageBoxHandler(nullptr);
}

} // namespace velk_test
