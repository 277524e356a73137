#pragma once

#include "host/Export.h"
#include "host/Geometry.h"
#include "host/Image.h"
#include "host/Types.h"

#include <cstdint>

namespace CorvaleNS {

#pragma pack(push, 1)

class CORVALE_API IResource {
public:
    virtual ~IResource();
};

// A texture: its size, format, mipmap flags and the host's copy of its pixels.
// The host writes the image, then calls Update with the rectangle it changed.
class CORVALE_API ITextureBase : public IResource {
public:
    ~ITextureBase() override;

    virtual void Update(const CRectangle& rect) = 0;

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

// A vertex or index buffer.
class CORVALE_API IBufferBase {
public:
    virtual ~IBufferBase();
    virtual void* Lock(std::uint32_t offset, std::uint32_t size, std::uint32_t flags) = 0;
    virtual void Unlock() = 0;

    std::uint32_t GetCount() const { return m_count; }

protected:
    explicit IBufferBase(std::uint32_t count);

private:
    std::uint32_t m_count;
};

class CORVALE_API IDeclaration {
public:
    virtual ~IDeclaration();
};

#pragma pack(pop)

} // namespace CorvaleNS
