// Which client arrays SetVertexBuffer switches on for each usage and type of
// a declaration element, as OpenGL holds them afterwards. An element whose
// type its array cannot take (OpenGL refuses the pointer) feeds nothing: an
// array switched on with a refused pointer keeps its earlier one, none at
// first, and the next draw reads address 0 (a crash on softpipe).
#include "support/GLState.h"
#include "support/RendererFixture.h"
#include "support/RendererProbe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

using namespace CorvaleNS;

namespace {

class DeclarationArrays : public velk_test::RendererTest {};

TEST_F(DeclarationArrays, AnElementFeedsItsArrayOnlyWhereOpenGLTakesItsType)
{
    struct Case {
        TDeclUsage usage;
        GLenum array;
        bool takes[6];   // by TDeclType: FLOAT1, FLOAT2, FLOAT3, FLOAT4, UBYTE4, DOUBLE3
    };
    const Case cases[] = {
        {DECL_USAGE_POSITION, GL_VERTEX_ARRAY, {false, true, true, true, false, true}},
        {DECL_USAGE_NORMAL, GL_NORMAL_ARRAY, {true, true, true, true, false, true}},
        {DECL_USAGE_COLOR, GL_COLOR_ARRAY, {false, false, true, true, true, true}},
        {DECL_USAGE_TEXCOORD0, GL_TEXTURE_COORD_ARRAY, {true, true, true, true, false, true}},
        {DECL_USAGE_TEXCOORD3, GL_TEXTURE_COORD_ARRAY, {true, true, true, true, false, true}},
    };
    std::unique_ptr<IBufferBase> buffer(R().CreateVertexBuffer(64, 32, 0));
    ASSERT_NE(buffer, nullptr);
    for (const Case& c : cases) {
        for (int type = DECL_TYPE_FLOAT1; type <= DECL_TYPE_DOUBLE3; ++type) {
            SCOPED_TRACE(testing::Message() << "usage " << c.usage << ", type " << type);
            // A position the arrays can always take first, so that the draw
            // below reads every array switched on.
            std::vector<TDeclarationElement> elements = {{0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3}};
            if (c.usage == DECL_USAGE_POSITION)
                elements.clear();
            elements.push_back({0, c.usage, static_cast<TDeclType>(type)});
            std::unique_ptr<IDeclaration> declaration(
                R().CreateDeclaration(elements.data(), static_cast<std::uint32_t>(elements.size())));
            R().SetDeclaration(declaration.get());
            velk_test::DrainGLErrors();
            R().SetVertexBuffer(0, buffer.get(), 32, 0, 0);
            // No pointer call is refused.
            EXPECT_NO_GL_ERROR();
            EXPECT_EQ(glIsEnabled(c.array) == GL_TRUE, c.takes[type]);
            // The draw reads only arrays with a pointer into the buffer.
            R().DrawPrimitives(PT_TRIANGLE_LIST, 0, 1);
            EXPECT_NO_GL_ERROR();
            R().SetDeclaration(nullptr);
        }
    }
}

// GL_MAX_VERTEX_ATTRIB_STRIDE where the driver has it (OpenGL 4.4 and later), else 0.
GLint DriverStrideLimit()
{
    int major = 0;
    int minor = 0;
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version == nullptr || std::sscanf(version, "%d.%d", &major, &minor) != 2 || major * 10 + minor < 44)
        return 0;
    return velk_test::Integer(0x82E5);  // GL_MAX_VERTEX_ATTRIB_STRIDE
}

// A stride OpenGL refuses (one GLsizei cannot hold, or one above the driver's
// own limit) switches no array on and points none, as a refused type does:
// the arrays would otherwise read their earlier pointers. The driver's limit
// itself is taken.
TEST_F(DeclarationArrays, AStrideOpenGLRefusesSwitchesNoArrayOn)
{
    const TDeclarationElement elements[] = {{0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3},
                                            {0, DECL_USAGE_NORMAL, DECL_TYPE_FLOAT3},
                                            {0, DECL_USAGE_COLOR, DECL_TYPE_UBYTE4},
                                            {0, DECL_USAGE_TEXCOORD0, DECL_TYPE_FLOAT2}};
    const GLenum arrays[] = {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY};
    std::unique_ptr<IDeclaration> declaration(R().CreateDeclaration(elements, 4));
    std::unique_ptr<IBufferBase> buffer(R().CreateVertexBuffer(64, 36, 0));
    std::unique_ptr<IBufferBase> other(R().CreateVertexBuffer(64, 36, 0));
    const GLint limit = DriverStrideLimit();
    struct Case {
        std::uint32_t stride;
        bool taken;
    };
    std::vector<Case> cases = {{0x80000000u, false}, {0xffffffffu, false}, {36, true}};
    if (limit > 0) {
        cases.push_back({static_cast<std::uint32_t>(limit) + 1, false});
        cases.push_back({static_cast<std::uint32_t>(limit), true});
    }
    COGLRenderer& renderer = COGLRendererProbe::Of(R());
    EXPECT_EQ(COGLRendererProbe::MaxVertexStride(renderer), limit) << "the limit of the context";
    // As the driver is, then as one without a limit of its own (before
    // OpenGL 4.4), which still refuses what a GLsizei cannot hold.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stride " << c.stride << " (driver limit " << limit << ")");
        if (c.stride > 0x7fffffffu) {
            COGLRendererProbe::SetMaxVertexStride(renderer, 0);
            R().SetDeclaration(declaration.get());
            velk_test::DrainGLErrors();
            R().SetVertexBuffer(0, buffer.get(), c.stride, 0, 0);
            EXPECT_NO_GL_ERROR() << "without a driver limit";
            EXPECT_FALSE(velk_test::Enabled(GL_VERTEX_ARRAY)) << "without a driver limit";
            COGLRendererProbe::SetMaxVertexStride(renderer, limit);
        }
        R().SetDeclaration(declaration.get());
        // Another buffer bound last: a refused stride changes no binding either.
        R().SetVertexBuffer(1, other.get(), 36, 0, 0);
        const GLint bound = velk_test::Integer(GL_ARRAY_BUFFER_BINDING_ARB);
        velk_test::DrainGLErrors();
        R().SetVertexBuffer(0, buffer.get(), c.stride, 0, 0);
        EXPECT_NO_GL_ERROR();
        for (const GLenum array : arrays)
            EXPECT_EQ(velk_test::Enabled(array), c.taken) << "array 0x" << std::hex << array;
        if (c.taken)
            EXPECT_EQ(velk_test::Integer(GL_VERTEX_ARRAY_STRIDE), static_cast<GLint>(c.stride));
        else
            EXPECT_EQ(velk_test::Integer(GL_ARRAY_BUFFER_BINDING_ARB), bound);
        // Nothing is read from a pointer OpenGL never took.
        R().DrawPrimitives(PT_POINT_LIST, 0, 1);
        EXPECT_NO_GL_ERROR();
    }
    R().SetDeclaration(nullptr);
}

} // namespace
