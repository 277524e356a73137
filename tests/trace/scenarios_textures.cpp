// Textures and texture stages, where the calls themselves are the rule: what
// is not sent, and in which order the unpack alignment and the stage
// selection come.
#include "trace/Scenario.h"

using namespace CorvaleNS;

namespace {

// Without flags the texture has no mipmaps. The caller owns the result.
ITextureBase* create(IRenderer& r, int width, int height, TPixelFormat format, std::uint32_t flags = 0)
{
    return r.CreateTexture(CVector2<int>(width, height), format, flags);
}

} // namespace

VELK_SCENARIO(texture_format_outside)
{
    velk_trace::Begin();
    create(r, 4, 4, static_cast<TPixelFormat>(9), TEXTURE_MIPMAPS);
    create(r, 4, 4, static_cast<TPixelFormat>(-1));
    // Sides the driver cannot hold, or negative ones.
    create(r, 1 << 28, 1 << 28, PXF_A8R8G8B8);
    // One side is enough to be too large: 4 is harmless, 1048576 is not.
    create(r, 4, 1 << 20, PXF_L8, TEXTURE_MIPMAPS);
    create(r, -4, 4, PXF_L8);
    velk_trace::End();
}

VELK_SCENARIO(texture_create_dxtc1)
{
    // Here creation itself is recorded. The full chain is 8x4, 4x2, 2x1 and 1x1; a DXT1 block
    // covers 4x4 pixels in 8 bytes, so the levels take 16, 8, 8 and 8 bytes.
    velk_trace::Begin();
    ITextureBase* texture = create(r, 8, 4, PXF_DXTC1, TEXTURE_MIPMAPS);
    velk_trace::End();
    delete texture;
}

// A 5-pixel L8 row is 5 bytes: the alignment is 1 for the upload only.
VELK_SCENARIO(texture_update_odd_width)
{
    // With OpenGL's default unpack alignment of 4, each 5-byte row would be taken to fill 8 bytes,
    // and the second and third rows would be read from the wrong place.
    ITextureBase* texture = create(r, 5, 3, PXF_L8);
    velk_trace::Begin();
    texture->Update(CRectangle(0, 0, 5, 3));
    velk_trace::End();
    delete texture;
}

VELK_SCENARIO(texture_update_partial)
{
    ITextureBase* texture = create(r, 64, 64, PXF_A8R8G8B8);
    velk_trace::Begin();
    texture->Update(CRectangle(8, 8, 16, 16));
    // Columns 60 to 67 and rows -2 to 5 leave 4x6 pixels at (60, 0).
    texture->Update(CRectangle(60, -2, 8, 8));  // clipped to its overlap
    texture->Update(CRectangle(64, 0, 8, 8));   // misses: nothing sent
    texture->Update(CRectangle(0, 0, 0, 0));
    velk_trace::End();
    delete texture;
}

VELK_SCENARIO(texture_update_compressed)
{
    ITextureBase* dxt1 = create(r, 64, 64, PXF_DXTC1);
    ITextureBase* dxt5 = create(r, 64, 64, PXF_DXTC5);
    // Neither 6x6 nor 10x6 is a multiple of the 4x4 block, so their edge blocks are only partly
    // covered: 6x6 still needs 2x2 blocks.
    ITextureBase* small = create(r, 6, 6, PXF_DXTC1);
    ITextureBase* odd = create(r, 10, 6, PXF_DXTC5, TEXTURE_MIPMAPS);
    velk_trace::Begin();
    dxt1->Update(CRectangle(0, 0, 64, 64));
    dxt5->Update(CRectangle(0, 0, 64, 64));
    dxt5->Update(CRectangle(4, 8, 8, 4));
    small->Update(CRectangle(0, 0, 6, 6));
    // Columns 5 to 6 and rows 1 to 2 lie in a single block, the 4x4 pixels at (4, 0).
    odd->Update(CRectangle(5, 1, 2, 2));  // widened to its blocks
    odd->Update(CRectangle(10, 0, 4, 4)); // misses
    velk_trace::End();
    delete dxt1;
    delete dxt5;
    delete small;
    delete odd;
}

VELK_SCENARIO(texture_update_rebuild)
{
    // Must come before the texture is created, so that both creation and update find the
    // capability off. It needs no restoring, as the process ends with this scenario.
    r.SetCapability(CapGenerateMipmap, false);
    ITextureBase* texture = create(r, 64, 64, PXF_A8R8G8B8, TEXTURE_MIPMAPS);
    velk_trace::Begin();
    texture->Update(CRectangle(8, 8, 16, 16));
    velk_trace::End();
    delete texture;
}

VELK_SCENARIO(texture_stage_binding)
{
    ITextureBase* texture = create(r, 2, 2, PXF_A8R8G8B8);
    velk_trace::Begin();
    r.SetTexture(2, texture);
    // Goes back to a lower stage with no texture, so the record shows the stage selection for an
    // unbind too.
    r.SetTexture(0, nullptr);
    r.BindTexture(5, texture);
    velk_trace::End();
    delete texture;
}

VELK_SCENARIO(texture_stage_combine)
{
    velk_trace::Begin();
    // The stages come out of order, 1, 0, 3, so no call can rely on the stage the one before it
    // selected. The constant is no argument in the first call, the first argument in the second
    // and the second in the third.
    r.SetTextureCombine(1, COMBINE_COLOR_MODULATE, COMBINE_ARG_TEXTURE, COMBINE_ARG_PREVIOUS, CColor(0xff336699u));
    r.SetTextureCombine(0, COMBINE_ALPHA_REPLACE, COMBINE_ARG_CONSTANT, COMBINE_ARG_PRIMARY, CColor(0x80ff0000u));
    r.SetTextureCombine(3, COMBINE_COLOR_ADD, COMBINE_ARG_PRIMARY, COMBINE_ARG_CONSTANT, CColor(0xff0000ffu));
    velk_trace::End();
}

VELK_SCENARIO(texture_stage_combine_outside)
{
    velk_trace::Begin();
    // Each call has exactly one value outside its table, in turn the operation above and below,
    // the first argument and the second, so one check cannot hide the lack of another.
    r.SetTextureCombine(1, static_cast<TCombineOp>(6), COMBINE_ARG_TEXTURE, COMBINE_ARG_PREVIOUS, CColor());
    r.SetTextureCombine(1, static_cast<TCombineOp>(-1), COMBINE_ARG_TEXTURE, COMBINE_ARG_PREVIOUS, CColor());
    r.SetTextureCombine(1, COMBINE_COLOR_ADD, static_cast<TCombineArg>(4), COMBINE_ARG_PREVIOUS, CColor());
    r.SetTextureCombine(1, COMBINE_ALPHA_ADD, COMBINE_ARG_TEXTURE, static_cast<TCombineArg>(-1), CColor());
    velk_trace::End();
}
