// The pixel-store state a host may leave set for its own transfers, and a
// snapshot of all of it, to check that an operation reads and writes by its
// own layout and gives the host's values back.
#pragma once

#include "support/GLProcs.h"
#include "support/GLState.h"

#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#ifndef GL_PACK_INVERT_MESA
#  define GL_PACK_INVERT_MESA 0x8758
#endif

namespace velk_test {

struct StoreValue {
    GLenum name;
    GLint value;
};

inline bool DriverHasExtension(const char* name)
{
    const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (list == nullptr)
        return false;
    const std::string all = std::string(" ") + list + " ";
    return all.find(std::string(" ") + name + " ") != std::string::npos;
}

inline int DriverVersionTimesTen()
{
    const char* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0, minor = 0;
    if (text == nullptr || std::sscanf(text, "%d.%d", &major, &minor) != 2)
        return 0;
    return major * 10 + minor;
}

inline bool DriverHasPixelBuffers()
{
    return DriverVersionTimesTen() >= 21 || DriverHasExtension("GL_ARB_pixel_buffer_object");
}

inline bool DriverHasCompressedBlockValues()
{
    return DriverVersionTimesTen() >= 42 || DriverHasExtension("GL_ARB_compressed_texture_pixel_storage");
}

// Every value of a direction this driver has, with its default.
inline std::vector<StoreValue> PackDefaults()
{
    std::vector<StoreValue> values = {{GL_PACK_ALIGNMENT, 4},   {GL_PACK_ROW_LENGTH, 0}, {GL_PACK_SKIP_PIXELS, 0},
                                      {GL_PACK_SKIP_ROWS, 0},   {GL_PACK_SWAP_BYTES, 0}, {GL_PACK_LSB_FIRST, 0},
                                      {GL_PACK_IMAGE_HEIGHT, 0}, {GL_PACK_SKIP_IMAGES, 0}};
    if (DriverHasExtension("GL_MESA_pack_invert"))
        values.push_back({GL_PACK_INVERT_MESA, 0});
    if (DriverHasPixelBuffers())
        values.push_back({GL_PIXEL_PACK_BUFFER_BINDING, 0});
    return values;
}

inline std::vector<StoreValue> UnpackDefaults()
{
    std::vector<StoreValue> values = {
        {GL_UNPACK_ALIGNMENT, 4},  {GL_UNPACK_ROW_LENGTH, 0},   {GL_UNPACK_SKIP_PIXELS, 0},
        {GL_UNPACK_SKIP_ROWS, 0},  {GL_UNPACK_SWAP_BYTES, 0},   {GL_UNPACK_LSB_FIRST, 0},
        {GL_UNPACK_IMAGE_HEIGHT, 0}, {GL_UNPACK_SKIP_IMAGES, 0}};
    if (DriverHasCompressedBlockValues())
        for (GLenum name : {GL_UNPACK_COMPRESSED_BLOCK_WIDTH, GL_UNPACK_COMPRESSED_BLOCK_HEIGHT,
                            GL_UNPACK_COMPRESSED_BLOCK_DEPTH, GL_UNPACK_COMPRESSED_BLOCK_SIZE})
            values.push_back({name, 0});
    if (DriverHasPixelBuffers())
        values.push_back({GL_PIXEL_UNPACK_BUFFER_BINDING, 0});
    return values;
}

// The current value of each name.
inline std::vector<StoreValue> Snapshot(const std::vector<StoreValue>& names)
{
    std::vector<StoreValue> now = names;
    for (StoreValue& v : now)
        v.value = Integer(v.name);
    return now;
}

inline bool operator==(const StoreValue& a, const StoreValue& b)
{
    return a.name == b.name && a.value == b.value;
}

inline std::ostream& operator<<(std::ostream& os, const StoreValue& v)
{
    return os << "0x" << std::hex << v.name << std::dec << "=" << v.value;
}

// A pixel buffer of the host's, bound to target (GL_PIXEL_PACK_BUFFER or
// GL_PIXEL_UNPACK_BUFFER) while the object lives: `bytes` of 0xC5, small,
// so that a transfer that takes our pointer for an offset into it is
// refused (or, inside it, lands in the host's bytes).
class HostPixelBuffer {
public:
    HostPixelBuffer(GLenum target, std::size_t bytes) : m_target(target)
    {
        m_gen(1, &m_name);
        m_bind(m_target, m_name);
        const std::vector<unsigned char> junk(bytes, 0xC5);
        m_data(m_target, static_cast<GLsizeiptrARB>(bytes), junk.data(), GL_STREAM_DRAW_ARB);
    }
    ~HostPixelBuffer()
    {
        m_bind(m_target, 0);
        m_delete(1, &m_name);
    }
    HostPixelBuffer(const HostPixelBuffer&) = delete;
    HostPixelBuffer& operator=(const HostPixelBuffer&) = delete;
    GLuint Name() const { return m_name; }
    // Its bytes as they are now.
    std::vector<unsigned char> Bytes(std::size_t bytes) const
    {
        std::vector<unsigned char> out(bytes);
        m_getSub(m_target, 0, static_cast<GLsizeiptrARB>(bytes), out.data());
        return out;
    }

private:
    GLenum m_target;
    GLuint m_name = 0;
    PFNGLGENBUFFERSARBPROC m_gen = GLProc<PFNGLGENBUFFERSARBPROC>("glGenBuffersARB");
    PFNGLBINDBUFFERARBPROC m_bind = GLProc<PFNGLBINDBUFFERARBPROC>("glBindBufferARB");
    PFNGLBUFFERDATAARBPROC m_data = GLProc<PFNGLBUFFERDATAARBPROC>("glBufferDataARB");
    PFNGLGETBUFFERSUBDATAARBPROC m_getSub = GLProc<PFNGLGETBUFFERSUBDATAARBPROC>("glGetBufferSubDataARB");
    PFNGLDELETEBUFFERSARBPROC m_delete = GLProc<PFNGLDELETEBUFFERSARBPROC>("glDeleteBuffersARB");
};

// One untidy state of a host: values set with glPixelStorei, and whether a
// pixel buffer of its own is bound.
struct HostStoreCase {
    const char* label;
    std::vector<StoreValue> values;
    bool pixelBuffer = false;
};

inline std::ostream& operator<<(std::ostream& os, const HostStoreCase& c)
{
    return os << c.label;
}

} // namespace velk_test
