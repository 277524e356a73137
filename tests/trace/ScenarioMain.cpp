/*
 * Runs the one scenario named on the command line, so that each has a process and an OpenGL
 * context of its own. Registrar files functions by name; main finds the one asked for, loads the
 * plug-in, sets up a 64x48 offscreen window and passes the renderer on. Begin and End mark the
 * stretch of calls that counts.
 */
#include "trace/Scenario.h"
#include "platform/GL.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace velk_trace {

namespace {

// Built on first use, so a Registrar constructed during static initialisation in another source
// file finds the table ready.
std::map<std::string, ScenarioFunction>& scenarios()
{
    static std::map<std::string, ScenarioFunction> table;
    return table;
}

void marker(const char* text)
{
    // A debug-message marker: recorded by the tracer, ignored by the driver.
    using InsertFn = void(APIENTRY*)(GLenum, GLenum, GLuint, GLenum, GLsizei, const GLchar*);
    // Looked up once, at the first marker. wglGetProcAddress needs a current context, so Begin
    // must not run before CreateContext.
    static auto insert = reinterpret_cast<InsertFn>(wglGetProcAddress("glDebugMessageInsert"));
    if (insert)
        insert(GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_MARKER, 0, GL_DEBUG_SEVERITY_NOTIFICATION, -1, text);
}

int quietBox(HWND, const char*, const char*, UINT) { return IDOK; }

} // namespace

Registrar::Registrar(const char* name, ScenarioFunction function)
{
    scenarios()[name] = function;
}

void Begin() { marker("VELK_BEGIN"); }
void End() { marker("VELK_END"); }

} // namespace velk_trace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s scenario\n", argv[0]);
        return 2;
    }
    auto it = velk_trace::scenarios().find(argv[1]);
    if (it == velk_trace::scenarios().end()) {
        std::fprintf(stderr, "no scenario '%s'\n", argv[1]);
        return 2;
    }
    // Set before the plug-in loads, so that its message boxes are answered with OK and cannot
    // stall the run.
    SetMessageBoxHandler(&velk_trace::quietBox);
    int status = 0;
    {
        CorvaleNS::CPlugin plugin(VELK_PLUGIN_PATH);
        CorvaleNS::IRenderer* renderer = CorvaleNS::IRenderer::Get();
        HWND window = CreateOffscreenWindow(64, 48);
        HDC dc = GetDC(window);
        if (!renderer || !window || !dc) {
            std::fprintf(stderr, "no renderer or window\n");
            return 1;
        }
        renderer->CreateContext(dc, 0);
        renderer->DetectCapabilities();
        renderer->SetViewport(64, 48);
        it->second(*renderer);
        glFinish();
    }
    return status;
}
