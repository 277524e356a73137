// Resources a host keeps across Shutdown and a new CreateContext, then uses:
// their numbers may name objects of the new context by then, so each use
// acts as for a resource without an object and touches nothing of the new
// context. Each case makes, in the new context, a first object that takes the
// old resource's number and a second one the host really uses.
#include "resources/OGLBuffer.h"
#include "resources/OGLTexture.h"
#include "support/GLProcs.h"
#include "support/RendererFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using namespace CorvaleNS;

namespace {

class ResourcesAcrossContexts : public velk_test::RendererTest {
protected:
    void TearDown() override
    {
        DeleteAll();  // before the plug-in goes: their destructors live in it
        RendererTest::TearDown();
    }

    void DeleteAll()
    {
        m_oldBuffer.reset();
        m_oldTexture.reset();
        m_namesake.reset();
        m_used.reset();
        m_namesakeTexture.reset();
        m_usedTexture.reset();
    }

    // A buffer and a texture made in a first context; then `renew` gives a
    // new context, where a buffer and a texture take the same numbers, and
    // the host makes the ones it uses.
    void MakeAcross(const std::function<void()>& renew)
    {
        ASSERT_TRUE(CreateContext(1));   // numbers start from 1 again
        m_oldBuffer.reset(R().CreateIndexBuffer(8, 4, 0));
        m_oldTexture.reset(R().CreateTexture({2, 2}, PXF_A8R8G8B8, 0));
        renew();
        m_namesake.reset(R().CreateIndexBuffer(8, 4, 0));
        m_used.reset(R().CreateIndexBuffer(8, 4, 0));
        m_namesakeTexture.reset(R().CreateTexture({2, 2}, PXF_A8R8G8B8, 0));
        m_usedTexture.reset(R().CreateTexture({2, 2}, PXF_A8R8G8B8, 0));
        ASSERT_EQ(Name(m_namesake.get()), Name(m_oldBuffer.get())) << "the new context reuses the number";
        ASSERT_EQ(static_cast<COGLTexture*>(m_namesakeTexture.get())->GetGLName(),
                  static_cast<COGLTexture*>(m_oldTexture.get())->GetGLName());
        velk_test::DrainGLErrors();
    }

    static GLuint Name(IBufferBase* buffer) { return static_cast<COGLIndexBuffer*>(buffer)->GetGLName(); }

    static GLint Mapped(IBufferBase* buffer)
    {
        static auto bind = velk_test::GLProc<PFNGLBINDBUFFERARBPROC>("glBindBufferARB");
        static auto parameter = velk_test::GLProc<PFNGLGETBUFFERPARAMETERIVARBPROC>("glGetBufferParameterivARB");
        GLint found = 0, mapped = 0;
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING_ARB, &found);
        bind(GL_ARRAY_BUFFER_ARB, Name(buffer));
        parameter(GL_ARRAY_BUFFER_ARB, GL_BUFFER_MAPPED_ARB, &mapped);
        bind(GL_ARRAY_BUFFER_ARB, static_cast<GLuint>(found));
        return mapped;
    }

    std::unique_ptr<IBufferBase> m_oldBuffer, m_namesake, m_used;
    std::unique_ptr<ITextureBase> m_oldTexture, m_namesakeTexture, m_usedTexture;
};

TEST_F(ResourcesAcrossContexts, ActAsResourcesWithoutAnObject)
{
    struct Renewal {
        const char* name;
        std::function<void()> renew;
    };
    const Renewal renewals[] = {
        {"a second CreateContext", [this] { ASSERT_TRUE(CreateContext(1)); }},
        {"Shutdown, then CreateContext", [this] {
             R().Shutdown();
             m_dc = GetDC(m_window);
             ASSERT_TRUE(CreateContext(1));
         }}};
    for (const Renewal& renewal : renewals) {
        SCOPED_TRACE(renewal.name);
        MakeAcross(renewal.renew);
        if (HasFatalFailure())
            return;

        // Lock maps nothing: the namesake's store is not handed out.
        EXPECT_EQ(m_oldBuffer->Lock(0, 32, LOCK_WRITE_ONLY), nullptr);
        EXPECT_EQ(Mapped(m_namesake.get()), GL_FALSE);

        // Unlock leaves the namesake the host has mapped mapped.
        ASSERT_NE(m_namesake->Lock(0, 32, LOCK_WRITE_ONLY), nullptr);
        m_oldBuffer->Unlock();
        EXPECT_EQ(Mapped(m_namesake.get()), GL_TRUE);
        m_namesake->Unlock();

        // SetIndexBuffer and SetVertexBuffer keep the buffers set before.
        R().SetIndexBuffer(m_used.get(), 4);
        R().SetIndexBuffer(m_oldBuffer.get(), 2);
        GLint element = 0;
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING_ARB, &element);
        EXPECT_EQ(static_cast<GLuint>(element), Name(m_used.get()));
        const TDeclarationElement position = {0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3};
        std::unique_ptr<IDeclaration> declaration(R().CreateDeclaration(&position, 1));
        R().SetDeclaration(declaration.get());
        R().SetVertexBuffer(0, m_used.get(), 12, 0, 0);
        R().SetVertexBuffer(0, m_oldBuffer.get(), 12, 0, 0);
        GLint vertices = 0;
        glGetIntegerv(GL_VERTEX_ARRAY_BUFFER_BINDING_ARB, &vertices);
        EXPECT_EQ(static_cast<GLuint>(vertices), Name(m_used.get()));
        R().SetDeclaration(nullptr);
        declaration.reset();

        // SetTexture and BindTexture take the texture as none.
        R().SetTexture(0, m_usedTexture.get());
        R().SetTexture(0, m_oldTexture.get());
        GLint bound = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(bound, 0);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        R().BindTexture(0, m_usedTexture.get());
        R().BindTexture(0, m_oldTexture.get());
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(bound, 0);

        // Update sends nothing into the namesake texture.
        const GLuint namesake = static_cast<COGLTexture*>(m_namesakeTexture.get())->GetGLName();
        std::memset(m_oldTexture->GetData().GetData(), 0xab, m_oldTexture->GetData().GetDataSize());
        m_oldTexture->Update(CRectangle(0, 0, 2, 2));
        glBindTexture(GL_TEXTURE_2D, namesake);
        std::vector<std::uint8_t> texels(16, 0);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_NE(texels[0], 0xab) << "the old texture's pixels reached the new context's texture";
        EXPECT_NO_GL_ERROR();

        DeleteAll();
    }
}

} // namespace
