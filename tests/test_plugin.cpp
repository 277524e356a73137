// The plug-in boundary: exports, the single renderer, its members after
// construction, and the slot order of IRenderer.
#include "support/RendererFixture.h"
#include "support/RendererProbe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <set>
#include <string>

using namespace CorvaleNS;

namespace {

// Runs nm through a shell and gathers the names the library defines for the dynamic linker,
// without addresses or type letters. If the pipe can't be opened, or nm prints no symbols, the set
// comes back empty, so a comparison with the expected exports fails instead of passing by default.
std::set<std::string> definedDynamicSymbols(const std::string& library)
{
    std::set<std::string> names;
    const std::string command = "nm -D --defined-only '" + library + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return names;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        const auto space = text.find_last_of(' ');
        // An nm line reads "0000000000001139 T LoadPlugin" plus a newline. The last space is at 18
        // and the last character before the newline at 28, so the name starts at 19 and is 28 - 18
        // = 10 characters long.
        if (space != std::string::npos)
            names.insert(text.substr(space + 1, text.find_last_not_of("\r\n") - space));
    }
    pclose(pipe);
    return names;
}

// Holds the plug-in open for one test and closes it on scope exit. A renderer's code and vtable
// live in the library, so a test that calls LoadPlugin calls UnloadPlugin before this object goes
// out of scope.
struct Library {
    // RTLD_NOW makes an unresolved symbol fail here and not at a later call. RTLD_LOCAL keeps the
    // exports out of the global scope, so they are looked up through this handle.
    void* handle = dlopen(VELK_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    ~Library()
    {
        if (handle)
            dlclose(handle);
    }
    // The name must be an export that takes no arguments: the looked-up address is called as it
    // is.
    void call(const char* name) { reinterpret_cast<void (*)()>(dlsym(handle, name))(); }
};

} // namespace

// Compares the whole set, so an additional export fails the test as surely as a missing one, and a
// C++-mangled name would not match.
TEST(PluginExports, ExactlyLoadAndUnloadUndecorated)
{
    EXPECT_EQ(definedDynamicSymbols(VELK_PLUGIN_PATH), (std::set<std::string>{"LoadPlugin", "UnloadPlugin"}));
    Library library;
    ASSERT_NE(library.handle, nullptr) << dlerror();
    EXPECT_NE(dlsym(library.handle, "LoadPlugin"), nullptr);
    EXPECT_NE(dlsym(library.handle, "UnloadPlugin"), nullptr);
}

// The renderer must come from LoadPlugin, not from a static initialiser that runs inside dlopen.
// IRenderer::Get is state shared by the whole process, so this also relies on earlier tests having
// unloaded theirs.
TEST(PluginExports, LoadingTheLibraryCreatesNoRenderer)
{
    Library library;
    ASSERT_NE(library.handle, nullptr);
    EXPECT_EQ(IRenderer::Get(), nullptr);
}

TEST(PluginSingleton, TwoLoadsGiveOneRenderer)
{
    Library library;
    library.call("LoadPlugin");
    IRenderer* first = IRenderer::Get();
    library.call("LoadPlugin");
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(IRenderer::Get(), first);
    // One unload is enough after two loads: loads are not counted.
    library.call("UnloadPlugin");
    EXPECT_EQ(IRenderer::Get(), nullptr);
}

TEST(PluginSingleton, LoadAfterUnloadMakesAFreshRenderer)
{
    Library library;
    library.call("LoadPlugin");
    IRenderer* first = IRenderer::Get();
    // Marks the first renderer through a member, since comparing addresses would prove nothing:
    // the allocator may give the second one the same address.
    first->SetClearColor(1, 2, 3, 4);  // no context: only the member changes
    library.call("UnloadPlugin");
    library.call("LoadPlugin");
    IRenderer* second = IRenderer::Get();
    ASSERT_NE(second, nullptr);
    // A destroyed renderer handed out again would still hold the old colour.
    EXPECT_EQ(COGLRendererProbe::ClearColor(COGLRendererProbe::Of(*second), 0), 0);
    library.call("UnloadPlugin");
}

TEST(PluginSingleton, MembersAfterConstruction)
{
    Library library;
    library.call("LoadPlugin");
    // The reference points into the renderer, so each probe below has to run before UnloadPlugin.
    const COGLRenderer& r = COGLRendererProbe::Of(*IRenderer::Get());
    EXPECT_EQ(COGLRendererProbe::CurrentColor(r), CColor(0xff000000u));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(COGLRendererProbe::ClearColor(r, i), 0);
    EXPECT_EQ(COGLRendererProbe::Window(r), nullptr);
    EXPECT_EQ(COGLRendererProbe::DeviceContext(r), nullptr);
    EXPECT_EQ(COGLRendererProbe::RenderContext(r), nullptr);
    EXPECT_EQ(COGLRendererProbe::Declaration(r), nullptr);
    EXPECT_EQ(COGLRendererProbe::IndexSize(r), 0u);
    EXPECT_EQ(COGLRendererProbe::Extensions(r), "");
    // The flags hold what CreateContext would give them, so early calls are defined.
    EXPECT_FALSE(COGLRendererProbe::LightingEnabled(r));
    EXPECT_FALSE(COGLRendererProbe::ColorLit(r));
    EXPECT_TRUE(COGLRendererProbe::DepthTest(r));
    EXPECT_TRUE(COGLRendererProbe::Culling(r));
    EXPECT_FALSE(COGLRendererProbe::LineSmooth(r));
    EXPECT_FALSE(COGLRendererProbe::PolygonOffsetEnabled(r));
    EXPECT_FALSE(COGLRendererProbe::ContextCreated(r));
    EXPECT_EQ(COGLRendererProbe::CapabilityCount(r), 0u);
    library.call("UnloadPlugin");
}

// In the Itanium C++ ABI a pointer to a virtual member function holds
// 1 + the byte offset of its vtable entry, and the virtual destructor takes
// two entries (complete and deleting): slot s >= 1 is vtable entry s + 1.
namespace {

// Example with 8-byte pointers: slot 1 is entry 2, at byte offset 16, so the first word holds 17
// and (17 - 1) / 8 gives 2. The second word, the adjustment of this, is not needed.
template <typename F>
long vtableEntry(F pointer)
{
    static_assert(sizeof(F) == 2 * sizeof(std::ptrdiff_t), "Itanium member pointer");
    std::ptrdiff_t raw[2];
    // A member function pointer can't be cast to an integer, so its bytes are copied out.
    std::memcpy(raw, &pointer, sizeof raw);
    if ((raw[0] & 1) == 0)
        return -1;  // not virtual
    return static_cast<long>((raw[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*)));
}

// One operation's expected slot beside the entries found for it in the two classes.
struct Slot {
    int slot;
    const char* name;
    long base;      // entry in IRenderer
    long derived;   // entry of COGLRenderer's override (or the inherited one)
};

// The name and both pointers come from the same token, so they can't drift apart. An overloaded
// operation would not compile here, as the template could not deduce which one is meant.
#define VELK_SLOT(n, op) Slot{n, #op, vtableEntry(&IRenderer::op), vtableEntry(&COGLRenderer::op)}

// Each row carries its own number. A new operation needs a row here and a new count in
// EveryOperationSitsInItsSlot.
const Slot kSlots[] = {
    VELK_SLOT(1, CreerEnteteBmp), VELK_SLOT(2, Shutdown), VELK_SLOT(3, CaptureBmp), VELK_SLOT(4, CapturePpm),
    VELK_SLOT(5, Initialize), VELK_SLOT(6, CreateContext), VELK_SLOT(7, SetClearColor), VELK_SLOT(8, GetPixel),
    VELK_SLOT(9, EnableDepthTest), VELK_SLOT(10, SetDepthReadOnly), VELK_SLOT(11, EnableCulling),
    VELK_SLOT(12, EnableLineSmooth), VELK_SLOT(13, SetLineWidth), VELK_SLOT(14, SetPointSize),
    VELK_SLOT(15, EnableStencilTest), VELK_SLOT(16, SetLight), VELK_SLOT(17, EnableLighting),
    VELK_SLOT(18, EnableSmoothShading), VELK_SLOT(19, SetColor), VELK_SLOT(20, SetLineStipple),
    VELK_SLOT(21, SetFillMode), VELK_SLOT(22, SetDepthBias), VELK_SLOT(23, SetPolygonOffset),
    VELK_SLOT(24, SetPolygonOffsetFactors), VELK_SLOT(25, SetPolygonOffsetUniform), VELK_SLOT(26, ClearStencil),
    VELK_SLOT(27, BeginStencilMask), VELK_SLOT(28, ApplyStencilMask), VELK_SLOT(29, BackVolumeDepth),
    VELK_SLOT(30, BackVolumeIncrement), VELK_SLOT(31, BackVolumeDecrement), VELK_SLOT(32, BackVolumeResolve),
    VELK_SLOT(33, DepthOverwrite), VELK_SLOT(34, FrontVolumeDepth), VELK_SLOT(35, FrontVolumeIncrement),
    VELK_SLOT(36, FrontVolumeDecrement), VELK_SLOT(37, FrontVolumeResolve), VELK_SLOT(38, SetViewport),
    VELK_SLOT(39, GetDescription), VELK_SLOT(40, Clear), VELK_SLOT(41, Present), VELK_SLOT(42, SetVertexBuffer),
    VELK_SLOT(43, SetIndexBuffer), VELK_SLOT(44, SetDeclaration), VELK_SLOT(45, DrawPrimitives),
    VELK_SLOT(46, DrawPositionsNormals), VELK_SLOT(47, DrawPositions), VELK_SLOT(48, DrawPositionsTexCoords),
    VELK_SLOT(49, DrawIndexedPrimitives), VELK_SLOT(50, DrawIndexedPositionsNormals),
    VELK_SLOT(51, DrawIndexedPositions), VELK_SLOT(52, DrawIndexedPositionsTexCoords),
    VELK_SLOT(53, DrawIndexedUserVertices), VELK_SLOT(54, PushMatrix), VELK_SLOT(55, PopMatrix),
    VELK_SLOT(56, LoadMatrix), VELK_SLOT(57, MultMatrix), VELK_SLOT(58, GetMatrix), VELK_SLOT(59, ConvertColor),
    VELK_SLOT(60, SetTexture), VELK_SLOT(61, BindTexture), VELK_SLOT(62, CreateTexture), VELK_SLOT(63, SetBlendFunc),
    VELK_SLOT(64, SetTextureCombine), VELK_SLOT(65, SetRenderState), VELK_SLOT(66, DetectCapabilities),
    VELK_SLOT(67, CreateVertexBuffer), VELK_SLOT(68, CreateIndexBuffer), VELK_SLOT(69, CreateDeclaration),
    VELK_SLOT(70, DrawPositionsNormalsArrays),
};

// The vtable of an object, as an array of function addresses.
void* const* vtableOf(const void* object)
{
    // The first word of a polymorphic object points at entry 0 of its vtable, the complete
    // destructor, so the result is indexed by slot + 1.
    void* const* table;
    std::memcpy(&table, object, sizeof table);
    return table;
}

} // namespace

// Needs no renderer, only the class declarations. The derived column catches a method whose
// signature no longer matches the base: it would get a new entry after the inherited ones instead
// of replacing its own.
TEST(SlotOrder, EveryOperationSitsInItsSlot)
{
    // Without the count, an operation left out of the table would go unnoticed.
    ASSERT_EQ(std::size(kSlots), 70u);
    for (const Slot& s : kSlots) {
        EXPECT_EQ(s.base, s.slot + 1) << s.name;
        EXPECT_EQ(s.derived, s.slot + 1) << s.name;
    }
}

// Reads the vtable of a live renderer and asks dladdr which loaded file each entry points into.
TEST(SlotOrder, RendererOverridesAllButTheHostsTwo)
{
    Library library;
    library.call("LoadPlugin");
    IRenderer* renderer = IRenderer::Get();
    ASSERT_NE(renderer, nullptr);
    void* const* table = vtableOf(renderer);
    // Slots 1 and 5 are the host library's functions: resolve them by symbol.
    Dl_info creer{}, init{};
    // Entries 2 and 6 are slots 1 and 5, moved up by one for the second destructor entry.
    ASSERT_NE(dladdr(table[2], &creer), 0);
    ASSERT_NE(dladdr(table[6], &init), 0);
    // The symbol is mangled, so the plain name is searched for inside it. dladdr may find a file
    // but no symbol and leave the name null, which std::string can't take.
    EXPECT_NE(std::string(creer.dli_sname ? creer.dli_sname : "").find("CreerEnteteBmp"), std::string::npos);
    EXPECT_NE(std::string(init.dli_sname ? init.dli_sname : "").find("Initialize"), std::string::npos);
    Dl_info hostLib{};
    // IRenderer::Get belongs to the host library, so its file is the one both entries must share.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&IRenderer::Get), &hostLib), 0);
    EXPECT_STREQ(creer.dli_fname, hostLib.dli_fname);
    EXPECT_STREQ(init.dli_fname, hostLib.dli_fname);
    // Every other slot lives in the plug-in.
    Dl_info plugin{};
    // LoadPlugin is known to be in the plug-in, so its file serves as the yardstick for the other
    // 68 slots.
    ASSERT_NE(dladdr(dlsym(library.handle, "LoadPlugin"), &plugin), 0);
    for (const Slot& s : kSlots) {
        if (s.slot == 1 || s.slot == 5)
            continue;
        Dl_info where{};
        ASSERT_NE(dladdr(table[s.slot + 1], &where), 0) << s.name;
        EXPECT_STREQ(where.dli_fname, plugin.dli_fname) << s.name;
    }
    library.call("UnloadPlugin");
}

TEST(SlotOrder, HostSlotsReachTheHostImplementations)
{
    Library library;
    library.call("LoadPlugin");
    IRenderer* renderer = IRenderer::Get();
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    // A row of 5 pixels at 3 bytes takes 15 bytes, padded to 16; three rows make 48. The headers
    // add 14 + 40 = 54, so the file size is 102.
    renderer->CreerEnteteBmp(5, 3, file, info);
    EXPECT_EQ(file.bfType, 0x4D42);
    EXPECT_EQ(file.bfOffBits, 54u);
    EXPECT_EQ(file.bfSize, 54u + 16u * 3u);  // rows of 15 bytes padded to 16
    EXPECT_EQ(info.biSize, 40u);
    EXPECT_EQ(info.biWidth, 5);
    EXPECT_EQ(info.biHeight, 3);
    EXPECT_EQ(info.biBitCount, 24);
    EXPECT_EQ(info.biSizeImage, 48u);

    HWND window = CreateOffscreenWindow(8, 8);
    HDC dc = GetDC(window);
    EXPECT_TRUE(renderer->Initialize(dc, 1));  // CreateContext, then DetectCapabilities
    // The capability table is empty after construction, so an entry here shows that the host's
    // Initialize reached the plug-in's override.
    EXPECT_TRUE(COGLRendererProbe::HasCapabilityEntry(COGLRendererProbe::Of(*renderer), CapGenerateMipmap));
    // The renderer goes first, while the window it was initialised on still exists.
    library.call("UnloadPlugin");
    DestroyWindow(window);
}
