/*
 * Keeps the one session the benchmarks share, resets the OpenGL state and builds benchmark names
 * and output paths. The session and the workload list are function-local statics, made on first
 * use and handed out by reference. The session's renderer must be set before ResetState, which
 * calls through it.
 */
#include "Session.h"
#include "RawOps.h"

#include <algorithm>

namespace velk_bench {

Session& GetSession()
{
    static Session session;
    return session;
}

void ResetState(int viewportWidth, int viewportHeight)
{
    R().EnableLighting(false);
    glViewport(0, 0, viewportWidth, viewportHeight);
    // Counts down from 3 so that unit 0 is the one left active after the loop.
    for (int unit = 3; unit >= 0; --unit) {
        gl.ActiveTexture(GL_TEXTURE0_ARB + unit);
        glDisable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
    }
    // Client arrays have their own unit selector: the texture coordinate array disabled below is
    // unit 0's.
    gl.ClientActiveTexture(GL_TEXTURE0_ARB);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.BindBuffer(GL_ARRAY_BUFFER_ARB, 0);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    for (GLenum cap : {GL_DEPTH_TEST, GL_STENCIL_TEST, GL_LIGHTING, GL_LIGHT0, GL_CULL_FACE, GL_BLEND,
                       GL_LINE_SMOOTH, GL_LINE_STIPPLE, GL_POLYGON_OFFSET_FILL})
        glDisable(cap);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDepthFunc(GL_LESS);
    glShadeModel(GL_SMOOTH);
    glLineWidth(1.0f);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // Waits for everything issued so far, so that none of it runs on into what is timed next.
    glFinish();
}

std::string OutputFile(const std::string& name)
{
    return GetSession().outputDir + "/" + name;
}

const char* WayName(Way way)
{
    switch (way) {
    case Way::Plugin: return "plugin";
    case Way::Raw: return "raw";
    case Way::Floor: return "floor";
    }
    return "?";
}

namespace {
std::vector<std::string>& Workloads()
{
    static std::vector<std::string> workloads;
    return workloads;
}
} // namespace

const std::vector<std::string>& WorkloadOrder()
{
    return Workloads();
}

std::string BenchName(const char* workload, Way way)
{
    std::vector<std::string>& w = Workloads();
    // Compares text, not pointers: naming "fill" for Plugin and then Raw gives "fill/plugin" and
    // "fill/raw" but one entry, placed by the first call.
    if (std::find(w.begin(), w.end(), workload) == w.end())
        w.push_back(workload);
    return std::string(workload) + "/" + WayName(way);
}

} // namespace velk_bench
