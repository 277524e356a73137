// A texture: one two-dimensional OpenGL texture object, created with all its
// mip levels and filled from the host's image by Update.
#pragma once

#include "host/Resources.h"
#include "resources/GLName.h"
#include "platform/GL.h"

#include <cstdint>

namespace CorvaleNS {

#pragma pack(push, 1)

class COGLTexture : public ITextureBase {
public:
    // Takes over the texture object `glName` (0 for none); the first four
    // go to the host's base unchanged.
    COGLTexture(const CVector2<int>& size, TPixelFormat format, bool mipmapped, bool automaticMipmaps,
                GLuint glName);
    ~COGLTexture() override;

    // Sends the pixels of rect (in level-0 pixels) from the host's image:
    // S3TC blocks as a compressed sub-image of level 0, a mipmapped texture
    // whose levels OpenGL does not regenerate as a rebuild of its whole chain
    // through GLU, anything else as a sub-image of level 0, read in place
    // from the host's image. The active unit keeps the texture it had bound,
    // and the unpack state is put back as it was.
    void Update(const CRectangle& rect) override;

    // The OpenGL texture name; 0 means none.
    GLuint GetGLName() const { return m_glName.GetGLName(); }
    // The name with its context: once that context is gone the number may
    // name another context's texture, and Update sends nothing, and
    // SetTexture and BindTexture take it as no texture.
    const CGLName& GetName() const { return m_glName; }

private:
    const CGLName m_glName;
};

#pragma pack(pop)

} // namespace CorvaleNS
