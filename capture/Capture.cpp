// Pixel read-back and the capture files. Both captures read the viewport-sized
// area from the window's lower-left corner with one glReadPixels and write
// each file row with one write.
#include "capture/CaptureNames.h"
#include "plugin/OGLRenderer.h"
#include "platform/GL.h"

#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

namespace CorvaleNS {

namespace {

struct TViewportSize {
    std::size_t width;
    std::size_t height;
};

TViewportSize QueryViewportSize()
{
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    return {viewport[2] > 0 ? static_cast<std::size_t>(viewport[2]) : 0,
            viewport[3] > 0 ? static_cast<std::size_t>(viewport[3]) : 0};
}

// The whole area into `pixels`, 3 bytes per pixel, rows packed without gaps,
// bottom row first.
void ReadArea(const TViewportSize& size, GLenum format, unsigned char* pixels)
{
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height), format,
                 GL_UNSIGNED_BYTE, pixels);
}

} // namespace

void COGLRenderer::GetPixel(int x, int y, CColor& color)
{
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    // The engine counts y from the top with the row height - y (not
    // height - 1 - y), and gives x in window coordinates. For a position
    // outside the window the colour is whatever OpenGL leaves in the bytes,
    // which start out black.
    unsigned char rgb[3] = {0, 0, 0};
    glReadPixels(x, viewport[3] - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    color.Set(rgb[0], rgb[1], rgb[2], 255);
}

void COGLRenderer::CaptureBmp(const char* fileName)
{
    const TViewportSize size = QueryViewportSize();

    // The engine builds the headers, whether or not the file can be opened.
    BITMAPFILEHEADER fileHeader{};
    BITMAPINFOHEADER infoHeader{};
    CreerEnteteBmp(static_cast<int>(size.width), static_cast<int>(size.height), fileHeader, infoHeader);

    // Both buffers exist before the file is opened, so that a failed
    // allocation leaves no file with nothing but its headers behind.
    // The read-back buffer is not zero-filled: glReadPixels writes all of it.
    const std::size_t rowBytes = size.width * 3;
    const std::size_t paddedBytes = capture::BmpRowBytes(size.width);
    const std::unique_ptr<unsigned char[]> pixels(new unsigned char[rowBytes * size.height]);
    std::vector<unsigned char> row(paddedBytes != rowBytes ? paddedBytes : 0, 0);  // padding stays zero

    // An unopenable path (a null name among them) writes nothing and is not reported.
    if (fileName == nullptr)
        return;
    std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
    if (file.fail())
        return;

    file.write(reinterpret_cast<const char*>(&fileHeader), sizeof(fileHeader));
    file.write(reinterpret_cast<const char*>(&infoHeader), sizeof(infoHeader));

    ReadArea(size, GL_BGR, pixels.get());
    // Bottom row first, as a BMP with a positive height wants. A row that
    // needs padding goes out through the zero-padded row buffer, one that
    // does not straight from the read-back buffer: one write a row either way.
    for (std::size_t y = 0; y < size.height; ++y) {
        const unsigned char* source = pixels.get() + y * rowBytes;
        if (!row.empty()) {
            std::memcpy(row.data(), source, rowBytes);
            source = row.data();
        }
        file.write(reinterpret_cast<const char*>(source), static_cast<std::streamsize>(paddedBytes));
    }
}

void COGLRenderer::CapturePpm(const char* fileName)
{
    if (fileName == nullptr)  // no name to derive from: nothing to open
        return;
    const TViewportSize size = QueryViewportSize();
    const std::string name = capture::PpmCaptureName(fileName);

    // Allocated before the file is opened: a failed allocation leaves no file.
    const std::size_t rowBytes = size.width * 3;
    const std::unique_ptr<unsigned char[]> pixels(new unsigned char[rowBytes * size.height]);

    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    if (file.fail())
        return;

    file << capture::PpmHeader(static_cast<int>(size.width), static_cast<int>(size.height));

    ReadArea(size, GL_RGB, pixels.get());
    // OpenGL gives the bottom row first; a PPM runs from the top.
    for (std::size_t y = size.height; y-- > 0;)
        file.write(reinterpret_cast<const char*>(pixels.get() + y * rowBytes),
                   static_cast<std::streamsize>(rowBytes));
}

} // namespace CorvaleNS
