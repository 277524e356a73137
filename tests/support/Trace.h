// Call traces: a scenario of tests/trace/ runs under apitrace and the GL calls
// it made between its two markers come back as text, one call per line, as
// `apitrace dump` prints them (core enum names, e.g. GL_ARRAY_BUFFER).
#pragma once

#include <string>
#include <vector>

namespace velk_test {

// Runs the scenario and returns its calls; a failed run is a test failure
// and returns an empty list.
std::vector<std::string> TraceScenario(const std::string& name);

// Only the calls whose names start with one of the prefixes.
std::vector<std::string> FilterCalls(const std::vector<std::string>& calls, const std::vector<std::string>& prefixes);

} // namespace velk_test
