// Textures: creation with every mip level, and Update from the host's image.
#include "resources/OGLTexture.h"

#include "context/Extensions.h"
#include "plugin/OGLRenderer.h"
#include "resources/PixelFormats.h"
#include "resources/PixelStore.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace CorvaleNS {

namespace {

// The texture bound on the active unit when an operation began, bound again
// when it ends: creating or updating a texture must not take a stage's
// texture away. No call when the operation's own texture was bound already.
class CKeptBinding {
public:
    CKeptBinding()
    {
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &m_saved);
        m_bound = static_cast<GLuint>(m_saved);
    }
    ~CKeptBinding()
    {
        if (static_cast<GLuint>(m_saved) != m_bound)
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_saved));
    }
    void Bind(GLuint name)
    {
        if (name != static_cast<GLuint>(m_saved))
            glBindTexture(GL_TEXTURE_2D, name);
        m_bound = name;
    }
    CKeptBinding(const CKeptBinding&) = delete;
    CKeptBinding& operator=(const CKeptBinding&) = delete;

private:
    GLint m_saved = 0;
    GLuint m_bound = 0;
};

// The part of rect that lies on a width x height texture, widened to the
// whole units (pixels, or the S3TC blocks of a texture whose table row says
// its unit edge is 4) it touches and ending at the texture's edge where the
// last unit is partial; false when rect misses the texture (nothing is then
// sent). OpenGL would reject a rectangle reaching beyond the texture whole,
// so the overlap is what goes; a partial block is what the host's cut-out
// holds and what OpenGL accepts.
bool ClipToTexture(const CRectangle& rect, int width, int height, std::int32_t unitEdge, CRectangle& clipped)
{
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return false;
    // 64-bit (as CRectangle's edges are): a rectangle near INT_MAX must not
    // wrap around.
    const long long left = std::max<long long>(0, rect.Left());
    const long long top = std::max<long long>(0, rect.Top());
    const long long right = std::min<long long>(width, rect.Right());
    const long long bottom = std::min<long long>(height, rect.Bottom());
    if (right <= left || bottom <= top)
        return false;
    const long long unitLeft = left / unitEdge * unitEdge;
    const long long unitTop = top / unitEdge * unitEdge;
    const long long unitRight = std::min<long long>(width, RoundUpToUnits(right, unitEdge));
    const long long unitBottom = std::min<long long>(height, RoundUpToUnits(bottom, unitEdge));
    clipped = CRectangle(static_cast<int>(unitLeft), static_cast<int>(unitTop), static_cast<int>(unitRight - unitLeft),
                         static_cast<int>(unitBottom - unitTop));
    return true;
}

// How an Update's pixels reach OpenGL, decided once for the area sent.
enum class TUploadPath : std::uint8_t {
    BLOCKS,    // S3TC blocks, a compressed sub-image of level 0
    REBUILD,   // the whole chain through GLU, from the whole image
    SUBIMAGE,  // plain pixels, a sub-image of level 0
};

struct TUploadPlan {
    CRectangle area;   // on level 0, in pixels
    const void* data;  // the bytes OpenGL reads
    TPixelRows rows;   // how it walks them
};

// The data for area, and how OpenGL reads them. A sub-image is read in place
// from the image whenever the image holds the area (no copy, a smaller
// rectangle too: the row length and skips walk it); blocks and GLU's rebuild
// read an image in place only when the area is all of it (OpenGL 1.x has no
// unpack state that walks a compressed image). Anything else is read from
// a cut-out held in `cut` until the upload is done; an image smaller than
// the area gives a cut-out with zeros there, so OpenGL never reads past the
// image's end. Blocks are read as packed blocks, pixels by tight rows.
TUploadPlan PlanUpload(const CImage& image, const CRectangle& area, TUploadPath path, CImage& cut)
{
    const bool holds = area.Left() >= 0 && area.Top() >= 0 && area.Right() <= image.GetWidth() &&
                       area.Bottom() <= image.GetHeight();
    const bool whole = area.Left() == 0 && area.Top() == 0 && area.Width() == image.GetWidth() &&
                       area.Height() == image.GetHeight();
    const bool inPlace = path == TUploadPath::SUBIMAGE ? holds : whole;
    TUploadPlan plan{area, nullptr, TPixelRows()};
    if (inPlace) {
        plan.data = image.GetData();
    } else {
        cut = image.SubImage(area);
        plan.data = cut.GetData();
    }
    if (path != TUploadPath::BLOCKS)
        plan.rows = inPlace ? TPixelRows{1, image.GetWidth(), area.Left(), area.Top()}
                            : TPixelRows{1, area.Width(), 0, 0};
    return plan;
}

bool IsPowerOfTwo(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

// gluBuild2DMipmaps reads past the end of an image it has to rescale (sides
// that are not powers of two) and of one it builds into a compressed
// internal format. Such an image is handed over as a copy with a row and a
// pixel of zero bytes behind it, so that GLU never reads outside our memory.
const void* WithSlackForGlu(const void* data, TPixelFormat imageFormat, TPixelFormat textureFormat, int width,
                            int height, std::vector<std::uint8_t>& copy)
{
    if (IsPowerOfTwo(width) && IsPowerOfTwo(height) && !IsCompressedFormat(textureFormat))
        return data;
    const std::size_t bytes = GetDataSize(imageFormat, width, height);
    const std::size_t slack = bytes / static_cast<std::size_t>(std::max(height, 1)) + 16;
    copy.assign(bytes + slack, 0);
    std::memcpy(copy.data(), data, bytes);
    return copy.data();
}

} // namespace

COGLTexture::COGLTexture(const CVector2<int>& size, TPixelFormat format, bool mipmapped, bool automaticMipmaps,
                         GLuint glName)
    : ITextureBase(size, format, mipmapped, automaticMipmaps),
      m_glName(glName)
{
}

// Deleted only in the context that made it: after Shutdown or a new
// CreateContext the number may name another context's texture.
COGLTexture::~COGLTexture()
{
    const GLuint name = m_glName.GetLiveName();
    if (name != 0)
        glDeleteTextures(1, &name);
}

void COGLTexture::Update(const CRectangle& rect)
{
    // A texture whose context is gone has nothing left to update.
    const GLuint name = m_glName.GetLiveName();
    if (name == 0)
        return;
    const CImage& image = GetData();
    // The image's own format describes its data; one outside the table has
    // no layout OpenGL could read, so nothing is sent.
    const TPixelFormatRow* source = FindRow(kPixelFormats, image.GetFormat());
    if (source == nullptr)
        return;
    const bool compressed = IsCompressedFormat(image.GetFormat());
    // S3TC blocks of one kind go only into a texture of that kind: OpenGL
    // refuses any other pairing whole, and the image's blocks would be cut
    // by a rectangle that is not theirs. Nothing is sent.
    if (compressed && image.GetFormat() != GetFormat())
        return;
    // The blocks a rectangle must cover are the texture's: plain pixels sent
    // into an S3TC texture replace whole blocks too, or OpenGL refuses them.
    const TPixelFormatRow* own = FindRow(kPixelFormats, GetFormat());
    CRectangle area;
    if (!ClipToTexture(rect, GetWidth(), GetHeight(), own != nullptr ? own->unitEdge : 1, area))
        return;
    // OpenGL does not regenerate the levels of a mipmapped texture without
    // automatic mipmaps: GLU rebuilds the whole chain from the whole image,
    // whatever part of it changed.
    const TUploadPath path = compressed                           ? TUploadPath::BLOCKS
                             : HasMipmaps() && !HasAutoMipmaps() ? TUploadPath::REBUILD
                                                                 : TUploadPath::SUBIMAGE;
    if (path == TUploadPath::REBUILD)
        area = CRectangle(0, 0, GetWidth(), GetHeight());

    CKeptBinding binding;
    binding.Bind(name);
    // Without the entry point there is no way to send blocks: skipped.
    if (path == TUploadPath::BLOCKS && !ext::glCompressedTexSubImage2DARB)
        return;
    // GLU asks OpenGL for its version text first: without a current context
    // there is none, and GLU would crash on it.
    if (path == TUploadPath::REBUILD && glGetString(GL_VERSION) == nullptr)
        return;
    // Every upload reads our bytes by our layout: tight rows (the host's
    // image rows are packed, and under the default alignment of 4 an L8,
    // A8L8 or R8G8B8 row of another length would be read skewed and past the
    // end), none of the host's skips, swaps or blocks, no pixel buffer of
    // its own. The host's values are back when the upload is done.
    CImage cut;
    const TUploadPlan plan = PlanUpload(image, area, path, cut);
    const CRectangle& sent = plan.area;
    if (path == TUploadPath::BLOCKS) {
        const auto size = static_cast<GLsizei>(GetDataSize(image.GetFormat(), sent.Width(), sent.Height()));
        const CPixelStore store(TPixelDirection::UNPACK, plan.rows);
        ext::glCompressedTexSubImage2DARB(GL_TEXTURE_2D, 0, sent.Left(), sent.Top(), sent.Width(), sent.Height(),
                                          source->gl.internalFormat, size, plan.data);
    } else if (path == TUploadPath::REBUILD) {
        std::vector<std::uint8_t> padded;
        const void* data =
            WithSlackForGlu(plan.data, image.GetFormat(), GetFormat(), sent.Width(), sent.Height(), padded);
        GLint result = 0;
        {
            // GLU reads the unpack state for the image it is given.
            const CPixelStore store(TPixelDirection::UNPACK, plan.rows);
            result = gluBuild2DMipmaps(GL_TEXTURE_2D, static_cast<GLint>(GetGLFormat(GetFormat()).internalFormat),
                                       sent.Width(), sent.Height(), source->gl.format, source->gl.type, data);
        }
        // GLU's own copies of the levels could not be allocated: the host
        // hears it as from any allocation of ours. GLU's other answers (a
        // size or format it refuses) leave the texture as it was, as a
        // refusal of OpenGL's would.
        if (result == GLU_OUT_OF_MEMORY)
            throw std::bad_alloc();
    } else {
        const CPixelStore store(TPixelDirection::UNPACK, plan.rows);
        glTexSubImage2D(GL_TEXTURE_2D, 0, sent.Left(), sent.Top(), sent.Width(), sent.Height(), source->gl.format,
                        source->gl.type, plan.data);
    }
}

ITextureBase* COGLRenderer::CreateTexture(const CVector2<int>& size, TPixelFormat format, std::uint32_t flags)
{
    // A format outside the table has no internal format to allocate: no
    // texture, and no OpenGL call.
    const TPixelFormatRow* info = FindRow(kPixelFormats, format);
    if (info == nullptr)
        return nullptr;
    const int width = size.x;
    const int height = size.y;
    // Nor has a side the driver cannot hold (llvmpipe aborts the process on
    // one of 2^28), or a negative one: no texture, and no OpenGL call.
    // CreateContext reads the limit; before the first context it is 0, so
    // no texture can be made then.
    if (width < 0 || height < 0 || width > m_beliefs.maxTextureSize || height > m_beliefs.maxTextureSize)
        return nullptr;

    GLuint name = 0;
    glGenTextures(1, &name);
    // No name (the driver answers so with no context current): binding 0
    // would put this texture's parameters and storage into the default
    // texture, which the host's untextured stages sample. No texture.
    if (name == 0)
        return nullptr;
    CKeptBinding binding;
    binding.Bind(name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Plain linear, also with mip levels: sampling reads level 0 only.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    const int levels = (flags & TEXTURE_MIPMAPS) ? GetMipLevelCount(width, height) : 0;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // Every level is allocated now, with undefined contents; Update only
    // replaces them. The S3TC formats take the same call, which allocates
    // their compressed storage. No data are read (a null pointer), unless
    // the host left a pixel buffer bound, which would make the null an
    // offset into its buffer: the store lets go of it for the allocation.
    {
        const CPixelStore store(TPixelDirection::UNPACK, TNoPixels());
        int w = width;
        int h = height;
        for (int level = 0; level <= levels; ++level) {
            glTexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(info->gl.internalFormat), w, h, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, nullptr);
            if (w > 1)
                w /= 2;
            if (h > 1)
                h /= 2;
        }
    }
    // Automatic generation is switched on once every level exists: switched
    // on before, each allocation of level 0 would have the driver generate
    // the whole chain from undefined data, before the host gave a pixel
    // (hundreds of microseconds a texture). The first Update generates it.
    const bool automaticMipmaps = HasCapability(CapGenerateMipmap);
    if (levels > 0 && automaticMipmaps)
        glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS, GL_TRUE);

    // The automatic-mipmap flag is the capability alone, also for a texture
    // without mip levels: Update then takes the level-0 path either way.
    try {
        return new COGLTexture(size, format, levels > 0, automaticMipmaps, name);
    } catch (...) {
        // The host's copy of the pixels could not be allocated: the texture
        // object goes with it.
        glDeleteTextures(1, &name);
        throw;
    }
}

} // namespace CorvaleNS
