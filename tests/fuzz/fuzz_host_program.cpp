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
//   - the viewport OpenGL holds is the one the program set;
//   - after every step, the whole of OpenGL's state the state model follows
//     (tests/support/StateModel.h) is what the model says the operations
//     leave: an operation that does one thing more, or puts a value in the
//     wrong place, fails the input.
// The host is untidy on purpose too: between operations it changes what a
// host may change through OpenGL itself (the unpack state; a buffer binding
// it puts back), and the model says what must still hold.
// Any sanitizer report fails the input too (the "fuzz" and "asan" builds).
//
// VELK_FUZZ_TRACE=1 prints each operation as it runs, to read a failing input.
#include "FuzzSupport.h"

// The state model is shared with the driver tests (tests/fuzz/CMakeLists.txt
// compiles it into this target).
#include "tests/support/StateModel.h"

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
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

using namespace CorvaleNS;
using velk_test::CStateModel;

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

// The count rule of a type, or null for one outside the table.
const TPrimitiveTypeRow* RuleOf(TPrimitiveType type) { return FindRow(kPrimitiveTypes, type); }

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
    bool index = false;          // made by CreateIndexBuffer
    bool indexContent = false;   // the host writes indices below kIndexLimit into it, else floats
    bool filled = false;         // every byte written since it was made
    bool mapped = false;
    std::vector<std::uint8_t> shadow;   // what the host wrote, while filled
    bool Large() const { return bytes >= kLargeStore; }
};

struct Declaration {
    IDeclaration* object = nullptr;
    velk_test::TModelDeclaration record;   // the model's copy
};

// The checker's own geometry for the index property: 32 points along one
// row, vertex i at pixel (2i + 1, 32), through a position-only declaration.
struct IndexProbe {
    IBufferBase* vertices = nullptr;
    IDeclaration* declaration = nullptr;
    velk_test::TModelDeclaration record;
    GLuint name = 0;
};

class Program {
public:
    Program(IRenderer& r, velk_fuzz::Bytes& in) : m_r(r), m_in(in) {}

    void Run()
    {
        // The renderer outlives the input and keeps the clear colour of the
        // one before for its next context: the host sets its own first.
        m_r.SetClearColor(0, 0, 0, 0);
        NewContext(1, false);
        CheckModel("CreateContext");
        for (int n = 0; n < kMaxOperations && m_in.Left() > 0; ++n) {
            const unsigned op = m_in.Take<std::uint8_t>();
            // Now and then the host changes OpenGL itself first.
            if (op >= 0xc0)
                Untidy(Take<std::uint8_t>());
            try {
                Step(op);
            } catch (const std::bad_alloc&) {
                // The one exception any operation may give; the model cannot
                // tell how far it got.
                M().Adopt(velk_test::ReadState(M().Limits()));
            }
            CheckHeldObjectsAlive(op);
            CheckModel(nullptr, op);
        }
        DeleteEverything();
        CheckModel("deleting everything");
    }

    // OpenGL's state against the model's.
    void CheckModel(const char* after, unsigned op = 0)
    {
        const auto differences = M().Check();
        if (differences.empty())
            return;
        if (after != nullptr)
            std::fprintf(stderr, "after %s:\n%s", after, velk_test::Describe(differences).c_str());
        else
            std::fprintf(stderr, "after operation %u:\n%s", op % 64, velk_test::Describe(differences).c_str());
        velk_fuzz::Fail("OpenGL's state is not what the state model says the operations leave");
    }

    // Changes a host may make between operations, through OpenGL itself.
    void Untidy(unsigned what)
    {
        switch (what % 4) {
        case 0: {
            // Its own unpack state: uploads read the host's images tightly
            // packed all the same.
            static const GLenum names[] = {GL_UNPACK_ALIGNMENT, GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_PIXELS,
                                           GL_UNPACK_SKIP_ROWS, GL_UNPACK_SWAP_BYTES, GL_UNPACK_LSB_FIRST,
                                           GL_UNPACK_IMAGE_HEIGHT, GL_UNPACK_SKIP_IMAGES};
            static const GLint alignments[] = {1, 2, 4, 8};
            const GLenum name = names[(what / 4) % 8];
            const GLint value = name == GL_UNPACK_ALIGNMENT ? alignments[(what / 32) % 4] : static_cast<GLint>((what / 32) % 8);
            Trace("host: unpack state", name, value);
            glPixelStorei(name, name == GL_UNPACK_SWAP_BYTES || name == GL_UNPACK_LSB_FIRST ? value & 1 : value);
            break;
        }
        case 1: {
            static const GLenum names[] = {GL_PACK_ALIGNMENT, GL_PACK_ROW_LENGTH, GL_PACK_SKIP_PIXELS,
                                           GL_PACK_SKIP_ROWS, GL_PACK_SWAP_BYTES, GL_PACK_LSB_FIRST};
            const GLenum name = names[(what / 4) % 6];
            const GLint value = name == GL_PACK_ALIGNMENT ? 1 << ((what / 32) % 4) : static_cast<GLint>((what / 32) % 8);
            Trace("host: pack state", name, value);
            glPixelStorei(name, name == GL_PACK_SWAP_BYTES || name == GL_PACK_LSB_FIRST ? value & 1 : value);
            break;
        }
        case 2: {
            Trace("host: client active unit", (what / 4) % 4);
            reinterpret_cast<PFNGLCLIENTACTIVETEXTUREARBPROC>(wglGetProcAddress("glClientActiveTextureARB"))(
                GL_TEXTURE0 + (what / 4) % 4);
            break;
        }
        default: {
            // A buffer of its own, bound and filled, and the binding put back.
            static const auto gen = reinterpret_cast<PFNGLGENBUFFERSARBPROC>(wglGetProcAddress("glGenBuffersARB"));
            static const auto bind = reinterpret_cast<PFNGLBINDBUFFERARBPROC>(wglGetProcAddress("glBindBufferARB"));
            static const auto data = reinterpret_cast<PFNGLBUFFERDATAARBPROC>(wglGetProcAddress("glBufferDataARB"));
            static const auto remove = reinterpret_cast<PFNGLDELETEBUFFERSARBPROC>(wglGetProcAddress("glDeleteBuffersARB"));
            const GLenum target = (what / 4) % 2 ? GL_ELEMENT_ARRAY_BUFFER_ARB : GL_ARRAY_BUFFER_ARB;
            GLint found = 0;
            glGetIntegerv(target == GL_ARRAY_BUFFER_ARB ? GL_ARRAY_BUFFER_BINDING_ARB : GL_ELEMENT_ARRAY_BUFFER_BINDING_ARB, &found);
            GLuint own = 0;
            gen(1, &own);
            bind(target, own);
            const std::uint8_t bytes[64] = {};
            data(target, sizeof bytes, bytes, GL_STREAM_DRAW_ARB);
            bind(target, static_cast<GLuint>(found));
            remove(1, &own);
            Trace("host: own buffer, binding put back", own, found);
            break;
        }
        }
        // What the host changed is what OpenGL holds now.
        M().Adopt(velk_test::ReadState(M().Limits()));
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
        if (!m_model)
            m_model.emplace(velk_test::ReadLimits());
        M().CreateContext();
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

    CStateModel& M() { return *m_model; }

    void Step(unsigned op)
    {
        switch (op % 64) {
        case 0: {
            const int r = Take<std::uint8_t>(), g = Take<std::uint8_t>(), b = Take<std::uint8_t>(), a = Take<std::uint8_t>();
            Trace("SetClearColor");
            m_r.SetClearColor(r, g, b, a);
            M().SetClearColor(r, g, b, a);
            break;
        }
        case 1: {
            CColor c;
            int x = Take<std::int8_t>() + 32, y = Take<std::int8_t>() + 32;
            if (Take<std::uint8_t>() == 0xff) {
                static const int farAway[] = {INT_MIN, INT_MIN + 1, -65536, 65536, INT_MAX - 1, INT_MAX};
                x = farAway[static_cast<unsigned>(x) % 6];
                y = farAway[static_cast<unsigned>(y) % 6];
            }
            Trace("GetPixel", x, y);
            m_r.GetPixel(x, y, c);
            // Far outside nothing is read, but the read is set up all the same.
            M().ReadBack(true);
            break;
        }
        case 2: { const bool v = Bit(); Trace("EnableDepthTest"); m_r.EnableDepthTest(v); M().EnableDepthTest(v); break; }
        case 3: { const bool v = Bit(); Trace("SetDepthReadOnly"); m_r.SetDepthReadOnly(v); M().SetDepthReadOnly(v); break; }
        case 4: { const bool v = Bit(); Trace("EnableCulling"); m_r.EnableCulling(v); M().EnableCulling(v); break; }
        case 5: { const bool v = Bit(); Trace("EnableLineSmooth"); m_r.EnableLineSmooth(v); M().EnableLineSmooth(v); break; }
        case 6: { const float v = SmallFloat() * 4.0f; Trace("SetLineWidth"); m_r.SetLineWidth(v); M().SetLineWidth(v); break; }
        case 7: { const float v = SmallFloat() * 4.0f; Trace("SetPointSize"); m_r.SetPointSize(v); M().SetPointSize(v); break; }
        case 8: { const bool v = Bit(); Trace("EnableStencilTest"); m_r.EnableStencilTest(v); M().EnableStencilTest(v); break; }
        case 9: {
            const float a = SmallFloat(), d = SmallFloat(), x = SmallFloat(), y = SmallFloat();
            Trace("SetLight");
            m_r.SetLight(a, d, x, y);
            M().SetLight(a, d, x, y);
            break;
        }
        case 10: { const bool v = Bit(); Trace("EnableLighting"); m_r.EnableLighting(v); M().EnableLighting(v); break; }
        case 11: { const bool v = Bit(); Trace("EnableSmoothShading"); m_r.EnableSmoothShading(v); M().EnableSmoothShading(v); break; }
        case 12: case 13: { const CColor c = Colour(); Trace("SetColor"); m_r.SetColor(c); M().SetColor(c); break; }
        case 14: {
            const bool on = Bit();
            const int factor = Take<std::int8_t>();
            const auto pattern = Take<std::uint16_t>();
            Trace("SetLineStipple");
            m_r.SetLineStipple(on, factor, pattern);
            M().SetLineStipple(on, factor, pattern);
            break;
        }
        case 15: {
            const auto mode = static_cast<TFillMode>(Take<std::uint8_t>() % 5);
            Trace("SetFillMode");
            m_r.SetFillMode(mode);
            M().SetFillMode(mode);
            break;
        }
        case 16: {
            static const float biases[] = {0.0f, -0.001f, -0.0011f, -0.01f, 0.5f, -1.0f};
            const float bias = biases[Take<std::uint8_t>() % 6];
            Trace("SetDepthBias");
            m_r.SetDepthBias(bias);
            M().SetDepthBias(bias);
            break;
        }
        case 17: { const float v = SmallFloat(); Trace("SetPolygonOffset"); m_r.SetPolygonOffset(v); M().SetPolygonOffset(v); break; }
        case 18: {
            const float f = SmallFloat(), u = SmallFloat();
            Trace("SetPolygonOffsetFactors");
            m_r.SetPolygonOffsetFactors(f, u);
            M().SetPolygonOffsetFactors(f, u);
            break;
        }
        case 19: { const int v = Take<std::int8_t>(); Trace("SetPolygonOffsetUniform"); m_r.SetPolygonOffsetUniform(v); M().SetPolygonOffsetUniform(v); break; }
        case 20: Trace("ClearStencil"); m_r.ClearStencil(); M().ClearStencil(); break;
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
            const int kind = Take<std::uint8_t>() % 7;
            Trace("GetMatrix");
            m_r.GetMatrix(static_cast<TMatrixKind>(kind), m);
            M().GetMatrix(kind, m);
            break;
        }
        case 39: Trace("ConvertColor"); (void)m_r.ConvertColor(Colour()); break;
        case 40: case 41: SetTexture(); break;
        case 42: CreateTexture(); break;
        case 43: UpdateTexture(); break;
        case 44: DeleteTexture(); break;
        case 45: {
            const int source = Take<std::uint8_t>() % 11, destination = Take<std::uint8_t>() % 11;
            Trace("SetBlendFunc");
            m_r.SetBlendFunc(static_cast<TBlendFactor>(source), static_cast<TBlendFactor>(destination));
            M().SetBlendFunc(source, destination);
            break;
        }
        case 46: {
            Trace("SetTextureCombine");
            const int stage = Stage();
            const int op2 = Take<std::uint8_t>() % 7;
            const int a = Take<std::uint8_t>() % 5;
            const int b = Take<std::uint8_t>() % 5;
            const CColor c = Colour();
            m_r.SetTextureCombine(stage, static_cast<TCombineOp>(op2), static_cast<TCombineArg>(a), static_cast<TCombineArg>(b), c);
            M().SetTextureCombine(stage, op2, a, b, c);
            break;
        }
        case 47: {
            const int state = Take<std::uint8_t>() % 3;
            const bool v = Bit();
            Trace("SetRenderState");
            m_r.SetRenderState(static_cast<TRenderState>(state), v);
            M().SetRenderState(state, v);
            break;
        }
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
            const TPrimitiveType type = Type();
            m_r.DrawPositionsNormalsArrays(type, v);
            M().DrawPositionsNormalsArrays(type, v.size());
            break;
        }
        }
    }

    void Preset(unsigned which)
    {
        Trace("preset", which);
        switch (which) {
        case 0: m_r.BeginStencilMask(); M().BeginStencilMask(); break;
        case 1: m_r.ApplyStencilMask(); M().ApplyStencilMask(); break;
        case 2: m_r.BackVolumeDepth(); M().BackVolumeDepth(); break;
        case 3: m_r.BackVolumeIncrement(); M().BackVolumeIncrement(); break;
        case 4: m_r.BackVolumeDecrement(); M().BackVolumeDecrement(); break;
        case 5: m_r.BackVolumeResolve(); M().BackVolumeResolve(); break;
        case 6: m_r.DepthOverwrite(); M().DepthOverwrite(); break;
        case 7: m_r.FrontVolumeDepth(); M().FrontVolumeDepth(); break;
        case 8: m_r.FrontVolumeIncrement(); M().FrontVolumeIncrement(); break;
        case 9: m_r.FrontVolumeDecrement(); M().FrontVolumeDecrement(); break;
        default: m_r.FrontVolumeResolve(); M().FrontVolumeResolve(); break;
        }
    }

    void Viewport()
    {
        // Sizes around the window's, beyond it, zero, and now and then a
        // negative one (an OpenGL error: the viewport stays).
        const int w = Take<std::uint8_t>() % 100 - 2, h = Take<std::uint8_t>() % 100 - 2;
        Trace("SetViewport", w, h);
        m_r.SetViewport(w, h);
        M().SetViewport(w, h);
        if (w >= 0 && h >= 0)
            m_viewport = {w, h};
        GLint viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, viewport);
        if (viewport[2] != m_viewport[0] || viewport[3] != m_viewport[1])
            velk_fuzz::Fail("the viewport OpenGL holds is not the one set");
    }

    // ---- buffers, declarations, buffered draws --------------------------

    Buffer* LiveBuffer()
    {
        Buffer* b = Pick(m_buffers);
        return b->object != nullptr ? b : nullptr;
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
        b->index = index;
        b->indexContent = Bit();
        b->name = index ? static_cast<COGLIndexBuffer*>(object)->GetGLName()
                        : static_cast<COGLVertexBuffer*>(object)->GetGLName();
        M().CreateBuffer(b->name);
        m_bufferNames.push_back({b->name, m_context});
    }

    void Lock()
    {
        Buffer* b = LiveBuffer();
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
        M().Lock(b->name, b->index);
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
        Buffer* b = LiveBuffer();
        if (b == nullptr)
            return;
        Trace("Unlock", b->name);
        b->object->Unlock();
        M().Unlock();
        b->mapped = false;
    }

    void DeleteBuffer()
    {
        Buffer* b = LiveBuffer();
        if (b == nullptr)
            return;
        Trace("delete buffer", b->name, b->context);
        if (m_indexBuffer == b)
            m_indexBuffer = nullptr;
        delete b->object;
        // One of a context gone deletes nothing of this one.
        if (Current(b->context))
            M().DeleteBuffer(b->name);
        *b = Buffer{};
    }

    void SetVertexBuffer()
    {
        const std::uint32_t stream = Take<std::uint8_t>() % 9;
        Buffer* b = LiveBuffer();
        static const std::uint32_t strides[] = {0, 12, 16, 24, 28, 32, 48, 64};
        const std::uint32_t stride = strides[Take<std::uint8_t>() % 8];
        const std::uint32_t first = Take<std::uint8_t>() % 8;
        if (b != nullptr && !b->Large())
            return;
        // A buffer of a context gone points no array: nothing changes.
        Trace("SetVertexBuffer", stream, b ? b->name : 0);
        m_r.SetVertexBuffer(stream, b ? b->object : nullptr, stride, first, 0);
        M().SetVertexBuffer(stream, b && Current(b->context) ? b->name : 0, stride, first);
    }

    void SetIndexBuffer()
    {
        Buffer* b = LiveBuffer();
        static const std::uint32_t sizes[] = {2, 4, 2, 4, 0, 1};
        const std::uint32_t size = sizes[Take<std::uint8_t>() % 6];
        if (b != nullptr && !(b->Large() && b->indexContent))
            return;
        Trace("SetIndexBuffer", b ? b->name : 0, size);
        m_r.SetIndexBuffer(b ? b->object : nullptr, size);
        M().SetIndexBuffer(b && Current(b->context) ? b->name : 0);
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
        d->record = velk_test::ModelDeclaration(count ? elements.data() : nullptr, count);
    }

    void DeleteDeclaration()
    {
        Declaration* d = Pick(m_declarations);
        if (d->object == nullptr)
            return;
        Trace("delete declaration");
        M().DeleteDeclaration(d->object);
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
        M().SetDeclaration(d->object, d->object ? &d->record : nullptr);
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
        M().DrawPrimitives(type);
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
        M().DrawIndexedPrimitives(type);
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
        if (kind == 0) {
            const auto v = Vertices<TVertexP>(n);
            m_r.DrawPositions(type, v);
            M().DrawPositions(type, v);
        } else if (kind == 1) {
            const auto v = Vertices<TVertexPN>(n);
            m_r.DrawPositionsNormals(type, v);
            M().DrawPositionsNormals(type, v);
        } else {
            const auto v = Vertices<TVertexPCT>(n);
            m_r.DrawPositionsTexCoords(type, v);
            M().DrawPositionsTexCoords(type, v);
        }
    }

    template <typename Vertex, typename Draw, typename Model>
    void Indexed(const std::vector<Vertex>& vertices, TPrimitiveType type, Draw draw, Model model)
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
        model(type, indices.data(), bytes, vertices);
    }

    void ImmediateIndexed()
    {
        const unsigned kind = Take<std::uint8_t>() % 3;
        const TPrimitiveType type = Type();
        const unsigned n = Take<std::uint8_t>() % 9;
        Trace("indexed immediate draw", kind, type);
        if (kind == 0)
            Indexed(Vertices<TVertexP>(n), type, [&](auto... a) { m_r.DrawIndexedPositions(a...); },
                    [&](auto... a) { M().DrawIndexedPositions(a...); });
        else if (kind == 1)
            Indexed(Vertices<TVertexPN>(n), type, [&](auto... a) { m_r.DrawIndexedPositionsNormals(a...); },
                    [&](auto... a) { M().DrawIndexedPositionsNormals(a...); });
        else
            Indexed(Vertices<TVertexPCT>(n), type, [&](auto... a) { m_r.DrawIndexedPositionsTexCoords(a...); },
                    [&](auto... a) { M().DrawIndexedPositionsTexCoords(a...); });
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
        M().DrawIndexedUserVertices(type, count, count ? vertices.data() : nullptr);
    }

    void Matrix()
    {
        const auto kind = static_cast<TMatrixKind>(Take<std::uint8_t>() % 7);
        const unsigned what = Take<std::uint8_t>() % 4;
        Trace("matrix", kind, what);
        if (what == 0) {
            m_r.PushMatrix(kind);
            M().PushMatrix(kind);
            return;
        }
        if (what == 1) {
            m_r.PopMatrix(kind);
            M().PopMatrix(kind);
            return;
        }
        double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        for (int i = 0; i < 3; ++i)
            m[Take<std::uint8_t>() % 16] += SmallFloat();
        if (what == 2) {
            m_r.LoadMatrix(kind, m);
            M().LoadMatrix(kind, m);
        } else {
            m_r.MultMatrix(kind, m);
            M().MultMatrix(kind, m);
        }
    }

    // ---- textures --------------------------------------------------------

    Texture* LiveTexture()
    {
        Texture* t = Pick(m_textures);
        return t->object != nullptr ? t : nullptr;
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
        if (w == 32 && h == 32) {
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
        M().UpdateTexture();
    }

    void DeleteTexture()
    {
        Texture* t = Pick(m_textures);
        if (t->object == nullptr)
            return;
        Trace("delete texture", t->name, t->context);
        delete t->object;
        if (Current(t->context))
            M().DeleteTexture(t->name);
        *t = Texture{};
    }

    void SetTexture()
    {
        const bool bind = Bit();
        const int stage = Stage();
        Texture* t = LiveTexture();
        ITextureBase* object = t && !Bit() ? t->object : nullptr;
        Trace(bind ? "BindTexture" : "SetTexture", stage, object != nullptr);
        // One of a context gone counts as no texture.
        const GLuint name = object != nullptr && Current(t->context) ? t->name : 0;
        if (bind) {
            m_r.BindTexture(stage, object);
            M().BindTexture(name);
        } else {
            m_r.SetTexture(stage, object);
            M().SetTexture(stage, name);
        }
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
        // A file that cannot be opened makes the capture read nothing.
        M().ReadBack(!missing);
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
        if (!bmp && (w > static_cast<std::size_t>(kWindow) || h > static_cast<std::size_t>(kWindow))) {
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
        M().EnableLighting(false);
        for (int stage = 0; stage < 4; ++stage) {
            m_r.SetTexture(stage, nullptr);
            M().SetTexture(stage, 0);
        }
        m_r.SetRenderState(RS_BLEND, false);
        M().SetRenderState(RS_BLEND, false);
        m_r.ApplyStencilMask();
        M().ApplyStencilMask();
        m_r.EnableStencilTest(false);
        M().EnableStencilTest(false);
        m_r.EnableDepthTest(false);
        M().EnableDepthTest(false);
        m_r.EnableCulling(false);
        M().EnableCulling(false);
        m_r.SetFillMode(FILL_SOLID);
        M().SetFillMode(FILL_SOLID);
        static const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        m_r.LoadMatrix(MATRIX_MODELVIEW, identity);
        M().LoadMatrix(MATRIX_MODELVIEW, identity);
        m_r.LoadMatrix(MATRIX_PROJECTION, identity);
        M().LoadMatrix(MATRIX_PROJECTION, identity);
        m_r.SetViewport(kWindow, kWindow);
        M().SetViewport(kWindow, kWindow);
        m_viewport = {kWindow, kWindow};
    }

    // The checker reads the back buffer as a tidy host would: what it sets
    // for the read (the whole pack state, which the untidy host may have
    // changed), it puts back.
    static void ReadRow(int y, std::uint8_t* rgb)
    {
        static const GLenum kPack[] = {GL_PACK_ALIGNMENT, GL_PACK_ROW_LENGTH, GL_PACK_SKIP_PIXELS,
                                       GL_PACK_SKIP_ROWS, GL_PACK_SWAP_BYTES, GL_PACK_LSB_FIRST};
        GLint saved[std::size(kPack)] = {};
        GLint readBuffer = GL_BACK;
        for (std::size_t i = 0; i < std::size(kPack); ++i) {
            glGetIntegerv(kPack[i], &saved[i]);
            glPixelStorei(kPack[i], kPack[i] == GL_PACK_ALIGNMENT ? 1 : 0);
        }
        glGetIntegerv(GL_READ_BUFFER, &readBuffer);
        glReadBuffer(GL_BACK);
        glReadPixels(0, y, kWindow, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        for (std::size_t i = 0; i < std::size(kPack); ++i)
            glPixelStorei(kPack[i], saved[i]);
        glReadBuffer(static_cast<GLenum>(readBuffer));
    }

    static bool Near(const std::uint8_t* p, const CColor& c)
    {
        return std::abs(p[0] - c.GetRed()) <= 1 && std::abs(p[1] - c.GetGreen()) <= 1 && std::abs(p[2] - c.GetBlue()) <= 1;
    }

    void CheckColour()
    {
        const CColor c = Colour();
        const unsigned row = Take<std::uint8_t>() % kWindow;
        Trace("check colour", static_cast<long long>(c.ToARGB()), row);
        FlatState();
        m_r.SetColor(c);
        M().SetColor(c);
        const std::vector<TVertexP> quad = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
        m_r.DrawPositions(PT_QUAD_LIST, quad);
        M().DrawPositions(PT_QUAD_LIST, quad);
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
        m_probe.record = velk_test::ModelDeclaration(&position, 1);
        m_probe.vertices = m_r.CreateVertexBuffer(kIndexLimit, 12, 0);
        m_probe.name = static_cast<COGLVertexBuffer*>(m_probe.vertices)->GetGLName();
        M().CreateBuffer(m_probe.name);
        m_bufferNames.push_back({m_probe.name, m_context});
        auto* store = static_cast<float*>(m_probe.vertices->Lock(0, kIndexLimit * 12, LOCK_WRITE_ONLY));
        M().Lock(m_probe.name, false);
        if (store == nullptr)
            velk_fuzz::Fail("the probe's vertex buffer cannot be locked");
        for (std::uint32_t i = 0; i < kIndexLimit; ++i) {
            store[3 * i] = (2.0f * i + 1.5f) / 32.0f - 1.0f;
            store[3 * i + 1] = 32.5f / 32.0f - 1.0f;
            store[3 * i + 2] = 0.0f;
        }
        m_probe.vertices->Unlock();
        M().Unlock();
    }

    void DeleteProbe()
    {
        if (m_probe.vertices == nullptr)
            return;
        M().DeleteBuffer(m_probe.name);
        M().DeleteDeclaration(m_probe.declaration);
        delete m_probe.vertices;
        delete m_probe.declaration;
        m_probe = IndexProbe{};
    }

    void CheckIndexBuffer()
    {
        const unsigned n = 1 + Take<std::uint8_t>() % 4;
        const Buffer* b = m_indexBuffer;
        if (b == nullptr || !b->filled || b->mapped || b->shadow.size() != b->bytes)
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
        M().SetClearColor(0, 0, 0, 255);
        m_r.Clear();
        m_r.SetPointSize(1.0f);
        M().SetPointSize(1.0f);
        m_r.SetDeclaration(m_probe.declaration);
        M().SetDeclaration(m_probe.declaration, &m_probe.record);
        m_r.SetVertexBuffer(0, m_probe.vertices, 12, 0, 0);
        M().SetVertexBuffer(0, m_probe.name, 12, 0);
        const CColor colour(200, 100, 50);
        m_r.SetColor(colour);
        M().SetColor(colour);
        m_r.DrawIndexedPrimitives(PT_POINT_LIST, 0, n);
        M().DrawIndexedPrimitives(PT_POINT_LIST);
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
        for (Buffer& b : m_buffers) {
            if (b.object != nullptr && b.mapped)
                b.object->Unlock();
            if (b.object != nullptr && Current(b.context))
                M().DeleteBuffer(b.name);
            delete b.object;
            b = Buffer{};
        }
        for (Texture& t : m_textures) {
            if (t.object != nullptr && Current(t.context))
                M().DeleteTexture(t.name);
            delete t.object;
            t = Texture{};
        }
        for (Declaration& d : m_declarations) {
            M().DeleteDeclaration(d.object);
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
    std::optional<CStateModel> m_model;   // made with the first context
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
