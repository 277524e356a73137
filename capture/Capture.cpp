// Pixel read-back and the capture files. A capture reads the viewport-sized
// area from the window's lower-left corner in bands of rows into one block
// of fixed size, and writes each band as it comes: the block's pages are
// the same from band to band and from capture to capture, where one buffer
// of the whole area (48 MiB at 4096x4096) would be faulted in afresh every
// time. A file is written whole or not at all.
#include "capture/CaptureNames.h"
#include "plugin/OGLRenderer.h"
#include "platform/GL.h"
#include "resources/PixelStore.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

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

// A band of 1 MiB measured best: at 1920x1080 and 4096x4096 both files
// cost what one read-back into a kept buffer and one write of it cost.
// Smaller bands cost a read-back and a system call each; larger ones leave
// the caches between the read-back and the write (and the PPM's flip).
constexpr std::size_t kBandBytes = 1024 * 1024;

// Rows of `stride` bytes that fit in one band: at least one, at most `rows`.
std::size_t RowsPerBand(std::size_t stride, std::size_t rows)
{
    return std::min(rows, std::max<std::size_t>(1, kBandBytes / std::max<std::size_t>(stride, 1)));
}

// Rows [y, y + rows) of the area into `band`, `stride` bytes apart (the
// pack state the caller set says so), the lowest row first. The band is not
// cleared beforehand: glReadPixels writes every pixel that lies on the
// window, which is all of them when the band does. A band reaching beyond
// the window (a viewport larger than it) has pixels OpenGL does not write;
// they must read as zeros, not as whatever the block held. The band's
// top-right pixel tells which case it is: it lies on the window exactly when
// the whole band does, so it is marked before the read; when the mark
// survives, the band is zeroed and read again (also in the rare case of a
// window pixel that holds the mark's own bytes).
void ReadBand(std::size_t width, std::size_t y, std::size_t rows, std::size_t stride, GLenum format,
              unsigned char* band)
{
    static const unsigned char kUnwritten[3] = {0x5a, 0xc3, 0x96};
    unsigned char* corner = band + (rows - 1) * stride + (width - 1) * 3;
    std::memcpy(corner, kUnwritten, 3);
    glReadPixels(0, static_cast<GLint>(y), static_cast<GLsizei>(width), static_cast<GLsizei>(rows), format,
                 GL_UNSIGNED_BYTE, band);
    if (std::memcmp(corner, kUnwritten, 3) == 0) {
        std::memset(band, 0, rows * stride);
        glReadPixels(0, static_cast<GLint>(y), static_cast<GLsizei>(width), static_cast<GLsizei>(rows), format,
                     GL_UNSIGNED_BYTE, band);
    }
}

// A capture file that exists whole or not at all. Each write is checked
// (a full disk, a file-size limit, a short write), and so is the close; a
// file that failed anywhere, or that an exception leaves unfinished, is
// removed, so that no truncated file and no old file of that name is left
// to pass for the capture. Writes go straight to the system: the capture
// hands over large blocks, which a stream's buffer would only copy.
class CCaptureFile {
public:
    explicit CCaptureFile(const char* name) : m_name(name), m_file(std::fopen(name, "wb"))
    {
        if (m_file == nullptr) {
            // The system could not allocate the stream: the host hears it as
            // from any allocation. Any other refusal (a bad path, no right
            // to write) is no file and no report.
            if (errno == ENOMEM)
                throw std::bad_alloc();
            return;
        }
        std::setvbuf(m_file, nullptr, _IONBF, 0);
    }
    ~CCaptureFile()
    {
        if (m_file != nullptr) {
            std::fclose(m_file);
            std::remove(m_name);
        }
    }
    CCaptureFile(const CCaptureFile&) = delete;
    CCaptureFile& operator=(const CCaptureFile&) = delete;

    bool IsOpen() const { return m_file != nullptr; }

    void Write(const void* data, std::size_t bytes)
    {
        if (m_whole && bytes != 0 && std::fwrite(data, 1, bytes, m_file) != bytes)
            m_whole = false;
    }

    // Closes the file; removes it unless every byte reached it.
    void Finish()
    {
        std::FILE* file = m_file;
        m_file = nullptr;
        const bool closed = std::fclose(file) == 0;
        if (!m_whole || !closed)
            std::remove(m_name);
    }

private:
    const char* m_name;
    std::FILE* m_file;
    bool m_whole = true;
};

} // namespace

void COGLRenderer::GetPixel(int x, int y, CColor& color)
{
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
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
    if (x >= 0 && x < INT_MAX && row >= 0 && row < INT_MAX) {
        // Three bytes on our stack: read by our layout, whatever row length,
        // skips or pack buffer the host left (they would put the pixel
        // elsewhere in our memory, or in the host's buffer).
        const CPixelStore store(TPixelDirection::PACK);
        glReadPixels(x, static_cast<GLint>(row), 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    }
    color.Set(rgb[0], rgb[1], rgb[2], 255);
}

void COGLRenderer::CaptureBmp(const char* fileName)
{
    const TViewportSize size = QueryViewportSize();

    // The engine builds the headers, whether or not the file can be opened.
    BITMAPFILEHEADER fileHeader{};
    BITMAPINFOHEADER infoHeader{};
    CreerEnteteBmp(static_cast<int>(size.width), static_cast<int>(size.height), fileHeader, infoHeader);

    // No context, nothing to read: no file (a 0x0 image no reader takes).
    // An unopenable path (a null name among them) writes nothing and is not
    // reported.
    if (m_renderContext == nullptr || wglGetCurrentContext() == nullptr || fileName == nullptr)
        return;

    // OpenGL pads each row to four bytes itself under a pack alignment of
    // 4, which is the BMP's own row layout: a band goes to the file as it is
    // read. The padding bytes are never written by OpenGL, so a block with
    // padding starts zeroed (one without, a width a multiple of four, is all
    // pixels: zeroing its megabyte would be work thrown away). The block
    // exists before the file is opened: a failed allocation leaves no file.
    const std::size_t stride = capture::BmpRowBytes(size.width);
    const std::size_t bandRows = RowsPerBand(stride, size.height);
    const std::size_t bandBytes = std::max<std::size_t>(bandRows * stride, 1);
    const std::unique_ptr<unsigned char[]> band(new unsigned char[bandBytes]);
    if (stride != size.width * 3)
        std::memset(band.get(), 0, bandBytes);

    CCaptureFile file(fileName);
    if (!file.IsOpen())
        return;
    file.Write(&fileHeader, sizeof(fileHeader));
    file.Write(&infoHeader, sizeof(infoHeader));

    // The read buffer is the back one afterwards, also when there is no
    // pixel to read.
    glReadBuffer(GL_BACK);
    if (size.width != 0) {
        const CPixelStore store(TPixelDirection::PACK, {4, 0, 0, 0});
        // Bottom row first, as a BMP with a positive height wants: the order
        // OpenGL gives.
        for (std::size_t y = 0; y < size.height; y += bandRows) {
            const std::size_t rows = std::min(bandRows, size.height - y);
            ReadBand(size.width, y, rows, stride, GL_BGR, band.get());
            file.Write(band.get(), rows * stride);
        }
    }
    file.Finish();
}

void COGLRenderer::CapturePpm(const char* fileName)
{
    if (fileName == nullptr)  // no name to derive from: nothing to open
        return;
    const TViewportSize size = QueryViewportSize();
    if (m_renderContext == nullptr || wglGetCurrentContext() == nullptr)
        return;  // no context, nothing to read: no file
    const std::string name = capture::PpmCaptureName(fileName);
    const std::string header = capture::PpmHeader(static_cast<int>(size.width), static_cast<int>(size.height));

    // One band and one row more, to flip the band in: allocated before the
    // file is opened, so that a failed allocation leaves no file.
    const std::size_t stride = size.width * 3;
    const std::size_t bandRows = RowsPerBand(stride, size.height);
    const std::unique_ptr<unsigned char[]> band(new unsigned char[std::max<std::size_t>((bandRows + 1) * stride, 1)]);
    unsigned char* spare = band.get() + bandRows * stride;

    CCaptureFile file(name.c_str());
    if (!file.IsOpen())
        return;
    file.Write(header.data(), header.size());

    // The read buffer is the back one afterwards, also when there is no
    // pixel to read.
    glReadBuffer(GL_BACK);
    if (size.width != 0) {
        const CPixelStore store(TPixelDirection::PACK, {1, 0, 0, 0});
        // A PPM runs from the top: the bands are read from the top of the
        // area down, and each, which OpenGL gives lowest row first, is
        // turned over in the block before it is written.
        for (std::size_t top = size.height; top > 0;) {
            const std::size_t rows = std::min(bandRows, top);
            top -= rows;
            ReadBand(size.width, top, rows, stride, GL_RGB, band.get());
            for (std::size_t low = 0, high = rows - 1; low < high; ++low, --high) {
                unsigned char* a = band.get() + low * stride;
                unsigned char* b = band.get() + high * stride;
                std::memcpy(spare, a, stride);
                std::memcpy(a, b, stride);
                std::memcpy(b, spare, stride);
            }
            file.Write(band.get(), rows * stride);
        }
    }
    file.Finish();
}

} // namespace CorvaleNS
