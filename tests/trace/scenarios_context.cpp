#include "trace/Scenario.h"

VELK_SCENARIO(frame_clear)
{
    velk_trace::Begin();
    r.Clear();
    velk_trace::End();
}
