// The pixel-store state of one transfer, set for the call and put back.
//
// How OpenGL walks the bytes of a read-back or an upload is context state
// the host may have left at anything: a row length, skipped rows or pixels,
// swapped bytes, compressed-block values, a pixel buffer bound (which turns
// our pointer into an offset into the host's buffer). Each of our transfers
// runs under a CPixelStore of its direction, which sets every value the
// transfer depends on to ours and, when it goes, gives back the host's. One
// object for every path, so that none can forget a value.
#pragma once

#include "platform/GL.h"

#include <cstdint>

namespace CorvaleNS {

// How the rows of our memory lie: the values of GL_*_ALIGNMENT,
// GL_*_ROW_LENGTH (0: the width of the transfer), GL_*_SKIP_PIXELS and
// GL_*_SKIP_ROWS. Every other value of the direction is set to its default.
struct TPixelRows {
    GLint alignment = 1;
    GLint rowLength = 0;
    GLint skipPixels = 0;
    GLint skipRows = 0;
};

enum class TPixelDirection : std::uint8_t { PACK, UNPACK };

// A transfer that moves no pixels (glTexImage2D with null data: an
// allocation) depends on the direction's pixel buffer alone, which would
// make the null an offset into the host's buffer.
struct TNoPixels {};

// What the current context offers beyond OpenGL 1.1's pixel-store values,
// asked of the driver once per context of the renderer.
struct TPixelStoreFeatures {
    bool pixelBuffers;      // GL_PIXEL_PACK_BUFFER / GL_PIXEL_UNPACK_BUFFER
    bool compressedBlocks;  // GL_UNPACK_COMPRESSED_BLOCK_WIDTH ... _DEPTH
    bool packInvert;        // GL_PACK_INVERT_MESA
};
TPixelStoreFeatures CurrentPixelStoreFeatures();

class CPixelStore {
public:
    explicit CPixelStore(TPixelDirection direction, const TPixelRows& rows = TPixelRows());
    // Only the pixel buffer of the direction is let go of, and bound again.
    CPixelStore(TPixelDirection direction, TNoPixels);
    ~CPixelStore();
    CPixelStore(const CPixelStore&) = delete;
    CPixelStore& operator=(const CPixelStore&) = delete;

    // Upper bound of the values one direction has.
    static constexpr int kMaxValues = 12;

private:
    struct TSaved {
        GLenum name;
        GLint value;
    };
    // Only the values that differed from ours are set, and only those are
    // put back, in reverse order.
    void LetGoOfPixelBuffer(const TPixelStoreFeatures& features, bool pack);

    TSaved m_saved[kMaxValues];
    int m_count = 0;
    // The pixel buffer of the direction the host had bound; 0: none, or the
    // driver has no pixel buffers.
    GLenum m_bufferTarget = 0;
    GLuint m_buffer = 0;
};


} // namespace CorvaleNS
