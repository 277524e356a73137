// Vertex and index buffers on the real driver: creation, Lock and Unlock,
// and what happens when the driver lacks a buffer entry point.
#include "resources/OGLBuffer.h"
#include "support/GLProcs.h"
#include "support/RendererFixture.h"

#include <cstring>
#include <memory>
#include <string>

using namespace CorvaleNS;
using velk_test::GLProc;

namespace {

struct BufferProcs {
    PFNGLGENBUFFERSARBPROC gen = GLProc<PFNGLGENBUFFERSARBPROC>("glGenBuffersARB");
    PFNGLBINDBUFFERARBPROC bind = GLProc<PFNGLBINDBUFFERARBPROC>("glBindBufferARB");
    PFNGLBUFFERDATAARBPROC data = GLProc<PFNGLBUFFERDATAARBPROC>("glBufferDataARB");
    PFNGLBUFFERSUBDATAARBPROC subData = GLProc<PFNGLBUFFERSUBDATAARBPROC>("glBufferSubDataARB");
    PFNGLGETBUFFERSUBDATAARBPROC getSubData = GLProc<PFNGLGETBUFFERSUBDATAARBPROC>("glGetBufferSubDataARB");
    PFNGLGETBUFFERPARAMETERIVARBPROC parameter =
        GLProc<PFNGLGETBUFFERPARAMETERIVARBPROC>("glGetBufferParameterivARB");
    PFNGLGETBUFFERPOINTERVARBPROC pointer = GLProc<PFNGLGETBUFFERPOINTERVARBPROC>("glGetBufferPointervARB");
    PFNGLISBUFFERARBPROC isBuffer = GLProc<PFNGLISBUFFERARBPROC>("glIsBufferARB");
    PFNGLDELETEBUFFERSARBPROC remove = GLProc<PFNGLDELETEBUFFERSARBPROC>("glDeleteBuffersARB");
};

enum Kind { VERTEX, INDEX };

GLenum TargetOf(Kind kind) { return kind == VERTEX ? GL_ARRAY_BUFFER_ARB : GL_ELEMENT_ARRAY_BUFFER_ARB; }
GLenum BindingOf(GLenum target)
{
    return target == GL_ARRAY_BUFFER_ARB ? GL_ARRAY_BUFFER_BINDING_ARB : GL_ELEMENT_ARRAY_BUFFER_BINDING_ARB;
}
const char* NameOf(Kind kind) { return kind == VERTEX ? "vertex" : "index"; }

GLint Binding(GLenum target)
{
    GLint name = -1;
    glGetIntegerv(BindingOf(target), &name);
    return name;
}

GLuint GLNameOf(Kind kind, IBufferBase* buffer)
{
    return kind == VERTEX ? static_cast<COGLBuffer<GL_ARRAY_BUFFER_ARB>*>(buffer)->GetGLName()
                          : static_cast<COGLBuffer<GL_ELEMENT_ARRAY_BUFFER_ARB>*>(buffer)->GetGLName();
}

class BufferObjects : public velk_test::RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        m_gl = std::make_unique<BufferProcs>();  // before any hook hides a name
    }

    std::unique_ptr<IBufferBase> Create(Kind kind, std::uint32_t count, std::uint32_t stride, std::uint32_t usage = 0)
    {
        return std::unique_ptr<IBufferBase>(kind == VERTEX ? R().CreateVertexBuffer(count, stride, usage)
                                                           : R().CreateIndexBuffer(count, stride, usage));
    }

    GLint Parameter(GLenum target, GLuint name, GLenum pname)
    {
        m_gl->bind(target, name);
        GLint value = -1;
        m_gl->parameter(target, pname, &value);
        return value;
    }

    bool Mapped(GLenum target, GLuint name) { return Parameter(target, name, GL_BUFFER_MAPPED_ARB) == GL_TRUE; }

    // A buffer made by the test itself, to see which bindings creation touches.
    GLuint Sentinel()
    {
        GLuint name = 0;
        m_gl->gen(1, &name);
        m_gl->bind(GL_ARRAY_BUFFER_ARB, name);
        m_gl->data(GL_ARRAY_BUFFER_ARB, 4, nullptr, GL_STREAM_DRAW_ARB);
        return name;
    }

    std::unique_ptr<BufferProcs> m_gl;
};

TEST_F(BufferObjects, CreationSizeUsageAndBindings)
{
    struct Case {
        Kind kind;
        std::uint32_t count, stride, usage;
        GLint size;
    };
    const Case cases[] = {
        {VERTEX, 10, 16, 0, 160},  {VERTEX, 3, 24, 1, 72},   {VERTEX, 7, 12, 0xffffffffu, 84},
        {VERTEX, 0, 32, 0, 0},     {VERTEX, 32, 0, 2, 0},    {INDEX, 6, 2, 0, 12},
        {INDEX, 5, 4, 3, 20},      {INDEX, 0, 2, 1, 0},      {INDEX, 9, 0, 0, 0},
    };
    const GLuint arraySentinel = Sentinel();
    const GLuint elementSentinel = Sentinel();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(NameOf(c.kind)) + " count " + std::to_string(c.count) + " stride " +
                     std::to_string(c.stride) + " usage " + std::to_string(c.usage));
        m_gl->bind(GL_ARRAY_BUFFER_ARB, arraySentinel);
        m_gl->bind(GL_ELEMENT_ARRAY_BUFFER_ARB, elementSentinel);
        auto buffer = Create(c.kind, c.count, c.stride, c.usage);
        ASSERT_NE(buffer, nullptr);
        EXPECT_NO_GL_ERROR();
        const GLuint name = GLNameOf(c.kind, buffer.get());
        EXPECT_NE(name, 0u);
        EXPECT_EQ(buffer->GetCount(), c.count);
        // Both kinds are allocated through the array target and stay bound there.
        EXPECT_EQ(Binding(GL_ARRAY_BUFFER_ARB), static_cast<GLint>(name));
        EXPECT_EQ(Binding(GL_ELEMENT_ARRAY_BUFFER_ARB), static_cast<GLint>(elementSentinel));
        EXPECT_EQ(Parameter(GL_ARRAY_BUFFER_ARB, name, GL_BUFFER_SIZE_ARB), c.size);
        EXPECT_EQ(Parameter(GL_ARRAY_BUFFER_ARB, name, GL_BUFFER_USAGE_ARB), GL_STATIC_DRAW_ARB);
        EXPECT_FALSE(Mapped(GL_ARRAY_BUFFER_ARB, name));
        buffer.reset();
        EXPECT_FALSE(m_gl->isBuffer(name)) << "the destructor releases the buffer object";
        EXPECT_NO_GL_ERROR();
    }
}

// count x stride is computed in 64 bits. A store the platform cannot pass to
// OpenGL (above what GLsizeiptrARB holds: 2^31 - 1 in the 32-bit DLL) or the
// driver cannot allocate is no store at all: Lock gives null, the buffer
// feeds no array and no indices, and the bindings stay as they were. A driver
// that does allocate such a store gives it whole. Never a smaller store that
// the count claims more of (the 32-bit product of 134217729 x 32 is 32).
TEST_F(BufferObjects, SizesPast32BitsGiveAWholeStoreOrNone)
{
    struct Case {
        Kind kind;
        std::uint32_t count, stride;
    };
    const Case cases[] = {
        {VERTEX, 134217729u, 32},         // 4 GiB + 32
        {INDEX, 134217729u, 32},
        {VERTEX, 0x10000u, 0x10000u},     // 4 GiB: 0 in 32 bits
        {INDEX, 0x40000000u, 4},
        {VERTEX, 0xffffffffu, 0xffffffffu},  // past what a 64-bit GLsizeiptrARB holds
        {INDEX, 0xffffffffu, 0xffffffffu},
    };
    const TDeclarationElement position{0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3};
    std::unique_ptr<IDeclaration> declaration(R().CreateDeclaration(&position, 1));
    R().SetViewport(m_width, m_height);
    R().SetClearColor(0, 0, 255, 255);
    for (const Case& c : cases) {
        const std::uint64_t bytes = std::uint64_t(c.count) * c.stride;
        SCOPED_TRACE(std::string(NameOf(c.kind)) + " count " + std::to_string(c.count) + " stride " +
                     std::to_string(c.stride) + ": " + std::to_string(bytes) + " bytes");
        // Bindings the plug-in made before: a buffer without a store keeps them.
        auto before = Create(VERTEX, 4, 12);
        auto indices = Create(INDEX, 3, 2);
        R().SetIndexBuffer(indices.get(), 2);
        const GLint arrayBefore = Binding(GL_ARRAY_BUFFER_ARB);
        const GLint elementBefore = Binding(GL_ELEMENT_ARRAY_BUFFER_ARB);
        velk_test::DrainGLErrors();

        auto buffer = Create(c.kind, c.count, c.stride);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->GetCount(), c.count);
        // The driver may say it is out of memory; nothing else goes wrong.
        for (const GLenum error : velk_test::DrainGLErrors())
            EXPECT_EQ(error, GLenum(GL_OUT_OF_MEMORY));
        void* store = buffer->Lock(0, 0, LOCK_WRITE_ONLY);
        EXPECT_NO_GL_ERROR();
        if (store != nullptr) {
            // A driver that allocates it gives it whole.
            static auto size64 = GLProc<void(APIENTRY*)(GLenum, GLenum, GLint64*)>("glGetBufferParameteri64v");
            GLint64 size = -1;
            size64(TargetOf(c.kind), GL_BUFFER_SIZE_ARB, &size);
            EXPECT_EQ(static_cast<std::uint64_t>(size), bytes) << "a store smaller than count x stride";
            buffer->Unlock();
            continue;
        }
        EXPECT_EQ(GLNameOf(c.kind, buffer.get()), 0u) << "no store, no object";
        EXPECT_EQ(Binding(GL_ARRAY_BUFFER_ARB), arrayBefore);
        EXPECT_EQ(Binding(GL_ELEMENT_ARRAY_BUFFER_ARB), elementBefore);
        // A draw set up from it draws nothing: no array reads it, no index.
        R().SetDeclaration(declaration.get());
        R().SetVertexBuffer(0, buffer.get(), 12, 0, 0);
        R().SetIndexBuffer(buffer.get(), 4);
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
        EXPECT_EQ(Binding(GL_ELEMENT_ARRAY_BUFFER_ARB), elementBefore);
        R().Clear();
        R().DrawPrimitives(PT_TRIANGLE_LIST, 0, 1);
        EXPECT_NO_GL_ERROR();
        const auto centre = velk_test::ReadPixel(m_width / 2, m_height / 2);
        EXPECT_EQ(centre[2], 255) << "nothing drawn over the clear colour";
        EXPECT_EQ(centre[0], 0) << "nothing drawn over the clear colour";
        buffer.reset();
        EXPECT_NO_GL_ERROR();
    }
    R().SetDeclaration(nullptr);
}

TEST_F(BufferObjects, LockWritesAtTheOffsetOfTheWholeMappedStore)
{
    for (Kind kind : {VERTEX, INDEX}) {
        SCOPED_TRACE(NameOf(kind));
        const GLenum target = TargetOf(kind);
        auto buffer = Create(kind, 16, 4);
        const GLuint name = GLNameOf(kind, buffer.get());
        m_gl->bind(target, 0);

        auto* p = static_cast<std::uint8_t*>(buffer->Lock(16, 4, LOCK_WRITE_ONLY));
        EXPECT_NO_GL_ERROR();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(Binding(target), static_cast<GLint>(name)) << "locked through its own target";
        EXPECT_EQ(Parameter(target, name, GL_BUFFER_ACCESS_ARB), GL_WRITE_ONLY_ARB);
        void* start = nullptr;
        m_gl->pointer(target, GL_BUFFER_MAP_POINTER_ARB, &start);
        EXPECT_EQ(p, static_cast<std::uint8_t*>(start) + 16) << "the whole store is mapped";
        // The size 4 limits nothing: write 8 bytes past the offset.
        const std::uint8_t pattern[8] = {1, 2, 3, 4, 250, 251, 252, 253};
        std::memcpy(p, pattern, sizeof pattern);
        buffer->Unlock();
        EXPECT_NO_GL_ERROR();
        EXPECT_FALSE(Mapped(target, name));

        std::uint8_t back[8] = {};
        m_gl->getSubData(target, 16, sizeof back, back);
        EXPECT_EQ(std::memcmp(back, pattern, sizeof back), 0);
        EXPECT_NO_GL_ERROR();
    }
}

TEST_F(BufferObjects, LockReadsTheStoreAtTheOffset)
{
    for (Kind kind : {VERTEX, INDEX}) {
        SCOPED_TRACE(NameOf(kind));
        const GLenum target = TargetOf(kind);
        auto buffer = Create(kind, 8, 2);
        const std::uint8_t bytes[16] = {0, 1, 2, 3, 4, 5, 6, 7, 80, 81, 82, 83, 12, 13, 14, 15};
        m_gl->subData(GL_ARRAY_BUFFER_ARB, 0, sizeof bytes, bytes);  // still bound there after creation

        const auto* p = static_cast<const std::uint8_t*>(buffer->Lock(8, 0, LOCK_READ_ONLY));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(std::memcmp(p, bytes + 8, 4), 0);
        EXPECT_EQ(Parameter(target, GLNameOf(kind, buffer.get()), GL_BUFFER_ACCESS_ARB), GL_READ_ONLY_ARB);
        buffer->Unlock();
        EXPECT_NO_GL_ERROR();
    }
}

TEST_F(BufferObjects, LockFlagsChooseTheAccess)
{
    struct Case {
        std::uint32_t flags;
        GLenum access;
    };
    const Case cases[] = {
        {0, GL_READ_WRITE_ARB},
        {LOCK_READ_ONLY, GL_READ_ONLY_ARB},
        {LOCK_WRITE_ONLY, GL_WRITE_ONLY_ARB},
        {LOCK_READ_ONLY | LOCK_WRITE_ONLY, GL_WRITE_ONLY_ARB},  // write-only wins
        {4, GL_READ_WRITE_ARB},                                 // other bits are ignored
        {0x100 | LOCK_READ_ONLY, GL_READ_ONLY_ARB},
        {0xfffffffcu, GL_READ_WRITE_ARB},
        {0xffffffffu, GL_WRITE_ONLY_ARB},
    };
    for (Kind kind : {VERTEX, INDEX}) {
        const GLenum target = TargetOf(kind);
        auto buffer = Create(kind, 4, 4);
        const GLuint name = GLNameOf(kind, buffer.get());
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(NameOf(kind)) + " flags " + std::to_string(c.flags));
            EXPECT_NE(buffer->Lock(0, 16, c.flags), nullptr);
            EXPECT_TRUE(Mapped(target, name));
            EXPECT_EQ(Parameter(target, name, GL_BUFFER_ACCESS_ARB), static_cast<GLint>(c.access));
            buffer->Unlock();
            EXPECT_FALSE(Mapped(target, name));
            EXPECT_NO_GL_ERROR();
        }
    }
}

// Mended: a store OpenGL cannot map gives null, not null plus the offset.
TEST_F(BufferObjects, LockOfAStoreThatCannotBeMappedReturnsNull)
{
    for (Kind kind : {VERTEX, INDEX}) {
        SCOPED_TRACE(NameOf(kind));
        auto buffer = Create(kind, 16, 4);
        ASSERT_NE(buffer->Lock(0, 0, LOCK_WRITE_ONLY), nullptr);
        // Mapping a mapped store fails in OpenGL.
        EXPECT_EQ(buffer->Lock(32, 4, LOCK_WRITE_ONLY), nullptr);
        EXPECT_EQ(velk_test::DrainGLErrors(), std::vector<GLenum>{GL_INVALID_OPERATION});
        buffer->Unlock();
        EXPECT_FALSE(Mapped(TargetOf(kind), GLNameOf(kind, buffer.get())));
        EXPECT_NO_GL_ERROR();
    }
}

// Mended: Unlock binds its own buffer before unmapping, so a buffer bound to
// the same target since Lock is not unmapped in its place.
TEST_F(BufferObjects, UnlockUnmapsItsOwnBufferAndPutsBackTheBindingItFound)
{
    for (Kind kind : {VERTEX, INDEX}) {
        SCOPED_TRACE(NameOf(kind));
        const GLenum target = TargetOf(kind);
        auto locked = Create(kind, 4, 4);
        auto* p = static_cast<std::uint8_t*>(locked->Lock(4, 4, LOCK_WRITE_ONLY));
        ASSERT_NE(p, nullptr);
        const std::uint8_t pattern[4] = {9, 8, 7, 6};
        std::memcpy(p, pattern, sizeof pattern);

        // Creating binds the array target; the element target a host rebinds
        // by setting another index buffer.
        auto other = Create(kind, 4, 4);
        if (kind == INDEX)
            R().SetIndexBuffer(other.get(), 2);
        locked->Unlock();
        EXPECT_NO_GL_ERROR();
        // The binding found is put back: the host's, not the unlocked buffer.
        EXPECT_EQ(Binding(target), static_cast<GLint>(GLNameOf(kind, other.get())));

        EXPECT_FALSE(Mapped(target, GLNameOf(kind, locked.get())));
        EXPECT_FALSE(Mapped(target, GLNameOf(kind, other.get())));
        std::uint8_t back[4] = {};
        m_gl->bind(target, GLNameOf(kind, locked.get()));
        m_gl->getSubData(target, 4, sizeof back, back);
        EXPECT_EQ(std::memcmp(back, pattern, sizeof back), 0);
        EXPECT_NO_GL_ERROR();
    }
}

// Mended: without a buffer entry point the operation that needs it does
// nothing; Lock gives null, and creation an object whose name is 0.
TEST_F(BufferObjects, MissingEntryPoints)
{
    struct Case {
        const char* missing;
        bool hasName;       // creation made a buffer object
        bool locks;         // Lock gave a pointer
        bool mappedAfter;   // still mapped after Unlock
        bool deleted;       // the destructor released the object
        std::vector<GLenum> unlockErrors;
    };
    const Case cases[] = {
        {"glGenBuffersARB", false, false, false, false, {}},
        {"glBindBufferARB", false, false, false, false, {}},
        {"glBufferDataARB", false, false, false, false, {}},
        // Unlock after a Lock that mapped nothing: OpenGL says the store is not mapped.
        {"glMapBufferARB", true, false, false, true, {GL_INVALID_OPERATION}},
        {"glUnmapBufferARB", true, true, true, true, {}},
        {"glDeleteBuffersARB", true, true, false, false, {}},
    };
    for (const Case& c : cases) {
        for (Kind kind : {VERTEX, INDEX}) {
            SCOPED_TRACE(std::string(c.missing) + " missing, " + NameOf(kind));
            const GLenum target = TargetOf(kind);
            ASSERT_TRUE(RecreateContextWithout({c.missing}));  // fetches the entry points again
            velk_test::DrainGLErrors();

            auto buffer = Create(kind, 4, 4);
            ASSERT_NE(buffer, nullptr);
            EXPECT_EQ(buffer->GetCount(), 4u);
            const GLuint name = GLNameOf(kind, buffer.get());
            EXPECT_EQ(name != 0, c.hasName);
            EXPECT_EQ(Binding(GL_ARRAY_BUFFER_ARB), static_cast<GLint>(name));
            EXPECT_NO_GL_ERROR();

            void* p = buffer->Lock(0, 4, LOCK_WRITE_ONLY);
            EXPECT_EQ(p != nullptr, c.locks);
            EXPECT_NO_GL_ERROR();
            buffer->Unlock();
            EXPECT_EQ(velk_test::DrainGLErrors(), c.unlockErrors);
            if (name != 0) {
                EXPECT_EQ(Mapped(target, name), c.mappedAfter);
            }
            m_gl->bind(target, 0);

            buffer.reset();
            if (name != 0) {
                EXPECT_EQ(!m_gl->isBuffer(name), c.deleted);
            }
            EXPECT_NO_GL_ERROR();
        }
    }
    ASSERT_TRUE(R().CreateContext(m_dc, 0));
    auto buffer = Create(VERTEX, 4, 4);
    EXPECT_NE(GLNameOf(VERTEX, buffer.get()), 0u) << "entry points back after the hook is gone";
}

} // namespace
