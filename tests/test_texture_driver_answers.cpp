// Textures when the layers below answer badly: a driver that names no
// texture (glGenTextures gives 0, as drivers do with no context current) and
// GLU that runs out of memory while it rebuilds a chain. This program
// defines both functions itself; the loaded plug-in's calls reach these
// definitions first (the program's are searched before the libraries'),
// and each forwards to the real one unless a test has armed it.
#include "resources/OGLTexture.h"
#include "support/GLState.h"
#include "support/RendererFixture.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>
#include <new>

using namespace CorvaleNS;
using velk_test::Integer;

namespace {

bool g_noTextureNames = false;  // glGenTextures answers 0
bool g_gluOutOfMemory = false;  // gluBuild2DMipmaps answers GLU_OUT_OF_MEMORY
int g_gluCalls = 0;

template <typename F>
F Real(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" void glGenTextures(GLsizei n, GLuint* textures)
{
    static const auto real = Real<void (*)(GLsizei, GLuint*)>("glGenTextures");
    if (g_noTextureNames) {
        for (GLsizei i = 0; i < n; ++i)
            textures[i] = 0;
        return;
    }
    real(n, textures);
}

extern "C" GLint gluBuild2DMipmaps(GLenum target, GLint internalFormat, GLsizei width, GLsizei height, GLenum format,
                                   GLenum type, const void* data)
{
    static const auto real =
        Real<GLint (*)(GLenum, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*)>("gluBuild2DMipmaps");
    ++g_gluCalls;
    if (g_gluOutOfMemory)
        return GLU_OUT_OF_MEMORY;
    return real(target, internalFormat, width, height, format, type, data);
}

namespace {

struct TextureDeleter {
    void operator()(ITextureBase* texture) const { delete texture; }
};
using Texture = std::unique_ptr<ITextureBase, TextureDeleter>;

class DriverAnswers : public velk_test::RendererTest {
protected:
    void TearDown() override
    {
        g_noTextureNames = false;
        g_gluOutOfMemory = false;
        RendererTest::TearDown();
    }
};

GLint TexParameter(GLenum name)
{
    GLint value = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

GLint LevelWidth(int level)
{
    GLint value = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &value);
    return value;
}

// The default texture, which the host's stages sample when no texture of
// theirs is bound, keeps OpenGL's own parameters and no storage.
void ExpectDefaultTextureUntouched()
{
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(TexParameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST_MIPMAP_LINEAR);
    EXPECT_EQ(TexParameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(TexParameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(TexParameter(GL_TEXTURE_MAX_LEVEL), 1000);
    EXPECT_EQ(TexParameter(GL_GENERATE_MIPMAP_SGIS), GL_FALSE);
    EXPECT_EQ(LevelWidth(0), 0);
}

} // namespace

// No name from the driver: no texture, and nothing set anywhere, neither in
// the default texture nor in the host's texture that is bound.
TEST_F(DriverAnswers, NoTextureNameGivesNoTexture)
{
    ExpectDefaultTextureUntouched();
    GLuint host = 0;
    glGenTextures(1, &host);
    ASSERT_NE(host, 0u);
    for (const GLuint bound : {0u, host}) {
        for (const std::uint32_t flags : {0u, std::uint32_t{TEXTURE_MIPMAPS}}) {
            for (const TPixelFormat format : {PXF_A8R8G8B8, PXF_DXTC1}) {
                SCOPED_TRACE(testing::Message() << "bound " << bound << ", flags " << flags << ", format " << format);
                glBindTexture(GL_TEXTURE_2D, bound);
                g_noTextureNames = true;
                EXPECT_EQ(R().CreateTexture(CVector2<int>(8, 8), format, flags), nullptr);
                g_noTextureNames = false;
                EXPECT_NO_GL_ERROR();
                EXPECT_EQ(Integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(bound));
                ExpectDefaultTextureUntouched();
                glBindTexture(GL_TEXTURE_2D, host);
                EXPECT_EQ(TexParameter(GL_TEXTURE_WRAP_S), GL_REPEAT) << "the host's texture";
                EXPECT_EQ(LevelWidth(0), 0) << "the host's texture";
            }
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &host);
    // Once the driver names textures again, textures come.
    Texture texture(R().CreateTexture(CVector2<int>(8, 8), PXF_A8R8G8B8, 0));
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(static_cast<COGLTexture*>(texture.get())->GetGLName(), 0u);
}

// With no context current, a driver names nothing: no texture either.
TEST_F(DriverAnswers, NoContextCurrentGivesNoTexture)
{
    HGLRC context = wglGetCurrentContext();
    ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_EQ(R().CreateTexture(CVector2<int>(8, 8), PXF_A8R8G8B8, TEXTURE_MIPMAPS), nullptr);
    ASSERT_TRUE(wglMakeCurrent(m_dc, context));
    ExpectDefaultTextureUntouched();
    EXPECT_NO_GL_ERROR();
}

// GLU's own copies of the levels could not be allocated: Update raises the
// standard allocation error, with the unit's binding and the unpack state
// given back, and a later Update rebuilds the chain.
TEST_F(DriverAnswers, GluOutOfMemoryReachesTheHostAsBadAlloc)
{
    R().SetCapability(CapGenerateMipmap, false);
    Texture texture(R().CreateTexture(CVector2<int>(8, 8), PXF_A8R8G8B8, TEXTURE_MIPMAPS));
    ASSERT_NE(texture, nullptr);
    CImage& image = texture->GetData();
    for (std::size_t i = 0; i < image.GetDataSize(); ++i)
        image.GetData()[i] = static_cast<std::uint8_t>(i * 7 + 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    // (GLU's own words for the answer; naming them here also links this
    // program to GLU, whose gluBuild2DMipmaps the definition above replaces.)
    SCOPED_TRACE(reinterpret_cast<const char*>(gluErrorString(GLU_OUT_OF_MEMORY)));
    g_gluCalls = 0;
    g_gluOutOfMemory = true;
    EXPECT_THROW(texture->Update(CRectangle(0, 0, 8, 8)), std::bad_alloc);
    g_gluOutOfMemory = false;
    EXPECT_EQ(g_gluCalls, 1);
    EXPECT_EQ(Integer(GL_TEXTURE_BINDING_2D), 0);
    EXPECT_EQ(Integer(GL_UNPACK_ALIGNMENT), 8);
    EXPECT_NO_GL_ERROR();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

    texture->Update(CRectangle(0, 0, 8, 8));
    EXPECT_EQ(g_gluCalls, 2);
    EXPECT_NO_GL_ERROR();
    glBindTexture(GL_TEXTURE_2D, static_cast<COGLTexture*>(texture.get())->GetGLName());
    EXPECT_EQ(LevelWidth(3), 1) << "the chain is rebuilt";
    glBindTexture(GL_TEXTURE_2D, 0);
}
