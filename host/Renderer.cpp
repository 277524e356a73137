#include "host/Renderer.h"

namespace CorvaleNS {

namespace {
IRenderer* g_renderer = nullptr;
}

IRenderer::IRenderer() = default;

IRenderer::~IRenderer()
{
    if (g_renderer == this)
        g_renderer = nullptr;
}

// Sizes in 64 bits. A size the header's 32-bit field cannot hold (a file
// of 4 GiB or more) is written as 0: for BI_RGB rows readers then take the
// image size from the width, height and bit count. Width and height are
// always written as given (0 for a negative side).
void IRenderer::CreerEnteteBmp(int width, int height, BITMAPFILEHEADER& fileHeader, BITMAPINFOHEADER& infoHeader)
{
    const std::uint64_t w = width > 0 ? static_cast<std::uint64_t>(width) : 0;
    const std::uint64_t h = height > 0 ? static_cast<std::uint64_t>(height) : 0;
    const std::uint64_t rowBytes = (w * 3 + 3) & ~std::uint64_t(3);
    const std::uint64_t imageBytes = rowBytes * h;
    auto field = [](std::uint64_t value) { return value <= 0xFFFFFFFFu ? static_cast<DWORD>(value) : DWORD(0); };

    fileHeader.bfType = 0x4D42;  // "BM"
    fileHeader.bfSize = field(54 + imageBytes);
    fileHeader.bfReserved1 = 0;
    fileHeader.bfReserved2 = 0;
    fileHeader.bfOffBits = 54;

    infoHeader.biSize = 40;
    infoHeader.biWidth = static_cast<LONG>(w);
    infoHeader.biHeight = static_cast<LONG>(h);  // positive: bottom row first
    infoHeader.biPlanes = 1;
    infoHeader.biBitCount = 24;
    infoHeader.biCompression = 0;  // BI_RGB
    infoHeader.biSizeImage = field(imageBytes);
    infoHeader.biXPelsPerMeter = 2835;  // 72 dpi
    infoHeader.biYPelsPerMeter = 2835;
    infoHeader.biClrUsed = 0;
    infoHeader.biClrImportant = 0;
}

bool IRenderer::Initialize(HDC& deviceContext, std::int32_t mode)
{
    const bool result = CreateContext(deviceContext, mode);
    DetectCapabilities();
    return result;
}

bool IRenderer::HasCapability(TCapability capability) const
{
    auto it = m_capabilities.find(capability);
    return it != m_capabilities.end() && it->second;
}

void IRenderer::SetCapability(TCapability capability, bool value)
{
    m_capabilities[capability] = value;
}

void IRenderer::Change(IRenderer* renderer)
{
    if (g_renderer == renderer)
        return;
    IRenderer* previous = g_renderer;
    g_renderer = renderer;
    delete previous;
}

void IRenderer::Destroy()
{
    IRenderer* renderer = g_renderer;
    g_renderer = nullptr;
    delete renderer;
}

IRenderer* IRenderer::Get()
{
    return g_renderer;
}

} // namespace CorvaleNS
