// Texture creation and Update with arbitrary formats (inside and outside the
// nine), sizes, flags, both mipmap paths, host images of another format, and
// arbitrary rectangles (negative, huge, partly or wholly outside).
//   - A format outside 0 to 8 gives no texture.
//   - Update clips the rectangle to the texture (whole blocks for S3TC), so
//     an image in the texture's own format uploads without an OpenGL error.
#include "FuzzSupport.h"

#include <algorithm>

using namespace CorvaleNS;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    velk_fuzz::Renderer();
    return 0;
}

namespace {

CRectangle TakeRectangle(velk_fuzz::Bytes& in)
{
    // Small values most of the time (where the edges are), any 32-bit value
    // otherwise.
    if (in.Take<std::uint8_t>() & 1) {
        const int left = in.Take<std::int8_t>(), top = in.Take<std::int8_t>();
        const int width = in.Take<std::int8_t>(), height = in.Take<std::int8_t>();
        return CRectangle(left, top, width, height);
    }
    const int left = in.Take<std::int32_t>(), top = in.Take<std::int32_t>();
    const int width = in.Take<std::int32_t>(), height = in.Take<std::int32_t>();
    return CRectangle(left, top, width, height);
}

void Fill(CImage& image, velk_fuzz::Bytes& in)
{
    std::uint8_t* pixels = image.GetData();
    const std::size_t size = image.GetDataSize();
    const std::size_t n = in.Left();
    for (std::size_t i = 0; i < size; ++i)
        pixels[i] = n ? in.Rest()[i % n] : static_cast<std::uint8_t>(i);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    IRenderer& r = velk_fuzz::Renderer();
    static const bool driverMipmaps = r.HasCapability(CapGenerateMipmap);

    velk_fuzz::Bytes in(data, size);
    const int format = in.Take<std::int8_t>();
    const int width = in.Take<std::uint8_t>() % 65;
    const int height = in.Take<std::uint8_t>() % 65;
    const auto options = in.Take<std::uint8_t>();
    const std::uint32_t flags = options & 3;
    const bool hostMipmaps = options & 4;   // take the GLU rebuild path
    const bool otherImage = options & 8;    // the host swaps in an image of another format
    const int imageFormat = in.Take<std::uint8_t>() % (PXF_DXTC5 + 1);
    const CRectangle first = TakeRectangle(in);
    const CRectangle second = TakeRectangle(in);

    r.SetCapability(CapGenerateMipmap, driverMipmaps && !hostMipmaps);
    ITextureBase* texture = r.CreateTexture(CVector2<int>(width, height), static_cast<TPixelFormat>(format), flags);
    velk_fuzz::NoGLError();
    if (format < PXF_L8 || format > PXF_DXTC5) {
        if (texture)
            velk_fuzz::Fail("a texture of a format outside the table");
        return 0;
    }
    if (!texture)
        velk_fuzz::Fail("no texture for a format of the table");

    if (otherImage)
        texture->GetData() = CImage(texture->GetSize(), static_cast<TPixelFormat>(imageFormat));
    Fill(texture->GetData(), in);
    const bool ownFormat = texture->GetData().GetFormat() == texture->GetFormat();

    texture->Update(first);
    if (!velk_fuzz::NoGLError() && ownFormat)
        velk_fuzz::Fail("Update of a clipped rectangle made an OpenGL error");
    texture->Update(second);
    if (!velk_fuzz::NoGLError() && ownFormat)
        velk_fuzz::Fail("Update of a clipped rectangle made an OpenGL error");
    delete texture;
    velk_fuzz::NoGLError();
    return 0;
}
