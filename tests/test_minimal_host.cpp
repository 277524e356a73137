// The minimal host (examples/minimal_host.cpp) run as a user runs it, with
// the driver under it failing: a library preloaded in its process makes no
// context, or no texture, available. The host says so and exits with 1,
// without a crash; with the driver whole it draws and exits with 0.
#include "support/RendererFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#if !defined(_WIN32) && defined(VELK_MINIMAL_HOST)
#include <sys/wait.h>

namespace {

struct Outcome {
    int status;  // the exit status; -1 when it did not exit (a signal)
    std::string errors;
};

Outcome RunMinimalHost(const std::string& environment, const std::string& name)
{
    const std::string dir = velk_test::OutputPath("");
    const std::string errors = velk_test::OutputPath("minimal_host_" + name + "_stderr.txt");
    const std::string output = velk_test::OutputPath("minimal_host_" + name + ".bmp");
    // A sanitizer's runtime must come first in the process; the preloaded
    // library comes before it, which it is told to accept.
    const std::string command = "cd '" + dir + "' && ASAN_OPTIONS=\"$ASAN_OPTIONS:verify_asan_link_order=0\" " +
                                environment + " '" + VELK_MINIMAL_HOST + "' '" + VELK_PLUGIN_PATH + "' '" + output +
                                "' > /dev/null 2> '" + errors + "'";
    const int raw = std::system(command.c_str());
    Outcome run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, {}};
    const std::vector<std::uint8_t> bytes = velk_test::ReadFileBytes(errors);
    run.errors.assign(bytes.begin(), bytes.end());
    return run;
}

} // namespace

TEST(MinimalHost, ExitsOneWithAMessageWhenNoContextOrTextureCanBeHad)
{
    const std::string shim = std::string("LD_PRELOAD='") + VELK_DRIVER_SHIM + "'";
    struct Case {
        const char* name;
        std::string environment;
        int status;
        const char* message;  // a line of its errors; null: none expected
    } cases[] = {
        {"whole", shim, 0, nullptr},
        {"no_context", shim + " VELK_DRIVER_SHIM=no_context", 1,
         "minimal_host: no OpenGL context could be made on the window\n"},
        {"no_textures", shim + " VELK_DRIVER_SHIM=no_textures", 1, "minimal_host: the renderer made no texture\n"},
        // An older driver is said, not refused: the host still draws.
        {"old_driver", "MESA_GL_VERSION_OVERRIDE=1.4", 0, "minimal_host: the driver is older than OpenGL 1.5\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = RunMinimalHost(c.environment, c.name);
        EXPECT_EQ(run.status, c.status) << run.errors;
        if (c.message != nullptr) {
            EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
        } else {
            EXPECT_EQ(run.errors.find("minimal_host:"), std::string::npos) << run.errors;
        }
    }
}

#endif
