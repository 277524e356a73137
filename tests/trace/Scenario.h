// Scenarios for the call tracer. Each runs with the plug-in loaded and a
// context on a 64x48 offscreen window; the calls between Begin() and End()
// are what the test compares.
//
//   VELK_SCENARIO(cached_set_color) {
//       r.SetColor(...);          // set-up, not compared
//       velk_trace::Begin();
//       r.SetColor(...);          // compared
//       velk_trace::End();
//   }
#pragma once

#include "host/Corvale.h"

namespace velk_trace {

using ScenarioFunction = void (*)(CorvaleNS::IRenderer& r);

struct Registrar {
    Registrar(const char* name, ScenarioFunction function);
};

void Begin();
void End();

} // namespace velk_trace

#define VELK_SCENARIO(name)                                                          \
    static void velk_scenario_##name(CorvaleNS::IRenderer& r);                       \
    static ::velk_trace::Registrar velk_registrar_##name(#name, &velk_scenario_##name); \
    static void velk_scenario_##name(CorvaleNS::IRenderer& r)
