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

void IRenderer::CreerEnteteBmp(int width, int height, BITMAPFILEHEADER& fileHeader, BITMAPINFOHEADER& infoHeader)
{
    const DWORD w = width > 0 ? static_cast<DWORD>(width) : 0;
    const DWORD h = height > 0 ? static_cast<DWORD>(height) : 0;
    const DWORD rowBytes = (w * 3 + 3) & ~DWORD(3);
    const DWORD imageBytes = rowBytes * h;

    fileHeader.bfType = 0x4D42;  // "BM"
    fileHeader.bfSize = 54 + imageBytes;
    fileHeader.bfReserved1 = 0;
    fileHeader.bfReserved2 = 0;
    fileHeader.bfOffBits = 54;

    infoHeader.biSize = 40;
    infoHeader.biWidth = static_cast<LONG>(w);
    infoHeader.biHeight = static_cast<LONG>(h);  // positive: bottom row first
    infoHeader.biPlanes = 1;
    infoHeader.biBitCount = 24;
    infoHeader.biCompression = 0;  // BI_RGB
    infoHeader.biSizeImage = imageBytes;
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
