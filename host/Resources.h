#pragma once

#include "host/Export.h"
#include "host/Geometry.h"
#include "host/Image.h"
#include "host/Types.h"

#include <cstdint>

namespace CorvaleNS {

#pragma pack(push, 1)

// What holds for every resource a renderer creates (textures, buffers,
// declarations): the host owns it and deletes it with delete, with the
// renderer's context current, which releases its OpenGL object. Deleting one
// the renderer holds as current is allowed: the renderer forgets it. One made
// before Shutdown or before a second CreateContext, deleted afterwards,
// deletes nothing of the new context. Delete every resource before
// UnloadPlugin: the destructors live in the plug-in library, and deleting
// after the unload crashes.
class CORVALE_API IResource {
public:
    virtual ~IResource();
};

// A texture: its size, format, mipmap flags and the host's copy of its pixels.
// The host writes the image, then calls Update with the rectangle it changed.
//
// GetData() holds width x height pixels of the format, rows tightly packed,
// the top row first (the row OpenGL calls t = 0). Bytes of a pixel:
//   PXF_L8        luminance
//   PXF_A8L8      luminance, alpha
//   PXF_A1R5G5B5  one little-endian 16-bit word: blue bits 0-4, green 5-9,
//                 red 10-14, alpha bit 15
//   PXF_A4R4G4B4  one little-endian 16-bit word: blue bits 0-3, green 4-7,
//                 red 8-11, alpha 12-15
//   PXF_R8G8B8    blue, green, red
//   PXF_A8R8G8B8  blue, green, red, alpha (the 32-bit word 0xAARRGGBB on a
//                 little-endian machine, as CColor holds it)
//   PXF_DXTC1/3/5 S3TC blocks of 4x4 pixels (8, 16, 16 bytes), a row of
//                 blocks after another.
class CORVALE_API ITextureBase : public IResource {
public:
    ~ITextureBase() override;

    // Sends the pixels of rect (in pixels of level 0, Left and Top from the
    // image's first pixel) from GetData() to the texture. Clipped to the
    // texture, to whole 4x4 blocks for S3TC; a rectangle off the texture
    // sends nothing. With mipmaps the driver does not make, the whole image
    // and every level are rebuilt through GLU, whatever rect says. Puts back
    // the texture binding it found on the active stage. Needs the renderer's
    // context current. May throw std::bad_alloc (the copy of a partial
    // rectangle).
    virtual void Update(const CRectangle& rect) = 0;

    // The accessors are the stand-in's own: the engine's ITextureBase has
    // none, it gives its plug-ins the protected members below.
    const CVector2<int>& GetSize() const { return m_size; }
    int GetWidth() const { return m_size.x; }
    int GetHeight() const { return m_size.y; }
    TPixelFormat GetFormat() const { return m_format; }
    bool HasMipmaps() const { return m_mipmapped; }
    bool HasAutoMipmaps() const { return m_autoMipmaps; }
    CImage& GetData() { return m_data; }
    const CImage& GetData() const { return m_data; }

protected:
    ITextureBase(const CVector2<int>& size, TPixelFormat format, bool mipmapped, bool autoMipmaps);

    CVector2<int> m_size;
    TPixelFormat m_format;
    bool m_mipmapped;
    bool m_autoMipmaps;
    CImage m_data;
};

// A vertex or index buffer: a buffer object of count * stride bytes, or none
// at all when that size cannot be had (see CreateVertexBuffer): then Lock
// gives null.
class CORVALE_API IBufferBase {
public:
    virtual ~IBufferBase();
    // Maps the whole store and returns a pointer offset bytes (not elements)
    // into it; size is not used (neither checked nor narrowing the mapping).
    // flags: LOCK_WRITE_ONLY, LOCK_READ_ONLY, or neither for read-write
    // (write-only wins when both are given). Null when the store cannot be
    // mapped (already locked, no buffer-object support, no context). The
    // pointer is valid until Unlock, Shutdown or the next CreateContext,
    // whichever comes first: the mapping belongs to the context, and writing
    // through the pointer after the context went writes freed memory (Lock
    // then gives null, Unlock does nothing). Lock leaves the buffer bound to
    // its target (the array target, or the element-array target for an
    // index buffer).
    virtual void* Lock(std::uint32_t offset, std::uint32_t size, std::uint32_t flags) = 0;
    // Unmaps the store; puts back the binding it found.
    virtual void Unlock() = 0;

    // The count given when it was created (elements, not bytes). The
    // stand-in's own: the engine's IBufferBase keeps its data to itself.
    std::uint32_t GetCount() const { return m_count; }

protected:
    explicit IBufferBase(std::uint32_t count);

private:
    std::uint32_t m_count;
};

// A vertex declaration (CreateDeclaration): which attributes each of the
// eight streams holds, in which types, at which offsets.
class CORVALE_API IDeclaration {
public:
    virtual ~IDeclaration();
};

#pragma pack(pop)

} // namespace CorvaleNS
