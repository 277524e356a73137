// Textures for the update workloads: one made by the plug-in, one made with
// the same parameters by raw calls. Shared with the growth curves.
#pragma once

#include "host/Corvale.h"
#include "platform/GL.h"

#include <cstdint>
#include <vector>

namespace velk_bench {

// side x side in the format; gluMipmaps: a mipmap chain the plug-in rebuilds
// through GLU (CapGenerateMipmap off while it is created). The image holds a
// fixed pattern.
struct PluginTexture {
    PluginTexture(int side, CorvaleNS::TPixelFormat format, bool gluMipmaps);
    ~PluginTexture();
    PluginTexture(const PluginTexture&) = delete;
    PluginTexture& operator=(const PluginTexture&) = delete;
    CorvaleNS::ITextureBase* texture = nullptr;
};

struct RawTexture {
    RawTexture(int side, CorvaleNS::TPixelFormat format, bool gluMipmaps);
    ~RawTexture();
    RawTexture(const RawTexture&) = delete;
    RawTexture& operator=(const RawTexture&) = delete;
    // One glTexSubImage2D of BGRA bytes into level 0, bound around it.
    void UploadBgra(int left, int top, int width, int height, const void* pixels);

    int side;
    GLuint name = 0;
    GLenum internalFormat;
    std::vector<std::uint8_t> data;
};

} // namespace velk_bench
