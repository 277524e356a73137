#include "trace/Scenario.h"

VELK_SCENARIO(frame_clear)
{
    velk_trace::Begin();
    r.Clear();
    velk_trace::End();
}

// Values beyond 255 reach OpenGL unchanged (OpenGL clamps them itself).
VELK_SCENARIO(clear_color_unclamped)
{
    velk_trace::Begin();
    r.SetClearColor(510, 0, 0, 255);
    r.SetClearColor(255, 128, 0, 255);
    velk_trace::End();
}

VELK_SCENARIO(frame_operations)
{
    velk_trace::Begin();
    r.SetViewport(640, 480);
    r.ConvertColor(CorvaleNS::CColor(0x80112233u));  // no OpenGL call
    r.Present();                                     // nothing flushed before
    velk_trace::End();
}
