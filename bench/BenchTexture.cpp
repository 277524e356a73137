// Workload 5: texture Update. A whole 1024x1024 PXF_A8R8G8B8 image, a
// 256x256 rectangle of it, a whole DXT1 image, and the rebuild of the mipmap
// chain through GLU (the host turns CapGenerateMipmap off before creating the
// texture, as on a driver without GL_SGIS_generate_mipmap).
#include "BenchTexture.h"
#include "BenchData.h"
#include "RawOps.h"
#include "Session.h"

#include <algorithm>
#include <utility>

namespace velk_bench {

using namespace CorvaleNS;

// Times texture uploads and texture creation, once through the renderer and once as direct OpenGL
// calls on a texture of the same size and format. PluginTexture and RawTexture each own one
// texture for the life of the object and fill their pixel data with the same pattern.
// TextureUpdate builds one of them before its loop and times the upload alone, while
// TextureCreateMipmaps makes and deletes a texture in each iteration. Both put glFinish inside the
// loop, so the driver's work is counted with the call.
PluginTexture::PluginTexture(int side, TPixelFormat format, bool gluMipmaps)
{
    // The capability is switched off only while the texture is created and then put back as it was
    // found, so later textures are not affected.
    const bool generate = R().HasCapability(CapGenerateMipmap);
    if (gluMipmaps)
        R().SetCapability(CapGenerateMipmap, false);
    texture = R().CreateTexture(CVector2<int>(side, side), format, gluMipmaps ? std::uint32_t{TEXTURE_MIPMAPS} : 0u);
    if (gluMipmaps)
        R().SetCapability(CapGenerateMipmap, generate);
    // Creation can give null; the pointer is then left null for the caller to test, and delete in
    // the destructor accepts it.
    if (texture != nullptr) {
        CImage& image = texture->GetData();
        FillPattern(image.GetData(), image.GetDataSize(), 7);
    }
}

PluginTexture::~PluginTexture()
{
    delete texture;
}

RawTexture::RawTexture(int side_, TPixelFormat format, bool gluMipmaps) : side(side_)
{
    const bool compressed = format == PXF_DXTC1;
    internalFormat = compressed ? GL_COMPRESSED_RGBA_S3TC_DXT1_EXT : GL_RGBA8;
    data.resize(CImage::DataSize(format, side, side));
    FillPattern(data.data(), data.size(), 7);
    int levels = 0;
    // Halving 1024 down to 1 takes ten steps, so levels is 10 and the chain has images 0 to 10;
    // without mipmaps it stays 0.
    if (gluMipmaps)
        for (int s = side; s > 1; s /= 2)
            ++levels;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A null pointer reserves each level's storage without filling it, so the timed sub-image
    // calls have something to replace. The side halves per level and stays at 1 once there.
    for (int level = 0, s = side; level <= levels; ++level, s = s > 1 ? s / 2 : 1)
        glTexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(internalFormat), s, s, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
}

RawTexture::~RawTexture()
{
    glDeleteTextures(1, &name);
}

void RawTexture::UploadBgra(int left, int top, int width, int height, const void* pixels)
{
    glBindTexture(GL_TEXTURE_2D, name);
    glTexSubImage2D(GL_TEXTURE_2D, 0, left, top, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
}

namespace {

enum class Kind { Whole, Sub, Dxt1, Glu };

constexpr int kSide = 1024;
constexpr int kGluSide = 1024;
// Left 384, top 256, then width and height: 256 * 256 pixels of 4 bytes make 262144 bytes per
// upload.
const CRectangle kSubRect(384, 256, 256, 256);

void TextureUpdate(benchmark::State& state, Way way, Kind kind)
{
    ResetState();
    const int side = kind == Kind::Glu ? kGluSide : kSide;
    const TPixelFormat format = kind == Kind::Dxt1 ? PXF_DXTC1 : PXF_A8R8G8B8;
    // Tested before a texture is made, so an unsupported format is reported as skipped and not
    // timed.
    if (kind == Kind::Dxt1 && !R().HasCapability(CapS3tcCompression)) {
        state.SkipWithError("the driver has no S3TC compression");
        return;
    }
    const CRectangle whole(0, 0, side, side);
    const CRectangle& rect = kind == Kind::Sub ? kSubRect : whole;
    if (way == Way::Plugin) {
        PluginTexture t(side, format, kind == Kind::Glu);
        if (t.texture == nullptr) {
            state.SkipWithError("the plug-in gave no texture");
            return;
        }
        ITextureBase* texture = t.texture;
        for (auto _ : state) {
            Launder(texture)->Update(rect);
            glFinish();
        }
    } else {
        RawTexture t(side, format, kind == Kind::Glu);
        // The rectangle's pixels, tightly packed, as the one call takes them
        // (cut out before the timing: the raw call does not need the copy).
        std::vector<std::uint8_t> sub;
        if (kind == Kind::Sub)
            sub.resize(static_cast<std::size_t>(kSubRect.Width()) * kSubRect.Height() * 4);
        // For the other kinds the condition is false at once and nothing is copied. Row 0 starts
        // at byte (256 * 1024 + 384) * 4 = 1050112 of the image, and row 1 lands at byte 1024 of
        // sub.
        for (int row = 0; kind == Kind::Sub && row < kSubRect.Height(); ++row)
            std::copy_n(&t.data[(static_cast<std::size_t>(kSubRect.Top() + row) * side + kSubRect.Left()) * 4],
                        kSubRect.Width() * 4, &sub[static_cast<std::size_t>(row) * kSubRect.Width() * 4]);
        for (auto _ : state) {
            switch (kind) {
            case Kind::Whole: t.UploadBgra(0, 0, side, side, t.data.data()); break;
            case Kind::Sub:
                t.UploadBgra(kSubRect.Left(), kSubRect.Top(), kSubRect.Width(), kSubRect.Height(), sub.data());
                break;
            case Kind::Dxt1:
                glBindTexture(GL_TEXTURE_2D, t.name);
                // DXT1 stores each 4x4 block in 8 bytes, so a 1024x1024 level is 256 * 256 * 8 =
                // 524288 bytes, and the call needs that size given.
                gl.CompressedTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, side, side, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT,
                                           static_cast<GLsizei>(t.data.size()), t.data.data());
                glBindTexture(GL_TEXTURE_2D, 0);
                break;
            case Kind::Glu:
                glBindTexture(GL_TEXTURE_2D, t.name);
                // GLU scales the lower levels in host memory and sends every level, so this time
                // covers the filtering as well as the upload.
                gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, side, side, GL_BGRA, GL_UNSIGNED_BYTE, t.data.data());
                glBindTexture(GL_TEXTURE_2D, 0);
                break;
            }
            glFinish();
        }
    }
    // Counts only the rectangle at level 0, so the sub-rectangle rate is not inflated by the whole
    // image and the GLU rate leaves out the lower levels.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(
                                                     CImage::DataSize(format, rect.Width(), rect.Height())));
}

// CreateTexture of a mipmapped A8R8G8B8 texture on a driver that generates
// the levels, and its deletion, against the same calls with generation
// switched on once the levels exist (no chain generated from nothing). The
// raw way also makes the zeroed copy of the pixels that the engine's
// texture holds (its image, 4 MiB at 1024x1024): a program without the
// plug-in keeps its image too.
void TextureCreateMipmaps(benchmark::State& state, Way way, int side)
{
    ResetState();
    if (!R().HasCapability(CapGenerateMipmap)) {
        state.SkipWithError("the driver does not generate mipmaps");
        return;
    }
    for (auto _ : state) {
        if (way == Way::Plugin) {
            ITextureBase* texture =
                Launder(&R())->CreateTexture(CVector2<int>(side, side), PXF_A8R8G8B8, TEXTURE_MIPMAPS);
            glFinish();
            delete texture;
        } else {
            std::vector<std::uint8_t> image;
            image.assign(static_cast<std::size_t>(side) * side * 4, 0);
            // Nothing reads the zeroed bytes, so without this the compiler might drop the copy
            // that the comparison relies on.
            benchmark::DoNotOptimize(image.data());
            GLuint name = raw::CreateMipmappedTexture(side);
            glFinish();
            glDeleteTextures(1, &name);
        }
    }
}

} // namespace

void RegisterTextureBenchmarks()
{
    // Only the renderer and the raw calls are compared here; the floor has no texture upload or
    // creation to time.
    for (Way way : {Way::Plugin, Way::Raw}) {
        Timed(benchmark::RegisterBenchmark(BenchName("texture_whole_1024", way).c_str(), TextureUpdate, way,
                                           Kind::Whole));
        Timed(benchmark::RegisterBenchmark(BenchName("texture_sub_256_of_1024", way).c_str(), TextureUpdate, way,
                                           Kind::Sub));
        Timed(benchmark::RegisterBenchmark(BenchName("texture_dxt1_1024", way).c_str(), TextureUpdate, way,
                                           Kind::Dxt1));
        Timed(benchmark::RegisterBenchmark(BenchName("texture_glu_mipmaps_1024", way).c_str(), TextureUpdate, way,
                                           Kind::Glu))
            ->Unit(benchmark::kMillisecond);
    }
    for (const auto& [name, side] : {std::pair<const char*, int>{"texture_create_mipmaps_64", 64},
                                     {"texture_create_mipmaps_256", 256},
                                     {"texture_create_mipmaps_1024", 1024}})
        for (Way way : {Way::Plugin, Way::Raw})
            Timed(benchmark::RegisterBenchmark(BenchName(name, way).c_str(), TextureCreateMipmaps, way, side));
}

} // namespace velk_bench
