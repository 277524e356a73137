// Whole host programs: the input is read as a sequence of operations over the
// renderer's interface, with their arguments, run on one real context. The
// program holds its textures, buffers and declarations in a small table of
// handles, so that creations and deletions interleave as in a real host; it
// never touches an object it deleted itself, but it may delete what the
// renderer holds as current, and it keeps resources across Shutdown and a new
// CreateContext. It behaves as a careful host would in everything else: draws
// stay inside the buffers it filled, the indices it writes name vertices its
// arrays hold, it writes only into a store it mapped for writing.
//
// Checked as it runs, each on what the driver holds:
//   - no exception leaves an operation but std::bad_alloc, and
//     std::out_of_range "invalid vector<T> subscript" from the three indexed
//     glBegin draws, exactly when an index is past the vertices;
//   - SetColor(c), then a flat draw (lighting off, no texture, no blending,
//     an immediate draw that reads no colour array), gives c in the pixels;
//   - an indexed draw after SetIndexBuffer(B) reads B's indices: points lit
//     where B's indices say, none where another buffer's would;
//   - every texture and buffer the program holds in the current context is
//     still an OpenGL object (no other resource deleted it by its number);
//   - after the program has deleted everything, no texture or buffer name it
//     created in the current context is alive;
//   - a capture's file has the size the viewport defines, and the part of the
//     viewport beyond the window holds zeros;
//   - the viewport OpenGL holds is the one the program set.
// Any sanitizer report fails the input too (the "fuzz" and "asan" builds).
//
// VELK_FUZZ_TRACE=1 prints each operation as it runs, to read a failing input.
#include "FuzzSupport.h"

#include "draw/PrimitiveTypes.h"
#include "resources/OGLBuffer.h"
#include "resources/OGLTexture.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

using namespace CorvaleNS;

namespace {

// The window's size: the context's default viewport, and what a capture can
// read of the screen.
constexpr int kWindow = 64;
// Every buffer the program draws from holds at least this many bytes. Its
// draws read at most kDrawVertices vertices from a first vertex of at most 7,
// with strides up to 64 and at most eight elements of 24 bytes a stream:
// (7 + 40) * 64 + 8 * 24 < 4096.
constexpr std::uint32_t kLargeStore = 4096;
constexpr std::uint32_t kDrawVertices = 40;
// The indices the program writes name vertices below this.
constexpr std::uint32_t kIndexLimit = 32;
constexpr std::size_t kTextures = 4, kBuffers = 4, kDeclarations = 3;
constexpr int kMaxOperations = 256;

// Checks and host behaviours that a fault of the renderer once failed, each
// named after its fault, all on now that the renderer is sound there (the
// corpus holds an input for each). Turning one off steps around its fault,
// to tell apart what a new failing input trips.
//   the colour cache believes a colour OpenGL does not hold
constexpr bool kCheckColour = true;
//   Unlock leaves its own buffer bound in place of the host's index buffer
constexpr bool kCheckIndexBuffer = true;
//   a declaration or vertex buffer deleted while current is read afterwards
constexpr bool kDeleteWhileCurrent = true;
//   a resource deleted after a new context deletes that context's objects
constexpr bool kKeepAcrossContexts = true;
//   a capture larger than the window leaves heap bytes beyond the window
constexpr bool kCheckBeyondWindow = true;
//   a resource whose context is gone, bound or locked, reaches whatever
//   object of the new context carries its number (or makes an empty one)
constexpr bool kUseAcrossContexts = true;
//   GetPixel far outside the window overflows its row arithmetic
constexpr bool kPixelsAnywhere = true;
//   CreateTexture with a side above what the driver holds aborts in it
constexpr bool kHugeTextures = true;

// The count rule of a type, or null for one outside the table.
const TPrimitiveTypeRow* RuleOf(TPrimitiveType type)
{
    const auto index = static_cast<std::uint32_t>(type);
    return index < std::size(kPrimitiveTypes) ? &kPrimitiveTypes[index] : nullptr;
}

bool Tracing()
{
    static const bool on = std::getenv("VELK_FUZZ_TRACE") != nullptr;
    return on;
}

void Trace(const char* what, long long a = 0, long long b = 0)
{
    if (Tracing())
        std::fprintf(stderr, "  %s %lld %lld\n", what, a, b);
}

// The capture folder of the process, removed at exit.
const std::filesystem::path& CaptureFolder()
{
    static const std::filesystem::path folder = [] {
        char pattern[] = "/tmp/velk-fuzz-host-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made == nullptr)
            velk_fuzz::Fail("no temporary folder for the captures");
        static std::filesystem::path kept = made;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(kept, ignored);
        });
        return kept;
    }();
    return folder;
}

using IsBufferProc = GLboolean (*)(GLuint);
IsBufferProc IsBuffer()
{
    static const auto proc = reinterpret_cast<IsBufferProc>(wglGetProcAddress("glIsBufferARB"));
    return proc;
}

struct Texture {
    ITextureBase* object = nullptr;
    GLuint name = 0;
    std::uint32_t context = 0;   // the program's number of the context that made it
};

struct Buffer {
    IBufferBase* object = nullptr;
    GLuint name = 0;
    std::uint32_t context = 0;
    std::uint32_t bytes = 0;     // count * stride, as the plug-in computes the store
    bool indexContent = false;   // the host writes indices below kIndexLimit into it, else floats
    bool filled = false;         // every byte written since it was made
    bool mapped = false;
    std::vector<std::uint8_t> shadow;   // what the host wrote, while filled
    bool Large() const { return bytes >= kLargeStore; }
};

struct Declaration {
    IDeclaration* object = nullptr;
};

// The checker's own geometry for the index property: 32 points along one
// row, vertex i at pixel (2i + 1, 32), through a position-only declaration.
struct IndexProbe {
    IBufferBase* vertices = nullptr;
    IDeclaration* declaration = nullptr;
    GLuint name = 0;
};

class Program {
public:
    Program(IRenderer& r, velk_fuzz::Bytes& in) : m_r(r), m_in(in) {}

    void Run()
    {
        NewContext(1, false);
        for (int n = 0; n < kMaxOperations && m_in.Left() > 0; ++n) {
            const unsigned op = m_in.Take<std::uint8_t>();
            try {
                Step(op);
            } catch (const std::bad_alloc&) {
                // The one exception any operation may give.
            }
            CheckHeldObjectsAlive(op);
        }
        DeleteEverything();
    }

private:
    template <typename T>
    T Take() { return m_in.Take<T>(); }
    bool Bit() { return Take<std::uint8_t>() & 1; }
    float SmallFloat() { return Take<std::int8_t>() / 64.0f; }
    CColor Colour() { return CColor(Take<std::uint32_t>()); }
    template <typename T, std::size_t N>
    T* Pick(std::array<T, N>& table) { return &table[Take<std::uint8_t>() % N]; }

    TPrimitiveType Type()
    {
        // Mostly the eight types, now and then one outside the table.
        const int v = Take<std::uint8_t>() % 11;
        return static_cast<TPrimitiveType>(v < 10 ? v : -1);
    }

    int Stage()
    {
        // The four stages a host uses; now and then a unit OpenGL refuses.
        static const int weird[] = {-1, 64, 1000};
        const unsigned v = Take<std::uint8_t>() % 16;
        return v < 13 ? static_cast<int>(v % 4) : weird[v - 13];
    }

    void NewContext(std::int32_t mode, bool initialize)
    {
        HDC dc = GetDC(velk_fuzz::Window());
        if (dc == nullptr)
            velk_fuzz::Fail("no device context for a new context");
        const bool made = initialize ? m_r.Initialize(dc, mode) : m_r.CreateContext(dc, mode);
        if (!made)
            velk_fuzz::Fail("CreateContext failed on the fuzz window");
        if (!initialize)
            m_r.DetectCapabilities();
        ++m_context;
        m_viewport = {kWindow, kWindow};
        m_indexBuffer = nullptr;
        for (Buffer& b : m_buffers)
            b.mapped = false;   // the mappings went with the old context
        m_probe = IndexProbe{};
        velk_fuzz::NoGLError();
    }

    bool Current(std::uint32_t context) const { return context == m_context; }

    // ---- the operations ------------------------------------------------

    void Step(unsigned op)
    {
        switch (op % 64) {
        case 0: Trace("SetClearColor"); m_r.SetClearColor(Take<std::uint8_t>(), Take<std::uint8_t>(), Take<std::uint8_t>(), Take<std::uint8_t>()); break;
        case 1: {
            CColor c;
            int x = Take<std::int8_t>() + 32, y = Take<std::int8_t>() + 32;
            if (kPixelsAnywhere && Take<std::uint8_t>() == 0xff) {
                static const int far[] = {INT_MIN, INT_MIN + 1, -65536, 65536, INT_MAX - 1, INT_MAX};
                x = far[static_cast<unsigned>(x) % 6];
                y = far[static_cast<unsigned>(y) % 6];
            }
            Trace("GetPixel", x, y);
            m_r.GetPixel(x, y, c);
            break;
        }
        case 2: Trace("EnableDepthTest"); m_r.EnableDepthTest(Bit()); break;
        case 3: Trace("SetDepthReadOnly"); m_r.SetDepthReadOnly(Bit()); break;
        case 4: Trace("EnableCulling"); m_r.EnableCulling(Bit()); break;
        case 5: Trace("EnableLineSmooth"); m_r.EnableLineSmooth(Bit()); break;
        case 6: Trace("SetLineWidth"); m_r.SetLineWidth(SmallFloat() * 4.0f); break;
        case 7: Trace("SetPointSize"); m_r.SetPointSize(SmallFloat() * 4.0f); break;
        case 8: Trace("EnableStencilTest"); m_r.EnableStencilTest(Bit()); break;
        case 9: Trace("SetLight"); m_r.SetLight(SmallFloat(), SmallFloat(), SmallFloat(), SmallFloat()); break;
        case 10: Trace("EnableLighting"); m_r.EnableLighting(Bit()); break;
        case 11: Trace("EnableSmoothShading"); m_r.EnableSmoothShading(Bit()); break;
        case 12: case 13: Trace("SetColor"); m_r.SetColor(Colour()); break;
        case 14: Trace("SetLineStipple"); m_r.SetLineStipple(Bit(), Take<std::int8_t>(), Take<std::uint16_t>()); break;
        case 15: Trace("SetFillMode"); m_r.SetFillMode(static_cast<TFillMode>(Take<std::uint8_t>() % 5)); break;
        case 16: {
            static const float biases[] = {0.0f, -0.001f, -0.0011f, -0.01f, 0.5f, -1.0f};
            Trace("SetDepthBias");
            m_r.SetDepthBias(biases[Take<std::uint8_t>() % 6]);
            break;
        }
        case 17: Trace("SetPolygonOffset"); m_r.SetPolygonOffset(SmallFloat()); break;
        case 18: Trace("SetPolygonOffsetFactors"); m_r.SetPolygonOffsetFactors(SmallFloat(), SmallFloat()); break;
        case 19: Trace("SetPolygonOffsetUniform"); m_r.SetPolygonOffsetUniform(Take<std::int8_t>()); break;
        case 20: Trace("ClearStencil"); m_r.ClearStencil(); break;
        case 21: Preset(Take<std::uint8_t>() % 11); break;
        case 22: Viewport(); break;
        case 23: Trace("GetDescription"); (void)m_r.GetDescription(); break;
        case 24: Trace("Clear"); m_r.Clear(); break;
        case 25: Trace("Present"); m_r.Present(); break;
        case 26: case 27: SetVertexBuffer(); break;
        case 28: SetIndexBuffer(); break;
        case 29: SetDeclaration(); break;
        case 30: case 31: DrawPrimitives(); break;
        case 32: Immediate(); break;
        case 33: case 34: DrawIndexedPrimitives(); break;
        case 35: ImmediateIndexed(); break;
        case 36: UserVertices(); break;
        case 37: Matrix(); break;
        case 38: {
            double m[16];
            Trace("GetMatrix");
            m_r.GetMatrix(static_cast<TMatrixKind>(Take<std::uint8_t>() % 7), m);
            break;
        }
        case 39: Trace("ConvertColor"); (void)m_r.ConvertColor(Colour()); break;
        case 40: case 41: SetTexture(); break;
        case 42: CreateTexture(); break;
        case 43: UpdateTexture(); break;
        case 44: DeleteTexture(); break;
        case 45: Trace("SetBlendFunc"); m_r.SetBlendFunc(static_cast<TBlendFactor>(Take<std::uint8_t>() % 11), static_cast<TBlendFactor>(Take<std::uint8_t>() % 11)); break;
        case 46: {
            Trace("SetTextureCombine");
            const int stage = Stage();
            const auto op2 = static_cast<TCombineOp>(Take<std::uint8_t>() % 7);
            const auto a = static_cast<TCombineArg>(Take<std::uint8_t>() % 5);
            const auto b = static_cast<TCombineArg>(Take<std::uint8_t>() % 5);
            m_r.SetTextureCombine(stage, op2, a, b, Colour());
            break;
        }
        case 47: Trace("SetRenderState"); m_r.SetRenderState(static_cast<TRenderState>(Take<std::uint8_t>() % 3), Bit()); break;
        case 48: {
            Trace("DetectCapabilities / SetCapability");
            if (Bit())
                m_r.DetectCapabilities();
            else
                m_r.SetCapability(CapGenerateMipmap, Bit());
            break;
        }
        case 49: CreateBuffer(); break;
        case 50: case 51: Lock(); break;
        case 52: Unlock(); break;
        case 53: DeleteBuffer(); break;
        case 54: CreateDeclaration(); break;
        case 55: DeleteDeclaration(); break;
        case 56: Capture(); break;
        case 57: ShutdownAndNewContext(); break;
        case 58: case 59: CheckColour(); break;
        case 60: case 61: CheckIndexBuffer(); break;
        case 62: {
            BITMAPFILEHEADER file{};
            BITMAPINFOHEADER info{};
            Trace("CreerEnteteBmp");
            m_r.CreerEnteteBmp(Take<std::uint8_t>(), Take<std::uint8_t>(), file, info);
            break;
        }
        default: {
            Trace("DrawPositionsNormalsArrays");
            std::vector<TVertexPN> v(Take<std::uint8_t>() % 17);
            for (TVertexPN& p : v)
                p = {SmallFloat(), SmallFloat(), SmallFloat(), SmallFloat(), SmallFloat(), 1.0f};
            m_r.DrawPositionsNormalsArrays(Type(), v);
            break;
        }
        }
    }

    void Preset(unsigned which)
    {
        Trace("preset", which);
        switch (which) {
        case 0: m_r.BeginStencilMask(); break;
        case 1: m_r.ApplyStencilMask(); break;
        case 2: m_r.BackVolumeDepth(); break;
        case 3: m_r.BackVolumeIncrement(); break;
        case 4: m_r.BackVolumeDecrement(); break;
        case 5: m_r.BackVolumeResolve(); break;
        case 6: m_r.DepthOverwrite(); break;
        case 7: m_r.FrontVolumeDepth(); break;
        case 8: m_r.FrontVolumeIncrement(); break;
        case 9: m_r.FrontVolumeDecrement(); break;
        default: m_r.FrontVolumeResolve(); break;
        }
    }

    void Viewport()
    {
        // Sizes around the window's, beyond it, zero, and now and then a
        // negative one (an OpenGL error: the viewport stays).
        const int w = Take<std::uint8_t>() % 100 - 2, h = Take<std::uint8_t>() % 100 - 2;
        Trace("SetViewport", w, h);
        m_r.SetViewport(w, h);
        if (w >= 0 && h >= 0)
            m_viewport = {w, h};
        GLint viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, viewport);
        if (viewport[2] != m_viewport[0] || viewport[3] != m_viewport[1])
            velk_fuzz::Fail("the viewport OpenGL holds is not the one set");
    }

    // ---- buffers, declarations, buffered draws --------------------------

    Buffer* LiveBuffer(bool currentContext)
    {
        Buffer* b = Pick(m_buffers);
        if (b->object == nullptr || (currentContext && !Current(b->context)))
            return nullptr;
        return b;
    }

    void CreateBuffer()
    {
        Buffer* b = Pick(m_buffers);
        if (b->object != nullptr)
            return;
        const bool index = Bit();
        const std::uint8_t shape = Take<std::uint8_t>();
        static const std::uint32_t strides[] = {12, 16, 24, 32, 64, 2, 4, 0};
        const std::uint32_t stride = strides[shape % 8];
        std::uint32_t count;
        if (shape & 0x80) {
            // Small: a store no draw could use (the host only locks and deletes it).
            count = (shape >> 3) % 4;
        } else {
            count = (stride ? (kLargeStore + stride - 1) / stride : 0) + (shape >> 3) % 16;
        }
        const std::uint32_t usage = Take<std::uint8_t>();
        Trace(index ? "CreateIndexBuffer" : "CreateVertexBuffer", count, stride);
        IBufferBase* object = index ? m_r.CreateIndexBuffer(count, stride, usage) : m_r.CreateVertexBuffer(count, stride, usage);
        if (object == nullptr)
            velk_fuzz::Fail("no buffer object");
        *b = Buffer{};
        b->object = object;
        b->context = m_context;
        b->bytes = count * stride;
        b->indexContent = Bit();
        b->name = index ? static_cast<COGLIndexBuffer*>(object)->GetGLName()
                        : static_cast<COGLVertexBuffer*>(object)->GetGLName();
        m_bufferNames.push_back({b->name, m_context});
    }

    void Lock()
    {
        Buffer* b = LiveBuffer(!kUseAcrossContexts);
        if (b == nullptr)
            return;
        if (!Current(b->context)) {
            // Its store went with its context: there is nothing to map.
            Trace("Lock of a buffer of a context gone", b->name);
            if (b->object->Lock(0, b->bytes, LOCK_WRITE_ONLY) != nullptr)
                velk_fuzz::Fail("Lock of a buffer whose context is gone gave a pointer");
            return;
        }
        const std::uint32_t flags = Take<std::uint8_t>() % 4;
        static const std::uint32_t offsets[] = {0, 0, 4, 64, 1000, 4092};
        std::uint32_t offset = offsets[Take<std::uint8_t>() % 6];
        if (offset >= b->bytes)
            offset = 0;
        Trace("Lock", offset, flags);
        auto* store = static_cast<std::uint8_t*>(b->object->Lock(offset, b->bytes - offset, flags));
        if (b->mapped) {
            // A store already mapped cannot be mapped again.
            if (store != nullptr)
                velk_fuzz::Fail("Lock of a mapped buffer gave a pointer");
            return;
        }
        if (store == nullptr)
            return;
        b->mapped = true;
        const std::uint32_t length = b->bytes - offset;
        if (flags == LOCK_READ_ONLY) {
            volatile std::uint8_t sum = 0;
            for (std::uint32_t i = 0; i < length; i += 61)
                sum = static_cast<std::uint8_t>(sum + store[i]);
            return;
        }
        // Indices below kIndexLimit as 32-bit words (read as 16-bit ones, each
        // word is an index and a 0), or small floats.
        const std::uint32_t seed = Take<std::uint32_t>();
        if (offset == 0)
            b->shadow.assign(b->bytes, 0);
        for (std::uint32_t i = 0; i + 4 <= length; i += 4) {
            const std::uint32_t k = seed * 2654435761u + i * 40503u;
            std::uint32_t word;
            if (b->indexContent) {
                word = (k >> 16) % kIndexLimit;
            } else {
                const float f = static_cast<float>(static_cast<int>(k >> 24) - 128) / 128.0f;
                std::memcpy(&word, &f, 4);
            }
            std::memcpy(store + i, &word, 4);
            if (!b->shadow.empty())
                std::memcpy(b->shadow.data() + offset + i, &word, 4);
        }
        if (offset == 0)
            b->filled = true;
    }

    void Unlock()
    {
        Buffer* b = LiveBuffer(!kUseAcrossContexts);
        if (b == nullptr)
            return;
        Trace("Unlock", b->name);
        b->object->Unlock();
        b->mapped = false;
    }

    void DeleteBuffer()
    {
        Buffer* b = LiveBuffer(false);
        if (b == nullptr)
            return;
        Trace("delete buffer", b->name, b->context);
        if (m_indexBuffer == b)
            m_indexBuffer = nullptr;
        if (!kDeleteWhileCurrent)
            m_r.SetDeclaration(nullptr);
        delete b->object;
        *b = Buffer{};
    }

    void SetVertexBuffer()
    {
        const std::uint32_t stream = Take<std::uint8_t>() % 9;
        Buffer* b = LiveBuffer(!kUseAcrossContexts);
        static const std::uint32_t strides[] = {0, 12, 16, 24, 28, 32, 48, 64};
        const std::uint32_t stride = strides[Take<std::uint8_t>() % 8];
        const std::uint32_t first = Take<std::uint8_t>() % 8;
        if (b != nullptr && !b->Large())
            return;
        // A buffer of a context gone points no array: nothing changes.
        Trace("SetVertexBuffer", stream, b ? b->name : 0);
        m_r.SetVertexBuffer(stream, b ? b->object : nullptr, stride, first, 0);
    }

    void SetIndexBuffer()
    {
        Buffer* b = LiveBuffer(!kUseAcrossContexts);
        static const std::uint32_t sizes[] = {2, 4, 2, 4, 0, 1};
        const std::uint32_t size = sizes[Take<std::uint8_t>() % 6];
        if (b != nullptr && !(b->Large() && b->indexContent))
            return;
        Trace("SetIndexBuffer", b ? b->name : 0, size);
        m_r.SetIndexBuffer(b ? b->object : nullptr, size);
        // One of a context gone is as no buffer: the earlier one stays.
        if (b != nullptr && Current(b->context)) {
            m_indexBuffer = b;
            m_indexSize = size;
        }
    }

    void CreateDeclaration()
    {
        Declaration* d = Pick(m_declarations);
        if (d->object != nullptr)
            return;
        const unsigned count = Take<std::uint8_t>() % 9;
        std::vector<TDeclarationElement> elements(count);
        for (TDeclarationElement& e : elements) {
            const std::uint8_t v = Take<std::uint8_t>();
            // Stream 0 or 1 mostly; 8 has no list.
            e.stream = (v & 0x80) ? 8 : (v & 0x40) ? 1 : 0;
            e.usage = static_cast<TDeclUsage>(v % 8);
            e.type = static_cast<TDeclType>((v >> 3) % 7);
            Trace("  element: stream, usage * 10 + type", e.stream, e.usage * 10 + e.type);
        }
        Trace("CreateDeclaration", count);
        d->object = m_r.CreateDeclaration(count ? elements.data() : nullptr, count);
        if (d->object == nullptr)
            velk_fuzz::Fail("no declaration");
    }

    void DeleteDeclaration()
    {
        Declaration* d = Pick(m_declarations);
        if (d->object == nullptr)
            return;
        Trace("delete declaration");
        if (!kDeleteWhileCurrent)
            m_r.SetDeclaration(nullptr);
        delete d->object;
        d->object = nullptr;
    }

    void SetDeclaration()
    {
        Declaration* d = Pick(m_declarations);
        if (Bit() && d->object == nullptr)
            return;
        Trace("SetDeclaration", d->object != nullptr);
        m_r.SetDeclaration(d->object);
    }

    // A vertex count within what the arrays hold, or one OpenGL refuses.
    static bool DrawableCount(TPrimitiveType type, std::uint32_t first, std::uint32_t count, std::uint32_t limit)
    {
        const TPrimitiveTypeRow* rule = RuleOf(type);
        if (rule == nullptr)
            return true;
        const auto vertices = static_cast<std::int32_t>(PrimitiveVertexCount(*rule, count));
        return vertices <= 0 || first + static_cast<std::uint32_t>(vertices) <= limit;
    }

    void DrawPrimitives()
    {
        const TPrimitiveType type = Type();
        const std::uint32_t first = Take<std::uint8_t>() % 8;
        std::uint32_t count = Take<std::uint8_t>() % 12;
        if (Take<std::uint8_t>() == 0xff)
            count = 0xffffffffu;   // wraps in the count rule
        if (!DrawableCount(type, first, count, kDrawVertices))
            return;
        Trace("DrawPrimitives", type, count);
        m_r.DrawPrimitives(type, first, count);
    }

    void DrawIndexedPrimitives()
    {
        const TPrimitiveType type = Type();
        const std::uint32_t first = Take<std::uint8_t>() % 64;
        const std::uint32_t count = Take<std::uint8_t>() % 12;
        // The host draws with indices only from an index buffer it set and
        // filled, in this context, and never past its end.
        const Buffer* b = m_indexBuffer;
        if (b == nullptr || !b->filled)
            return;
        const std::uint32_t indices = b->bytes / (m_indexSize == 2 ? 2 : 4);
        if ((m_indexSize != 2 && m_indexSize != 4) && first != 0)
            return;
        if (!DrawableCount(type, first, count, indices))
            return;
        Trace("DrawIndexedPrimitives", type, count);
        m_r.DrawIndexedPrimitives(type, first, count);
    }

    template <typename Vertex>
    std::vector<Vertex> Vertices(unsigned n)
    {
        std::vector<Vertex> v(n);
        for (Vertex& p : v) {
            std::memset(&p, 0, sizeof p);
            p.x = SmallFloat();
            p.y = SmallFloat();
            p.z = SmallFloat() / 4.0f;
        }
        return v;
    }

    void Immediate()
    {
        const unsigned kind = Take<std::uint8_t>() % 3;
        const TPrimitiveType type = Type();
        const unsigned n = Take<std::uint8_t>() % 17;
        Trace("immediate draw", kind, type);
        if (kind == 0)
            m_r.DrawPositions(type, Vertices<TVertexP>(n));
        else if (kind == 1)
            m_r.DrawPositionsNormals(type, Vertices<TVertexPN>(n));
        else
            m_r.DrawPositionsTexCoords(type, Vertices<TVertexPCT>(n));
    }

    template <typename Vertex, typename Draw>
    void Indexed(const std::vector<Vertex>& vertices, TPrimitiveType type, Draw draw)
    {
        const unsigned indexCount = Take<std::uint8_t>() % 13;
        std::vector<std::uint16_t> indices(indexCount + 1);
        bool outside = false;
        for (unsigned i = 0; i < indexCount; ++i) {
            // Now and then one at or past the vertices.
            indices[i] = static_cast<std::uint16_t>(Take<std::uint8_t>() % (vertices.size() + 2));
            outside = outside || indices[i] >= vertices.size();
        }
        const std::uint32_t bytes = indexCount * 2 + (Bit() ? 1 : 0);   // an odd byte is no index
        outside = outside && RuleOf(type) != nullptr;
        velk_fuzz::CheckOutOfRange(outside, [&] { draw(type, indices.data(), bytes, vertices); });
    }

    void ImmediateIndexed()
    {
        const unsigned kind = Take<std::uint8_t>() % 3;
        const TPrimitiveType type = Type();
        const unsigned n = Take<std::uint8_t>() % 9;
        Trace("indexed immediate draw", kind, type);
        if (kind == 0)
            Indexed(Vertices<TVertexP>(n), type, [&](auto... a) { m_r.DrawIndexedPositions(a...); });
        else if (kind == 1)
            Indexed(Vertices<TVertexPN>(n), type, [&](auto... a) { m_r.DrawIndexedPositionsNormals(a...); });
        else
            Indexed(Vertices<TVertexPCT>(n), type, [&](auto... a) { m_r.DrawIndexedPositionsTexCoords(a...); });
    }

    void UserVertices()
    {
        // The host keeps the vertices alive for as long as the process: the
        // arrays keep pointing at them after the draw.
        static std::array<TVertexPCT, 64> vertices = [] {
            std::array<TVertexPCT, 64> v{};
            for (std::size_t i = 0; i < v.size(); ++i)
                v[i] = {static_cast<float>(i % 8) / 4.0f - 1.0f, static_cast<float>(i / 8) / 4.0f - 1.0f, 0.0f,
                        0xff00ff00u + static_cast<std::uint32_t>(i), 0.5f, 0.5f};
            return v;
        }();
        const TPrimitiveType type = Type();
        const std::uint32_t count = Take<std::uint8_t>() % 13;
        const TPrimitiveTypeRow* rule = RuleOf(type);
        const std::uint32_t read = rule && count ? PrimitiveVertexCount(*rule, count - 1) : 0;
        std::vector<std::uint16_t> indices(read + 1);
        for (std::uint32_t i = 0; i < read; ++i)
            indices[i] = static_cast<std::uint16_t>(Take<std::uint8_t>() % vertices.size());
        Trace("DrawIndexedUserVertices", type, count);
        m_r.DrawIndexedUserVertices(type, count ? indices.data() : nullptr, count, count ? vertices.data() : nullptr);
    }

    void Matrix()
    {
        const auto kind = static_cast<TMatrixKind>(Take<std::uint8_t>() % 7);
        const unsigned what = Take<std::uint8_t>() % 4;
        Trace("matrix", kind, what);
        if (what == 0) {
            m_r.PushMatrix(kind);
            return;
        }
        if (what == 1) {
            m_r.PopMatrix(kind);
            return;
        }
        double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        for (int i = 0; i < 3; ++i)
            m[Take<std::uint8_t>() % 16] += SmallFloat();
        if (what == 2)
            m_r.LoadMatrix(kind, m);
        else
            m_r.MultMatrix(kind, m);
    }

    // ---- textures --------------------------------------------------------

    Texture* LiveTexture()
    {
        Texture* t = Pick(m_textures);
        return t->object != nullptr && (kUseAcrossContexts || Current(t->context)) ? t : nullptr;
    }

    void CreateTexture()
    {
        Texture* t = Pick(m_textures);
        const int format = Take<std::uint8_t>() % 10;
        int w = Take<std::uint8_t>() % 33, h = Take<std::uint8_t>() % 33;
        const std::uint32_t flags = Take<std::uint8_t>() % 4;
        if (t->object != nullptr)
            return;
        bool huge = false;
        if (kHugeTextures && w == 32 && h == 32) {
            // A side the driver cannot hold: no texture, no OpenGL call.
            static const int sides[] = {1 << 28, INT_MAX, 1 << 15, 16385};
            w = sides[format % 4];
            GLint largest = 0;
            glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
            huge = w > largest;
        }
        Trace("CreateTexture", format, static_cast<long long>(w) * 100000 + h);
        ITextureBase* object = m_r.CreateTexture(CVector2<int>(w, h), static_cast<TPixelFormat>(format), flags);
        if (huge && object != nullptr)
            velk_fuzz::Fail("a texture with a side above the driver's largest");
        if (!huge && (object != nullptr) != (format <= PXF_DXTC5))
            velk_fuzz::Fail(object ? "a texture of a format outside the table" : "no texture for a format of the table");
        if (object == nullptr)
            return;
        t->object = object;
        t->context = m_context;
        t->name = static_cast<COGLTexture*>(object)->GetGLName();
        m_textureNames.push_back({t->name, m_context});
    }

    void UpdateTexture()
    {
        Texture* t = LiveTexture();
        const int left = Take<std::int8_t>() % 40, top = Take<std::int8_t>() % 40;
        const int w = Take<std::int8_t>() % 40, h = Take<std::int8_t>() % 40;
        const std::uint8_t fill = Take<std::uint8_t>();
        if (t == nullptr)
            return;
        CImage& image = t->object->GetData();
        for (std::size_t i = 0; i < image.GetDataSize(); ++i)
            image.GetData()[i] = static_cast<std::uint8_t>(fill + i * 7);
        Trace("Update", left * 100 + top, w * 100 + h);
        t->object->Update(CRectangle(left, top, w, h));
    }

    void DeleteTexture()
    {
        Texture* t = Pick(m_textures);
        if (t->object == nullptr)
            return;
        Trace("delete texture", t->name, t->context);
        delete t->object;
        *t = Texture{};
    }

    void SetTexture()
    {
        const bool bind = Bit();
        const int stage = Stage();
        Texture* t = LiveTexture();
        ITextureBase* object = t && !Bit() ? t->object : nullptr;
        Trace(bind ? "BindTexture" : "SetTexture", stage, object != nullptr);
        if (bind)
            m_r.BindTexture(stage, object);
        else
            m_r.SetTexture(stage, object);
    }

    // ---- captures, contexts ---------------------------------------------

    void Capture()
    {
        const bool bmp = Bit();
        const bool missing = (Take<std::uint8_t>() % 8) == 0;
        const std::filesystem::path base = missing ? CaptureFolder() / "missing" / "shot.bmp" : CaptureFolder() / "shot.bmp";
        // CapturePpm writes beside the name it is given, "Capture" added to its stem.
        const std::filesystem::path file = bmp ? base : base.parent_path() / "shotCapture.ppm";
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        Trace(bmp ? "CaptureBmp" : "CapturePpm", m_viewport[0], m_viewport[1]);
        if (bmp)
            m_r.CaptureBmp(base.string().c_str());
        else
            m_r.CapturePpm(base.string().c_str());
        if (missing) {
            if (std::filesystem::exists(file))
                velk_fuzz::Fail("a capture into a missing folder left a file");
            return;
        }
        const std::size_t w = static_cast<std::size_t>(m_viewport[0]), h = static_cast<std::size_t>(m_viewport[1]);
        // 24-bit rows padded to four bytes after BMP's 54-byte headers; a PPM's
        // "P6", an empty comment, the size and 255, then packed rows.
        const std::size_t header = bmp ? 54 : 11 + std::to_string(w).size() + std::to_string(h).size();
        const std::size_t expected = header + (bmp ? (w * 3 + 3) / 4 * 4 : w * 3) * h;
        const std::vector<std::uint8_t> bytes = ReadFile(file);
        if (bytes.size() != expected) {
            std::fprintf(stderr, "capture of %zux%zu: %zu bytes, not %zu\n", w, h, bytes.size(), expected);
            velk_fuzz::Fail("a capture's file does not have the size of its viewport");
        }
        if (kCheckBeyondWindow && !bmp && (w > static_cast<std::size_t>(kWindow) || h > static_cast<std::size_t>(kWindow))) {
            // The PPM runs from the top row; the window covers the bottom 64
            // rows and the left 64 columns of the viewport.
            for (std::size_t row = 0; row < h; ++row) {
                const std::size_t fromBottom = h - 1 - row;
                for (std::size_t x = 0; x < w; ++x) {
                    if (fromBottom < static_cast<std::size_t>(kWindow) && x < static_cast<std::size_t>(kWindow))
                        continue;
                    const std::uint8_t* p = bytes.data() + header + (row * w + x) * 3;
                    if (p[0] || p[1] || p[2])
                        velk_fuzz::Fail("a capture's pixels beyond the window are not zero");
                }
            }
        }
        std::filesystem::remove(file, ignored);
    }

    static std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path)
    {
        std::vector<std::uint8_t> bytes;
        FILE* f = std::fopen(path.string().c_str(), "rb");
        if (f == nullptr)
            return bytes;
        std::uint8_t chunk[4096];
        std::size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
            bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(f);
        return bytes;
    }

    void ShutdownAndNewContext()
    {
        const unsigned how = Take<std::uint8_t>() % 4;
        const std::int32_t mode = Take<std::uint8_t>() % 3;
        Trace("new context", how, mode);
        // The probe's resources are the checker's: they go first.
        DeleteProbe();
        if (!kKeepAcrossContexts)
            DeleteEverything();
        if (how != 0)
            m_r.Shutdown();
        NewContext(mode, how == 3);
    }

    // ---- the checks ------------------------------------------------------

    // The state under which a colour reaches the pixels unchanged, set
    // through the renderer alone, touching neither the colour nor the colour
    // cache: lighting, texturing, blending, stencil and depth tests off,
    // colour writes on, identity matrices, the window's viewport.
    void FlatState()
    {
        m_r.EnableLighting(false);
        for (int stage = 0; stage < 4; ++stage)
            m_r.SetTexture(stage, nullptr);
        m_r.SetRenderState(RS_BLEND, false);
        m_r.ApplyStencilMask();
        m_r.EnableStencilTest(false);
        m_r.EnableDepthTest(false);
        m_r.EnableCulling(false);
        m_r.SetFillMode(FILL_SOLID);
        static const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        m_r.LoadMatrix(MATRIX_MODELVIEW, identity);
        m_r.LoadMatrix(MATRIX_PROJECTION, identity);
        m_r.SetViewport(kWindow, kWindow);
        m_viewport = {kWindow, kWindow};
    }

    static void ReadRow(int y, std::uint8_t* rgb)
    {
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, y, kWindow, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    }

    static bool Near(const std::uint8_t* p, const CColor& c)
    {
        return std::abs(p[0] - c.GetRed()) <= 1 && std::abs(p[1] - c.GetGreen()) <= 1 && std::abs(p[2] - c.GetBlue()) <= 1;
    }

    void CheckColour()
    {
        const CColor c = Colour();
        const unsigned row = Take<std::uint8_t>() % kWindow;
        if (!kCheckColour)
            return;
        Trace("check colour", static_cast<long long>(c.ToARGB()), row);
        FlatState();
        m_r.SetColor(c);
        const std::vector<TVertexP> quad = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
        m_r.DrawPositions(PT_QUAD_LIST, quad);
        std::uint8_t rgb[kWindow * 3];
        ReadRow(static_cast<int>(row), rgb);
        if (!Near(rgb + 32 * 3, c)) {
            std::fprintf(stderr, "SetColor %08x drew %d,%d,%d\n", c.ToARGB(), rgb[96], rgb[97], rgb[98]);
            velk_fuzz::Fail("SetColor then a flat draw did not give that colour");
        }
    }

    void MakeProbe()
    {
        if (m_probe.vertices != nullptr)
            return;
        const TDeclarationElement position = {0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3};
        m_probe.declaration = m_r.CreateDeclaration(&position, 1);
        m_probe.vertices = m_r.CreateVertexBuffer(kIndexLimit, 12, 0);
        m_probe.name = static_cast<COGLVertexBuffer*>(m_probe.vertices)->GetGLName();
        m_bufferNames.push_back({m_probe.name, m_context});
        auto* store = static_cast<float*>(m_probe.vertices->Lock(0, kIndexLimit * 12, LOCK_WRITE_ONLY));
        if (store == nullptr)
            velk_fuzz::Fail("the probe's vertex buffer cannot be locked");
        for (std::uint32_t i = 0; i < kIndexLimit; ++i) {
            store[3 * i] = (2.0f * i + 1.5f) / 32.0f - 1.0f;
            store[3 * i + 1] = 32.5f / 32.0f - 1.0f;
            store[3 * i + 2] = 0.0f;
        }
        m_probe.vertices->Unlock();
    }

    void DeleteProbe()
    {
        if (m_probe.vertices == nullptr)
            return;
        if (!kDeleteWhileCurrent)
            m_r.SetDeclaration(nullptr);
        delete m_probe.vertices;
        delete m_probe.declaration;
        m_probe = IndexProbe{};
    }

    void CheckIndexBuffer()
    {
        const unsigned n = 1 + Take<std::uint8_t>() % 4;
        const Buffer* b = m_indexBuffer;
        if (!kCheckIndexBuffer || b == nullptr || !b->filled || b->mapped || b->shadow.size() != b->bytes)
            return;
        Trace("check index buffer", b->name, m_indexSize);
        MakeProbe();
        bool expected[kIndexLimit] = {};
        for (unsigned i = 0; i < n; ++i) {
            std::uint32_t index = 0;
            if (m_indexSize == 2) {
                std::uint16_t v;
                std::memcpy(&v, b->shadow.data() + 2 * i, 2);
                index = v;
            } else {
                std::memcpy(&index, b->shadow.data() + 4 * i, 4);
            }
            expected[index % kIndexLimit] = true;
        }
        FlatState();
        m_r.SetClearColor(0, 0, 0, 255);
        m_r.Clear();
        m_r.SetPointSize(1.0f);
        m_r.SetDeclaration(m_probe.declaration);
        m_r.SetVertexBuffer(0, m_probe.vertices, 12, 0, 0);
        const CColor colour(200, 100, 50);
        m_r.SetColor(colour);
        m_r.DrawIndexedPrimitives(PT_POINT_LIST, 0, n);
        std::uint8_t rgb[kWindow * 3];
        ReadRow(32, rgb);
        for (std::uint32_t i = 0; i < kIndexLimit; ++i) {
            const bool lit = Near(rgb + (2 * i + 1) * 3, colour);
            if (lit != expected[i]) {
                std::fprintf(stderr, "index buffer %u (size %u): vertex %u %s\n", b->name, m_indexSize, i,
                             lit ? "drawn, not one of its indices" : "not drawn, one of its indices");
                velk_fuzz::Fail("an indexed draw after SetIndexBuffer(B) did not read B");
            }
        }
    }

    // Every texture and buffer the program holds in this context is still
    // an object of OpenGL's.
    void CheckHeldObjectsAlive(unsigned op)
    {
        for (const Texture& t : m_textures) {
            if (t.object != nullptr && Current(t.context) && t.name != 0 && !glIsTexture(t.name)) {
                std::fprintf(stderr, "after operation %u: texture %u\n", op % 64, t.name);
                velk_fuzz::Fail("a texture the host holds is no longer an OpenGL texture");
            }
        }
        for (const Buffer& b : m_buffers) {
            if (b.object != nullptr && Current(b.context) && b.name != 0 && !IsBuffer()(b.name)) {
                std::fprintf(stderr, "after operation %u: buffer %u\n", op % 64, b.name);
                velk_fuzz::Fail("a buffer the host holds is no longer an OpenGL buffer");
            }
        }
    }

    void DeleteEverything()
    {
        if (!kDeleteWhileCurrent)
            m_r.SetDeclaration(nullptr);
        for (Buffer& b : m_buffers) {
            if (b.object != nullptr && b.mapped)
                b.object->Unlock();
            delete b.object;
            b = Buffer{};
        }
        for (Texture& t : m_textures) {
            delete t.object;
            t = Texture{};
        }
        for (Declaration& d : m_declarations) {
            delete d.object;
            d.object = nullptr;
        }
        DeleteProbe();
        m_indexBuffer = nullptr;
        for (const auto& [name, context] : m_textureNames) {
            if (Current(context) && glIsTexture(name)) {
                std::fprintf(stderr, "texture %u\n", name);
                velk_fuzz::Fail("a texture name the program created is alive after it deleted everything");
            }
        }
        for (const auto& [name, context] : m_bufferNames) {
            if (Current(context) && IsBuffer()(name)) {
                std::fprintf(stderr, "buffer %u\n", name);
                velk_fuzz::Fail("a buffer name the program created is alive after it deleted everything");
            }
        }
    }

    IRenderer& m_r;
    velk_fuzz::Bytes& m_in;
    std::uint32_t m_context = 0;
    std::array<int, 2> m_viewport = {kWindow, kWindow};
    std::array<Texture, kTextures> m_textures;
    std::array<Buffer, kBuffers> m_buffers;
    std::array<Declaration, kDeclarations> m_declarations;
    Buffer* m_indexBuffer = nullptr;
    std::uint32_t m_indexSize = 2;
    IndexProbe m_probe;
    std::vector<std::pair<GLuint, std::uint32_t>> m_textureNames, m_bufferNames;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    velk_fuzz::Renderer();
    CaptureFolder();
    if (IsBuffer() == nullptr)
        velk_fuzz::Fail("no glIsBufferARB");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    IRenderer& r = velk_fuzz::Renderer();
    velk_fuzz::Bytes in(data, size);
    try {
        Program(r, in).Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "exception: %s\n", e.what());
        velk_fuzz::Fail("an exception the contract does not define left an operation");
    }
    return 0;
}
