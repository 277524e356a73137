// The pixel-store values of each direction, set for a transfer and put back.
#include "resources/PixelStore.h"

#include "context/Extensions.h"
#include "plugin/OGLRenderer.h"

#include <cstring>
#include <iterator>

#ifndef GL_PIXEL_PACK_BUFFER_ARB
#  define GL_PIXEL_PACK_BUFFER_ARB 0x88EB
#  define GL_PIXEL_UNPACK_BUFFER_ARB 0x88EC
#  define GL_PIXEL_PACK_BUFFER_BINDING_ARB 0x88ED
#  define GL_PIXEL_UNPACK_BUFFER_BINDING_ARB 0x88EF
#endif
#ifndef GL_UNPACK_COMPRESSED_BLOCK_WIDTH
#  define GL_UNPACK_COMPRESSED_BLOCK_WIDTH 0x9127
#  define GL_UNPACK_COMPRESSED_BLOCK_HEIGHT 0x9128
#  define GL_UNPACK_COMPRESSED_BLOCK_DEPTH 0x9129
#  define GL_UNPACK_COMPRESSED_BLOCK_SIZE 0x912A
#endif
#ifndef GL_PACK_INVERT_MESA
#  define GL_PACK_INVERT_MESA 0x8758
#endif

namespace CorvaleNS {

namespace {

// Whether the space-separated list holds exactly that name (not merely a
// name that begins with it).
bool HasToken(const char* list, const char* name)
{
    if (list == nullptr)
        return false;
    const std::size_t length = std::strlen(name);
    for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + 1, name)) {
        const bool starts = at == list || at[-1] == ' ';
        const bool ends = at[length] == ' ' || at[length] == '\0';
        if (starts && ends)
            return true;
    }
    return false;
}

// The major and minor number at the start of the version text; 0.0 when
// there is none (no context current).
int VersionTimesTen(const char* version)
{
    if (version == nullptr)
        return 0;
    int major = 0;
    const char* at = version;
    for (; *at >= '0' && *at <= '9' && major < 100; ++at)
        major = major * 10 + (*at - '0');
    const int minor = (at[0] == '.' && at[1] >= '0' && at[1] <= '9') ? at[1] - '0' : 0;
    return major * 10 + minor;
}

TPixelStoreFeatures AskDriver()
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    const int level = VersionTimesTen(version);
    TPixelStoreFeatures features{};
    // A pixel buffer the host left bound can be let go of only through the
    // buffer entry point; without it the driver offers none we could meet.
    features.pixelBuffers = ext::HasBufferEntryPoints(ext::BufferOp::Bind) &&
                            (level >= 21 || HasToken(extensions, "GL_ARB_pixel_buffer_object") ||
                             HasToken(extensions, "GL_EXT_pixel_buffer_object"));
    features.compressedBlocks = level >= 42 || HasToken(extensions, "GL_ARB_compressed_texture_pixel_storage");
    features.packInvert = HasToken(extensions, "GL_MESA_pack_invert");
    return features;
}

// One value of a direction: its name, and which field of TPixelRows gives
// ours (-1: the default 0, that is off or unused).
struct TStoreValue {
    GLenum name;
    int field;  // 0 alignment, 1 row length, 2 skip pixels, 3 skip rows
    enum : std::uint8_t { ALWAYS, BLOCKS, INVERT } needs;
};

constexpr TStoreValue kPackValues[] = {
    {GL_PACK_ALIGNMENT, 0, TStoreValue::ALWAYS},   {GL_PACK_ROW_LENGTH, 1, TStoreValue::ALWAYS},
    {GL_PACK_SKIP_PIXELS, 2, TStoreValue::ALWAYS}, {GL_PACK_SKIP_ROWS, 3, TStoreValue::ALWAYS},
    {GL_PACK_SWAP_BYTES, -1, TStoreValue::ALWAYS}, {GL_PACK_LSB_FIRST, -1, TStoreValue::ALWAYS},
    // Rows would arrive top row first.
    {GL_PACK_INVERT_MESA, -1, TStoreValue::INVERT},
};

constexpr TStoreValue kUnpackValues[] = {
    {GL_UNPACK_ALIGNMENT, 0, TStoreValue::ALWAYS},
    {GL_UNPACK_ROW_LENGTH, 1, TStoreValue::ALWAYS},
    {GL_UNPACK_SKIP_PIXELS, 2, TStoreValue::ALWAYS},
    {GL_UNPACK_SKIP_ROWS, 3, TStoreValue::ALWAYS},
    {GL_UNPACK_SWAP_BYTES, -1, TStoreValue::ALWAYS},
    {GL_UNPACK_LSB_FIRST, -1, TStoreValue::ALWAYS},
    // With all of these non-zero a compressed upload walks the host's image
    // by the host's blocks and row length, not by ours.
    {GL_UNPACK_COMPRESSED_BLOCK_WIDTH, -1, TStoreValue::BLOCKS},
    {GL_UNPACK_COMPRESSED_BLOCK_HEIGHT, -1, TStoreValue::BLOCKS},
    {GL_UNPACK_COMPRESSED_BLOCK_DEPTH, -1, TStoreValue::BLOCKS},
    {GL_UNPACK_COMPRESSED_BLOCK_SIZE, -1, TStoreValue::BLOCKS},
};
static_assert(sizeof(kPackValues) / sizeof(kPackValues[0]) <= CPixelStore::kMaxValues, "room for every value");
static_assert(sizeof(kUnpackValues) / sizeof(kUnpackValues[0]) <= CPixelStore::kMaxValues, "room for every value");

} // namespace

TPixelStoreFeatures CurrentPixelStoreFeatures()
{
    // Asked once per context of the renderer; a transfer outside one asks
    // each time (it has nothing to read but what is current).
    static std::uint32_t s_serial = 0;
    static TPixelStoreFeatures s_features{};
    const std::uint32_t serial = COGLRenderer::CurrentContextSerial();
    if (serial == 0)
        return AskDriver();
    if (serial != s_serial) {
        s_features = AskDriver();
        s_serial = serial;
    }
    return s_features;
}

CPixelStore::CPixelStore(TPixelDirection direction, const TPixelRows& rows)
{
    const TPixelStoreFeatures features = CurrentPixelStoreFeatures();
    const bool pack = direction == TPixelDirection::PACK;
    const TStoreValue* values = pack ? kPackValues : kUnpackValues;
    const std::size_t count = pack ? std::size(kPackValues) : std::size(kUnpackValues);
    const GLint ours[4] = {rows.alignment, rows.rowLength, rows.skipPixels, rows.skipRows};
    for (std::size_t i = 0; i < count; ++i) {
        const TStoreValue& v = values[i];
        if ((v.needs == TStoreValue::BLOCKS && !features.compressedBlocks) ||
            (v.needs == TStoreValue::INVERT && !features.packInvert))
            continue;
        const GLint wanted = v.field >= 0 ? ours[v.field] : 0;
        GLint found = wanted;
        glGetIntegerv(v.name, &found);
        if (found == wanted)
            continue;
        glPixelStorei(v.name, wanted);
        m_saved[m_count++] = {v.name, found};
    }
    LetGoOfPixelBuffer(features, pack);
}

CPixelStore::CPixelStore(TPixelDirection direction, TNoPixels)
{
    LetGoOfPixelBuffer(CurrentPixelStoreFeatures(), direction == TPixelDirection::PACK);
}

void CPixelStore::LetGoOfPixelBuffer(const TPixelStoreFeatures& features, bool pack)
{
    if (features.pixelBuffers) {
        // Not one of the renderer's tracked bindings: borrowed here, given
        // back below, and the renderer's beliefs never name these targets.
        GLint bound = 0;
        glGetIntegerv(pack ? GL_PIXEL_PACK_BUFFER_BINDING_ARB : GL_PIXEL_UNPACK_BUFFER_BINDING_ARB, &bound);
        if (bound != 0) {
            m_bufferTarget = pack ? GL_PIXEL_PACK_BUFFER_ARB : GL_PIXEL_UNPACK_BUFFER_ARB;
            m_buffer = static_cast<GLuint>(bound);
            ext::glBindBufferARB(m_bufferTarget, 0);
        }
    }
}

CPixelStore::~CPixelStore()
{
    if (m_bufferTarget != 0)
        ext::glBindBufferARB(m_bufferTarget, m_buffer);
    while (m_count > 0) {
        --m_count;
        glPixelStorei(m_saved[m_count].name, m_saved[m_count].value);
    }
}

} // namespace CorvaleNS
