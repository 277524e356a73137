// Render state: the rules only the call stream shows (the colour cache, the
// one-time offset switch, the presets' exact sequences, silence on values
// outside the tables).
#include "trace/Scenario.h"

#include <cstdint>

using namespace CorvaleNS;

// Same colour, same lighting: the second call costs nothing.
VELK_SCENARIO(set_color_repeated)
{
    velk_trace::Begin();
    r.SetColor(CColor(255, 0, 0, 128));
    r.SetColor(CColor(255, 0, 0, 128));
    velk_trace::End();
}

// Right after CreateContext the cache holds what the context holds: opaque
// white, unlit.
VELK_SCENARIO(set_color_after_context)
{
    velk_trace::Begin();
    r.SetColor(CColor(0xffffffffu));
    r.SetColor(CColor::Black);
    velk_trace::End();
}

// The cached colour goes out again once lighting has changed, as material.
VELK_SCENARIO(set_color_after_lighting_on)
{
    r.SetColor(CColor(0, 255, 0, 255));
    r.EnableLighting(true);
    velk_trace::Begin();
    r.SetColor(CColor(0, 255, 0, 255));
    r.SetColor(CColor(0, 255, 0, 255));
    velk_trace::End();
}

// Only the first call after the context switches the offset on.
VELK_SCENARIO(depth_bias_sequence)
{
    velk_trace::Begin();
    r.SetDepthBias(0.0005f);
    r.SetDepthBias(-2.0f);
    r.SetDepthBias(2.0f);
    velk_trace::End();
}

#define VELK_PRESET_SCENARIO(op)     \
    VELK_SCENARIO(preset_##op)       \
    {                                \
        velk_trace::Begin();         \
        r.op();                      \
        velk_trace::End();           \
    }

VELK_PRESET_SCENARIO(ClearStencil)
VELK_PRESET_SCENARIO(BeginStencilMask)
VELK_PRESET_SCENARIO(ApplyStencilMask)
VELK_PRESET_SCENARIO(BackVolumeDepth)
VELK_PRESET_SCENARIO(BackVolumeIncrement)
VELK_PRESET_SCENARIO(BackVolumeDecrement)
VELK_PRESET_SCENARIO(BackVolumeResolve)
VELK_PRESET_SCENARIO(DepthOverwrite)
VELK_PRESET_SCENARIO(FrontVolumeDepth)
VELK_PRESET_SCENARIO(FrontVolumeIncrement)
VELK_PRESET_SCENARIO(FrontVolumeDecrement)
VELK_PRESET_SCENARIO(FrontVolumeResolve)

// A texture kind selects its unit first; model-view and projection select none.
VELK_SCENARIO(matrix_selection)
{
    static const double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    velk_trace::Begin();
    r.LoadMatrix(CorvaleNS::MATRIX_TEXTURE1, m);
    r.PushMatrix(CorvaleNS::MATRIX_MODELVIEW);
    r.PopMatrix(CorvaleNS::MATRIX_PROJECTION);
    velk_trace::End();
}

// Values outside the enumerations' tables: no call at all.
VELK_SCENARIO(out_of_range_values)
{
    using namespace CorvaleNS;
    static const double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double out[16];
    velk_trace::Begin();
    r.SetBlendFunc(static_cast<TBlendFactor>(10), BF_ZERO);
    r.SetBlendFunc(BF_ONE, static_cast<TBlendFactor>(-1));
    r.SetRenderState(static_cast<TRenderState>(2), true);
    r.SetRenderState(static_cast<TRenderState>(-1), false);
    r.SetFillMode(static_cast<TFillMode>(2));
    r.SetFillMode(static_cast<TFillMode>(4));
    r.SetFillMode(static_cast<TFillMode>(-1));
    r.LoadMatrix(static_cast<TMatrixKind>(6), m);
    r.PushMatrix(static_cast<TMatrixKind>(-1));
    r.GetMatrix(static_cast<TMatrixKind>(1000), out);
    velk_trace::End();
}

// The two volume passes from either side, recorded apart from the per-preset
// scenarios so that both tests may run at once.
VELK_SCENARIO(volume_passes_back)
{
    velk_trace::Begin();
    r.BackVolumeIncrement();
    r.BackVolumeDecrement();
    velk_trace::End();
}

VELK_SCENARIO(volume_passes_front)
{
    velk_trace::Begin();
    r.FrontVolumeIncrement();
    r.FrontVolumeDecrement();
    velk_trace::End();
}

// After a draw with the colour array on, OpenGL's current colour is
// undefined: the same colour goes out again, once per such draw.
VELK_SCENARIO(set_color_after_colour_arrays)
{
    const TVertexPCT vertices[3] = {};
    const std::uint16_t indices[3] = {0, 1, 2};
    const TDeclarationElement elements[2] = {{0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3},
                                             {0, DECL_USAGE_COLOR, DECL_TYPE_UBYTE4}};
    IDeclaration* coloured = r.CreateDeclaration(elements, 2);
    IBufferBase* buffer = r.CreateVertexBuffer(3, 16, 0);
    r.SetColor(CColor(255, 0, 0));
    velk_trace::Begin();
    r.DrawIndexedUserVertices(PT_TRIANGLE_LIST, indices, 2, vertices);
    r.SetColor(CColor(255, 0, 0));
    r.SetColor(CColor(255, 0, 0));
    r.SetDeclaration(coloured);
    r.SetVertexBuffer(0, buffer, 16, 0, 0);
    r.SetColor(CColor(0, 255, 0));
    r.DrawPrimitives(PT_TRIANGLE_LIST, 0, 1);
    r.SetColor(CColor(0, 255, 0));
    r.SetColor(CColor(0, 255, 0));
    r.DrawPrimitives(PT_TRIANGLE_LIST, 0, 1);  // undefined once more
    r.SetDeclaration(nullptr);                 // white again, and known
    r.SetColor(CColor(0xffffffffu));
    velk_trace::End();
    delete buffer;
    delete coloured;
}
