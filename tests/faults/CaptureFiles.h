// Reading back a capture file as a reader would, to tell a whole file from a
// half-written one: every size the header claims must match what is there.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velk_faults {

struct TCaptureFile {
    bool exists = false;
    bool whole = false;      // the header is well formed and the data as long as it says
    std::string why;         // what is wrong when not whole
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // top row first, 3 bytes a pixel, when whole

    // Red, green, blue of the pixel at (x, y), y counted from the top.
    std::array<std::uint8_t, 3> At(int x, int y) const;
};

TCaptureFile ReadBmp(const std::string& path);
TCaptureFile ReadPpm(const std::string& path);

// "absent", "whole WxH" or "broken: why": for reports.
std::string Describe(const TCaptureFile& file);

} // namespace velk_faults
