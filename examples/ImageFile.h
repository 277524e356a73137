// RGB pictures as files and their comparison: what the reference-image tests
// and the on-screen check need.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velk_sample {

// RGB bytes, top row first (the PPM order).
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    const std::uint8_t* at(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
    std::uint8_t* at(int x, int y) { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
};

// Binary PPM (P6, maxval 255; comment lines allowed in the header).
bool ReadPpm(const std::string& path, RgbImage& image);
bool WritePpm(const std::string& path, const RgbImage& image);

// RGBA rows bottom row first (what glReadPixels gives) to an RgbImage.
RgbImage FromBottomUpRgba(const std::vector<std::uint8_t>& rgba, int width, int height);

struct Comparison {
    bool sameSize = false;
    int outliers = 0;       // pixels with a channel off by more than the tolerance
    int edgeOutliers = 0;   // ... of which lie where the expected picture has an edge
    int worst = 0;          // the largest channel difference
    RgbImage difference;    // the expected picture dimmed, outliers in red
};

// Compares `actual` with `expected`, channel by channel.
Comparison Compare(const RgbImage& expected, const RgbImage& actual, int tolerance);

// Mean of the three channels over a (2r+1)-pixel square at (x, y).
double MeanLevel(const RgbImage& image, int x, int y, int r);

} // namespace velk_sample
