/*
 * Constructs and destroys the shared base parts of textures, buffers and declarations.
 */
#include "host/Resources.h"

namespace CorvaleNS {

IResource::~IResource() = default;

// The image is built from the same size and format, so they agree from the start.
ITextureBase::ITextureBase(const CVector2<int>& size, TPixelFormat format, bool mipmapped, bool autoMipmaps)
    : m_size(size), m_format(format), m_mipmapped(mipmapped), m_autoMipmaps(autoMipmaps), m_data(size, format)
{
}

ITextureBase::~ITextureBase() = default;

// No stride reaches this base, only the element count.
IBufferBase::IBufferBase(std::uint32_t count) : m_count(count) {}

IBufferBase::~IBufferBase() = default;

IDeclaration::~IDeclaration() = default;

} // namespace CorvaleNS
