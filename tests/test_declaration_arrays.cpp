// Which client arrays SetVertexBuffer switches on for each usage and type of
// a declaration element, as OpenGL holds them afterwards. An element whose
// type its array cannot take (OpenGL refuses the pointer) feeds nothing: an
// array switched on with a refused pointer keeps its earlier one, none at
// first, and the next draw reads address 0 (a crash on softpipe).
#include "support/RendererFixture.h"

#include <gtest/gtest.h>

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

} // namespace
