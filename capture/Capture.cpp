// Pixel read-back and the capture files. Both captures read the viewport-sized
// area from the window's lower-left corner with one glReadPixels into one
// buffer, and hand the file to the system in large writes.
#include "capture/CaptureNames.h"
#include "plugin/OGLRenderer.h"
#include "platform/GL.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>
#include <memory>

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

void ReadPixels(const TViewportSize& size, GLenum format, unsigned char* pixels)
{
    glReadPixels(0, 0, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height), format,
                 GL_UNSIGNED_BYTE, pixels);
}

// The whole area into `pixels`, 3 bytes per pixel, rows packed without gaps,
// bottom row first. The buffer is not zero-filled beforehand: glReadPixels
// writes every pixel that lies on the window, which is all of them when the
// area fits. An area larger than the window (a viewport bigger than it) has
// pixels OpenGL does not write; they must read as zeros, not as whatever the
// heap held. The top-right pixel tells which case it is: it lies on the
// window exactly when the whole area does, so it is marked before the read;
// when the mark survives, the buffer is zeroed and read again (also in the
// rare case of a window pixel that holds the mark's own bytes).
void ReadArea(const TViewportSize& size, GLenum format, unsigned char* pixels)
{
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    const std::size_t bytes = size.width * size.height * 3;
    if (bytes == 0) {
        ReadPixels(size, format, pixels);
        return;
    }
    static const unsigned char kUnwritten[3] = {0x5a, 0xc3, 0x96};
    unsigned char* corner = pixels + bytes - 3;
    std::memcpy(corner, kUnwritten, 3);
    ReadPixels(size, format, pixels);
    if (std::memcmp(corner, kUnwritten, 3) == 0) {
        std::memset(pixels, 0, bytes);
        ReadPixels(size, format, pixels);
    }
}

// libstdc++'s file buffer hands every write of 1 KiB or more straight to the
// kernel, whatever its own size, so a file written a row at a time costs a
// system call a row. Rows that need work on the way (the PPM's top-down
// order, the BMP's padding) are gathered here into blocks of whole rows and
// written a block at a time. A block of 1 MiB measured best at 1920x1080:
// smaller ones cost a system call each (64 KiB: 1.19 x one write of the
// whole), larger ones a fresh mapping of their own on every capture.
constexpr std::size_t kBlockBytes = 1024 * 1024;

class CRowBlocks {
public:
    // Room for as many rows of rowBytes as fit in a block, at least one, at
    // most `rows`.
    CRowBlocks(std::size_t rowBytes, std::size_t rows)
        : m_rowBytes(rowBytes),
          m_capacity(std::min(rows, std::max<std::size_t>(1, kBlockBytes / std::max<std::size_t>(rowBytes, 1)))),
          m_block(new unsigned char[m_capacity * rowBytes])
    {
    }

    // The next row of the file: `bytes` from source, then zeros up to the
    // row's size.
    void Append(std::ofstream& file, const unsigned char* source, std::size_t bytes)
    {
        unsigned char* row = m_block.get() + m_used * m_rowBytes;
        std::memcpy(row, source, bytes);
        std::memset(row + bytes, 0, m_rowBytes - bytes);
        if (++m_used == m_capacity)
            Flush(file);
    }

    void Flush(std::ofstream& file)
    {
        file.write(reinterpret_cast<const char*>(m_block.get()), static_cast<std::streamsize>(m_used * m_rowBytes));
        m_used = 0;
    }

private:
    std::size_t m_rowBytes;
    std::size_t m_capacity;
    std::unique_ptr<unsigned char[]> m_block;
    std::size_t m_used = 0;
};

} // namespace

void COGLRenderer::GetPixel(int x, int y, CColor& color)
{
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    // The engine counts y from the top with the row height - y (not
    // height - 1 - y), and gives x in window coordinates. The row is worked
    // out in 64 bits: y near INT_MIN would overflow. A position with a
    // negative coordinate, or one past INT_MAX - 1, lies outside every
    // window and is not asked for: the driver's own clipping adds the size
    // to the position and would overflow there too (Mesa then reads outside
    // the buffer). For a position outside the window the colour is whatever
    // OpenGL leaves in the bytes, which start out black: opaque black on
    // Mesa, which writes nothing there.
    unsigned char rgb[3] = {0, 0, 0};
    const long long row = static_cast<long long>(viewport[3]) - y;
    if (x >= 0 && x < INT_MAX && row >= 0 && row < INT_MAX)
        glReadPixels(x, static_cast<GLint>(row), 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    color.Set(rgb[0], rgb[1], rgb[2], 255);
}

void COGLRenderer::CaptureBmp(const char* fileName)
{
    const TViewportSize size = QueryViewportSize();

    // The engine builds the headers, whether or not the file can be opened.
    BITMAPFILEHEADER fileHeader{};
    BITMAPINFOHEADER infoHeader{};
    CreerEnteteBmp(static_cast<int>(size.width), static_cast<int>(size.height), fileHeader, infoHeader);

    // Every buffer exists before the file is opened, so that a failed
    // allocation leaves no file with nothing but its headers behind. Rows
    // that need padding go out through blocks of padded rows; rows that do
    // not, all at once straight from the read-back buffer.
    const std::size_t rowBytes = size.width * 3;
    const std::size_t paddedBytes = capture::BmpRowBytes(size.width);
    const std::unique_ptr<unsigned char[]> pixels(new unsigned char[rowBytes * size.height]);
    std::unique_ptr<CRowBlocks> padded;
    if (paddedBytes != rowBytes)
        padded.reset(new CRowBlocks(paddedBytes, size.height));

    // An unopenable path (a null name among them) writes nothing and is not reported.
    if (fileName == nullptr)
        return;
    std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
    if (file.fail())
        return;

    file.write(reinterpret_cast<const char*>(&fileHeader), sizeof(fileHeader));
    file.write(reinterpret_cast<const char*>(&infoHeader), sizeof(infoHeader));

    ReadArea(size, GL_BGR, pixels.get());
    // Bottom row first, as a BMP with a positive height wants: the order
    // OpenGL gives.
    if (!padded) {
        file.write(reinterpret_cast<const char*>(pixels.get()), static_cast<std::streamsize>(rowBytes * size.height));
        return;
    }
    for (std::size_t y = 0; y < size.height; ++y)
        padded->Append(file, pixels.get() + y * rowBytes, rowBytes);
    padded->Flush(file);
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
    CRowBlocks blocks(rowBytes, size.height);

    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    if (file.fail())
        return;

    file << capture::PpmHeader(static_cast<int>(size.width), static_cast<int>(size.height));

    ReadArea(size, GL_RGB, pixels.get());
    // OpenGL gives the bottom row first; a PPM runs from the top.
    for (std::size_t y = size.height; y-- > 0;)
        blocks.Append(file, pixels.get() + y * rowBytes, rowBytes);
    blocks.Flush(file);
}

} // namespace CorvaleNS
