#include "trace/Scenario.h"

// The host deletes the renderer while its context is current: the
// destructor clears the buffers before it lets the context go.
VELK_SCENARIO(renderer_destroyed)
{
    (void)r;
    velk_trace::Begin();
    CorvaleNS::IRenderer::Destroy();
    velk_trace::End();
}
