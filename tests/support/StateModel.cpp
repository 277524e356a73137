#include "StateModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <unordered_map>

namespace velk_test {

namespace {

using CorvaleNS::CColor;

// Where an item is read from, and how.
enum class TKind { Enable, Int, Float, Pointer, Light0, Light1, Front, Back };
enum class TUnitKind { Enable, Int, EnvInt, EnvFloat, Float, ClientEnable, ClientInt, ClientPointer };
enum class TNeeds { Always, Version14, Version20, Version21 };

struct TEntry {
    const char* name;
    GLenum e;
    TKind kind;
    int count;
    std::array<double, 4> initial;
    TNeeds needs = TNeeds::Always;
};

struct TUnitEntry {
    const char* name;
    GLenum e;
    TUnitKind kind;
    int count;
    std::array<double, 4> initial;
};

#define E(name) #name, name

// OpenGL's initial values; what CreateContext changes is set apart.
const TEntry kEntries[] = {
    {E(GL_DEPTH_TEST), TKind::Enable, 1, {0}},
    {E(GL_CULL_FACE), TKind::Enable, 1, {0}},
    {E(GL_LINE_SMOOTH), TKind::Enable, 1, {0}},
    {E(GL_POINT_SMOOTH), TKind::Enable, 1, {0}},
    {E(GL_POLYGON_SMOOTH), TKind::Enable, 1, {0}},
    {E(GL_LINE_STIPPLE), TKind::Enable, 1, {0}},
    {E(GL_POLYGON_STIPPLE), TKind::Enable, 1, {0}},
    {E(GL_STENCIL_TEST), TKind::Enable, 1, {0}},
    {E(GL_LIGHTING), TKind::Enable, 1, {0}},
    {E(GL_LIGHT0), TKind::Enable, 1, {0}},
    {E(GL_LIGHT1), TKind::Enable, 1, {0}},
    {E(GL_BLEND), TKind::Enable, 1, {0}},
    {E(GL_POLYGON_OFFSET_FILL), TKind::Enable, 1, {0}},
    {E(GL_POLYGON_OFFSET_LINE), TKind::Enable, 1, {0}},
    {E(GL_POLYGON_OFFSET_POINT), TKind::Enable, 1, {0}},
    {E(GL_ALPHA_TEST), TKind::Enable, 1, {0}},
    {E(GL_COLOR_MATERIAL), TKind::Enable, 1, {0}},
    {E(GL_NORMALIZE), TKind::Enable, 1, {0}},
    {E(GL_FOG), TKind::Enable, 1, {0}},
    {E(GL_SCISSOR_TEST), TKind::Enable, 1, {0}},
    {E(GL_COLOR_LOGIC_OP), TKind::Enable, 1, {0}},
    {E(GL_DITHER), TKind::Enable, 1, {1}},
    {E(GL_VERTEX_ARRAY), TKind::Enable, 1, {0}},
    {E(GL_NORMAL_ARRAY), TKind::Enable, 1, {0}},
    {E(GL_COLOR_ARRAY), TKind::Enable, 1, {0}},

    {E(GL_DEPTH_FUNC), TKind::Int, 1, {GL_LESS}},
    {E(GL_DEPTH_WRITEMASK), TKind::Int, 1, {1}},
    {E(GL_DEPTH_CLEAR_VALUE), TKind::Float, 1, {1}},
    {E(GL_STENCIL_FUNC), TKind::Int, 1, {GL_ALWAYS}},
    {E(GL_STENCIL_REF), TKind::Int, 1, {0}},
    {E(GL_STENCIL_VALUE_MASK), TKind::Int, 1, {-1}},
    {E(GL_STENCIL_FAIL), TKind::Int, 1, {GL_KEEP}},
    {E(GL_STENCIL_PASS_DEPTH_FAIL), TKind::Int, 1, {GL_KEEP}},
    {E(GL_STENCIL_PASS_DEPTH_PASS), TKind::Int, 1, {GL_KEEP}},
    {E(GL_STENCIL_WRITEMASK), TKind::Int, 1, {-1}},
    {E(GL_STENCIL_BACK_FUNC), TKind::Int, 1, {GL_ALWAYS}, TNeeds::Version20},
    {E(GL_STENCIL_BACK_REF), TKind::Int, 1, {0}, TNeeds::Version20},
    {E(GL_STENCIL_BACK_VALUE_MASK), TKind::Int, 1, {-1}, TNeeds::Version20},
    {E(GL_STENCIL_BACK_FAIL), TKind::Int, 1, {GL_KEEP}, TNeeds::Version20},
    {E(GL_STENCIL_BACK_PASS_DEPTH_FAIL), TKind::Int, 1, {GL_KEEP}, TNeeds::Version20},
    {E(GL_STENCIL_BACK_PASS_DEPTH_PASS), TKind::Int, 1, {GL_KEEP}, TNeeds::Version20},
    {E(GL_STENCIL_BACK_WRITEMASK), TKind::Int, 1, {-1}, TNeeds::Version20},
    {E(GL_STENCIL_CLEAR_VALUE), TKind::Int, 1, {0}},
    {E(GL_CULL_FACE_MODE), TKind::Int, 1, {GL_BACK}},
    {E(GL_FRONT_FACE), TKind::Int, 1, {GL_CCW}},
    {E(GL_BLEND_SRC), TKind::Int, 1, {GL_ONE}},
    {E(GL_BLEND_DST), TKind::Int, 1, {GL_ZERO}},
    {E(GL_BLEND_SRC_ALPHA), TKind::Int, 1, {GL_ONE}, TNeeds::Version14},
    {E(GL_BLEND_DST_ALPHA), TKind::Int, 1, {GL_ZERO}, TNeeds::Version14},
    {E(GL_BLEND_EQUATION), TKind::Int, 1, {GL_FUNC_ADD}, TNeeds::Version14},
    {E(GL_COLOR_WRITEMASK), TKind::Int, 4, {1, 1, 1, 1}},
    {E(GL_COLOR_CLEAR_VALUE), TKind::Float, 4, {0, 0, 0, 0}},
    {E(GL_POLYGON_MODE), TKind::Int, 2, {GL_FILL, GL_FILL}},
    {E(GL_POLYGON_OFFSET_FACTOR), TKind::Float, 1, {0}},
    {E(GL_POLYGON_OFFSET_UNITS), TKind::Float, 1, {0}},
    {E(GL_LINE_WIDTH), TKind::Float, 1, {1}},
    {E(GL_LINE_STIPPLE_PATTERN), TKind::Int, 1, {0xffff}},
    {E(GL_LINE_STIPPLE_REPEAT), TKind::Int, 1, {1}},
    {E(GL_POINT_SIZE), TKind::Float, 1, {1}},
    {E(GL_SHADE_MODEL), TKind::Int, 1, {GL_SMOOTH}},
    {E(GL_ALPHA_TEST_FUNC), TKind::Int, 1, {GL_ALWAYS}},
    {E(GL_ALPHA_TEST_REF), TKind::Float, 1, {0}},
    {E(GL_PERSPECTIVE_CORRECTION_HINT), TKind::Int, 1, {GL_DONT_CARE}},
    {E(GL_LINE_SMOOTH_HINT), TKind::Int, 1, {GL_DONT_CARE}},
    {E(GL_POINT_SMOOTH_HINT), TKind::Int, 1, {GL_DONT_CARE}},
    {E(GL_CURRENT_COLOR), TKind::Float, 4, {1, 1, 1, 1}},
    {E(GL_CURRENT_NORMAL), TKind::Float, 3, {0, 0, 1}},
    {E(GL_LIGHT_MODEL_AMBIENT), TKind::Float, 4, {0.2, 0.2, 0.2, 1}},
    {E(GL_LIGHT_MODEL_TWO_SIDE), TKind::Int, 1, {0}},
    {E(GL_LIGHT_MODEL_LOCAL_VIEWER), TKind::Int, 1, {0}},
    {E(GL_MATRIX_MODE), TKind::Int, 1, {GL_MODELVIEW}},
    {E(GL_READ_BUFFER), TKind::Int, 1, {GL_BACK}},
    {E(GL_VIEWPORT), TKind::Int, 4, {0, 0, 0, 0}},

    {E(GL_ARRAY_BUFFER_BINDING), TKind::Int, 1, {0}},
    {E(GL_ELEMENT_ARRAY_BUFFER_BINDING), TKind::Int, 1, {0}},
    {E(GL_PIXEL_PACK_BUFFER_BINDING), TKind::Int, 1, {0}, TNeeds::Version21},
    {E(GL_PIXEL_UNPACK_BUFFER_BINDING), TKind::Int, 1, {0}, TNeeds::Version21},
    {E(GL_VERTEX_ARRAY_SIZE), TKind::Int, 1, {4}},
    {E(GL_VERTEX_ARRAY_TYPE), TKind::Int, 1, {GL_FLOAT}},
    {E(GL_VERTEX_ARRAY_STRIDE), TKind::Int, 1, {0}},
    {E(GL_VERTEX_ARRAY_POINTER), TKind::Pointer, 1, {0}},
    {E(GL_VERTEX_ARRAY_BUFFER_BINDING), TKind::Int, 1, {0}},
    {E(GL_NORMAL_ARRAY_TYPE), TKind::Int, 1, {GL_FLOAT}},
    {E(GL_NORMAL_ARRAY_STRIDE), TKind::Int, 1, {0}},
    {E(GL_NORMAL_ARRAY_POINTER), TKind::Pointer, 1, {0}},
    {E(GL_NORMAL_ARRAY_BUFFER_BINDING), TKind::Int, 1, {0}},
    {E(GL_COLOR_ARRAY_SIZE), TKind::Int, 1, {4}},
    {E(GL_COLOR_ARRAY_TYPE), TKind::Int, 1, {GL_FLOAT}},
    {E(GL_COLOR_ARRAY_STRIDE), TKind::Int, 1, {0}},
    {E(GL_COLOR_ARRAY_POINTER), TKind::Pointer, 1, {0}},
    {E(GL_COLOR_ARRAY_BUFFER_BINDING), TKind::Int, 1, {0}},

    {E(GL_PACK_ALIGNMENT), TKind::Int, 1, {4}},
    {E(GL_PACK_ROW_LENGTH), TKind::Int, 1, {0}},
    {E(GL_PACK_SKIP_PIXELS), TKind::Int, 1, {0}},
    {E(GL_PACK_SKIP_ROWS), TKind::Int, 1, {0}},
    {E(GL_PACK_SWAP_BYTES), TKind::Int, 1, {0}},
    {E(GL_PACK_LSB_FIRST), TKind::Int, 1, {0}},
    {E(GL_UNPACK_ALIGNMENT), TKind::Int, 1, {4}},
    {E(GL_UNPACK_ROW_LENGTH), TKind::Int, 1, {0}},
    {E(GL_UNPACK_SKIP_PIXELS), TKind::Int, 1, {0}},
    {E(GL_UNPACK_SKIP_ROWS), TKind::Int, 1, {0}},
    {E(GL_UNPACK_SWAP_BYTES), TKind::Int, 1, {0}},
    {E(GL_UNPACK_LSB_FIRST), TKind::Int, 1, {0}},
    {E(GL_UNPACK_IMAGE_HEIGHT), TKind::Int, 1, {0}},
    {E(GL_UNPACK_SKIP_IMAGES), TKind::Int, 1, {0}},

    {"light0.GL_AMBIENT", GL_AMBIENT, TKind::Light0, 4, {0, 0, 0, 1}},
    {"light0.GL_DIFFUSE", GL_DIFFUSE, TKind::Light0, 4, {1, 1, 1, 1}},
    {"light0.GL_SPECULAR", GL_SPECULAR, TKind::Light0, 4, {1, 1, 1, 1}},
    {"light0.GL_POSITION", GL_POSITION, TKind::Light0, 4, {0, 0, 1, 0}},
    {"light0.GL_SPOT_DIRECTION", GL_SPOT_DIRECTION, TKind::Light0, 3, {0, 0, -1}},
    {"light0.GL_SPOT_EXPONENT", GL_SPOT_EXPONENT, TKind::Light0, 1, {0}},
    {"light0.GL_SPOT_CUTOFF", GL_SPOT_CUTOFF, TKind::Light0, 1, {180}},
    {"light0.GL_CONSTANT_ATTENUATION", GL_CONSTANT_ATTENUATION, TKind::Light0, 1, {1}},
    {"light0.GL_LINEAR_ATTENUATION", GL_LINEAR_ATTENUATION, TKind::Light0, 1, {0}},
    {"light1.GL_AMBIENT", GL_AMBIENT, TKind::Light1, 4, {0, 0, 0, 1}},
    {"light1.GL_DIFFUSE", GL_DIFFUSE, TKind::Light1, 4, {0, 0, 0, 1}},
    {"light1.GL_SPECULAR", GL_SPECULAR, TKind::Light1, 4, {0, 0, 0, 1}},
    {"light1.GL_POSITION", GL_POSITION, TKind::Light1, 4, {0, 0, 1, 0}},
    {"front.GL_AMBIENT", GL_AMBIENT, TKind::Front, 4, {0.2, 0.2, 0.2, 1}},
    {"front.GL_DIFFUSE", GL_DIFFUSE, TKind::Front, 4, {0.8, 0.8, 0.8, 1}},
    {"front.GL_SPECULAR", GL_SPECULAR, TKind::Front, 4, {0, 0, 0, 1}},
    {"front.GL_EMISSION", GL_EMISSION, TKind::Front, 4, {0, 0, 0, 1}},
    {"front.GL_SHININESS", GL_SHININESS, TKind::Front, 1, {0}},
    {"back.GL_AMBIENT", GL_AMBIENT, TKind::Back, 4, {0.2, 0.2, 0.2, 1}},
    {"back.GL_DIFFUSE", GL_DIFFUSE, TKind::Back, 4, {0.8, 0.8, 0.8, 1}},
    {"back.GL_SPECULAR", GL_SPECULAR, TKind::Back, 4, {0, 0, 0, 1}},
    {"back.GL_EMISSION", GL_EMISSION, TKind::Back, 4, {0, 0, 0, 1}},
    {"back.GL_SHININESS", GL_SHININESS, TKind::Back, 1, {0}},
};

const TUnitEntry kUnitEntries[] = {
    {E(GL_TEXTURE_2D), TUnitKind::Enable, 1, {0}},
    {E(GL_TEXTURE_BINDING_2D), TUnitKind::Int, 1, {0}},
    {E(GL_TEXTURE_ENV_MODE), TUnitKind::EnvInt, 1, {GL_MODULATE}},
    {E(GL_COMBINE_RGB), TUnitKind::EnvInt, 1, {GL_MODULATE}},
    {E(GL_COMBINE_ALPHA), TUnitKind::EnvInt, 1, {GL_MODULATE}},
    {E(GL_SOURCE0_RGB), TUnitKind::EnvInt, 1, {GL_TEXTURE}},
    {E(GL_SOURCE1_RGB), TUnitKind::EnvInt, 1, {GL_PREVIOUS}},
    {E(GL_SOURCE2_RGB), TUnitKind::EnvInt, 1, {GL_CONSTANT}},
    {E(GL_SOURCE0_ALPHA), TUnitKind::EnvInt, 1, {GL_TEXTURE}},
    {E(GL_SOURCE1_ALPHA), TUnitKind::EnvInt, 1, {GL_PREVIOUS}},
    {E(GL_SOURCE2_ALPHA), TUnitKind::EnvInt, 1, {GL_CONSTANT}},
    {E(GL_OPERAND0_RGB), TUnitKind::EnvInt, 1, {GL_SRC_COLOR}},
    {E(GL_OPERAND1_RGB), TUnitKind::EnvInt, 1, {GL_SRC_COLOR}},
    {E(GL_OPERAND2_RGB), TUnitKind::EnvInt, 1, {GL_SRC_ALPHA}},
    {E(GL_OPERAND0_ALPHA), TUnitKind::EnvInt, 1, {GL_SRC_ALPHA}},
    {E(GL_OPERAND1_ALPHA), TUnitKind::EnvInt, 1, {GL_SRC_ALPHA}},
    {E(GL_OPERAND2_ALPHA), TUnitKind::EnvInt, 1, {GL_SRC_ALPHA}},
    {E(GL_RGB_SCALE), TUnitKind::EnvFloat, 1, {1}},
    {E(GL_ALPHA_SCALE), TUnitKind::EnvFloat, 1, {1}},
    {E(GL_TEXTURE_ENV_COLOR), TUnitKind::EnvFloat, 4, {0, 0, 0, 0}},
    {E(GL_CURRENT_TEXTURE_COORDS), TUnitKind::Float, 4, {0, 0, 0, 1}},
    {E(GL_TEXTURE_COORD_ARRAY), TUnitKind::ClientEnable, 1, {0}},
    {E(GL_TEXTURE_COORD_ARRAY_SIZE), TUnitKind::ClientInt, 1, {4}},
    {E(GL_TEXTURE_COORD_ARRAY_TYPE), TUnitKind::ClientInt, 1, {GL_FLOAT}},
    {E(GL_TEXTURE_COORD_ARRAY_STRIDE), TUnitKind::ClientInt, 1, {0}},
    {E(GL_TEXTURE_COORD_ARRAY_POINTER), TUnitKind::ClientPointer, 1, {0}},
    {E(GL_TEXTURE_COORD_ARRAY_BUFFER_BINDING), TUnitKind::ClientInt, 1, {0}},
};

#undef E

const CStateModel::Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

using ActiveTextureProc = void(APIENTRY*)(GLenum);

ActiveTextureProc Proc(const char* name)
{
    return reinterpret_cast<ActiveTextureProc>(wglGetProcAddress(name));
}

void ActiveTexture(GLenum unit)
{
    static const ActiveTextureProc proc = Proc("glActiveTextureARB");
    if (proc)
        proc(unit);
}

void ClientActiveTexture(GLenum unit)
{
    static const ActiveTextureProc proc = Proc("glClientActiveTextureARB");
    if (proc)
        proc(unit);
}

bool Available(TNeeds needs, const TStateLimits& limits)
{
    switch (needs) {
    case TNeeds::Always: return true;
    case TNeeds::Version14: return limits.version14;
    case TNeeds::Version20: return limits.version20;
    case TNeeds::Version21: return limits.version21;
    }
    return false;
}

TStateItem Ints(GLenum e, int count)
{
    GLint v[16];
    std::fill(std::begin(v), std::end(v), -12345);
    glGetIntegerv(e, v);
    return TStateItem(v, count, true);
}

TStateItem FloatsOf(const GLfloat* v, int count) { return TStateItem(v, count, false); }

TStateItem Read(const TEntry& entry)
{
    GLfloat f[16];
    std::fill(std::begin(f), std::end(f), -12345.0f);
    switch (entry.kind) {
    case TKind::Enable: return {{glIsEnabled(entry.e) ? 1.0 : 0.0}, true};
    case TKind::Int: return Ints(entry.e, entry.count);
    case TKind::Float: glGetFloatv(entry.e, f); return FloatsOf(f, entry.count);
    case TKind::Pointer: {
        void* p = nullptr;
        glGetPointerv(entry.e, &p);
        return {{static_cast<double>(reinterpret_cast<std::uintptr_t>(p))}, true};
    }
    case TKind::Light0: glGetLightfv(GL_LIGHT0, entry.e, f); return FloatsOf(f, entry.count);
    case TKind::Light1: glGetLightfv(GL_LIGHT1, entry.e, f); return FloatsOf(f, entry.count);
    case TKind::Front: glGetMaterialfv(GL_FRONT, entry.e, f); return FloatsOf(f, entry.count);
    case TKind::Back: glGetMaterialfv(GL_BACK, entry.e, f); return FloatsOf(f, entry.count);
    }
    return {};
}

TStateItem Read(const TUnitEntry& entry)
{
    GLfloat f[16];
    std::fill(std::begin(f), std::end(f), -12345.0f);
    GLint i[4] = {-12345, -12345, -12345, -12345};
    switch (entry.kind) {
    case TUnitKind::Enable:
    case TUnitKind::ClientEnable: return {{glIsEnabled(entry.e) ? 1.0 : 0.0}, true};
    case TUnitKind::Int:
    case TUnitKind::ClientInt: return Ints(entry.e, entry.count);
    case TUnitKind::EnvInt: glGetTexEnviv(GL_TEXTURE_ENV, entry.e, i); return {{static_cast<double>(i[0])}, true};
    case TUnitKind::EnvFloat: glGetTexEnvfv(GL_TEXTURE_ENV, entry.e, f); return FloatsOf(f, entry.count);
    case TUnitKind::Float: glGetFloatv(entry.e, f); return FloatsOf(f, entry.count);
    case TUnitKind::ClientPointer: {
        void* p = nullptr;
        glGetPointerv(entry.e, &p);
        return {{static_cast<double>(reinterpret_cast<std::uintptr_t>(p))}, true};
    }
    }
    return {};
}

TStateItem MatrixItem(GLenum e)
{
    GLdouble m[16];
    std::fill(std::begin(m), std::end(m), -12345.0);
    glGetDoublev(e, m);
    return TStateItem(m, 16, false);
}

std::string UnitName(int unit, const char* item) { return "unit" + std::to_string(unit) + "." + item; }

// Lines are drawn without normals: the draws leave the current normal alone.
bool IsLine(int type)
{
    return type == CorvaleNS::PT_LINE_LIST || type == CorvaleNS::PT_LINE_STRIP || type == CorvaleNS::PT_LINE_LOOP;
}

std::string Text(const std::optional<TStateItem>& item)
{
    if (!item)
        return "(unknown)";
    std::ostringstream out;
    out << "{";
    for (std::size_t i = 0; i < item->count; ++i) {
        const double v = item->values[i];
        if (i)
            out << ", ";
        if (item->exact && std::fabs(v) >= 0x1000 && v == std::floor(v) && v > 0)
            out << "0x" << std::hex << static_cast<unsigned long long>(v) << std::dec;
        else
            out << v;
    }
    out << "}";
    return out.str();
}

bool Same(const TStateItem& expected, const TStateItem& actual)
{
    if (expected.count != actual.count)
        return false;
    for (std::size_t i = 0; i < expected.count; ++i) {
        const double a = expected.values[i], b = actual.values[i];
        if (actual.exact) {
            if (a != b)
                return false;
        } else if (!(std::fabs(a - b) <= 1e-5 * std::max({1.0, std::fabs(a), std::fabs(b)}))) {
            return false;
        }
    }
    return true;
}

double Unit8(int component) { return static_cast<double>(static_cast<float>(component) / 255.0f); }

double Clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

} // namespace

// ---- reading ----------------------------------------------------------------

TStateLimits ReadLimits()
{
    TStateLimits limits;
    GLint v = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &v);
    limits.units = std::max(1, std::min<int>(v, 8));
    glGetIntegerv(GL_MAX_MODELVIEW_STACK_DEPTH, &v);
    limits.modelviewDepth = v;
    glGetIntegerv(GL_MAX_PROJECTION_STACK_DEPTH, &v);
    limits.projectionDepth = v;
    glGetIntegerv(GL_MAX_TEXTURE_STACK_DEPTH, &v);
    limits.textureDepth = v;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0, minor = 0;
    if (version != nullptr)
        std::sscanf(version, "%d.%d", &major, &minor);
    limits.version14 = major > 1 || (major == 1 && minor >= 4);
    limits.version20 = major >= 2;
    limits.version21 = major > 2 || (major == 2 && minor >= 1);
    GLboolean doubleBuffered = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
    limits.doubleBuffered = doubleBuffered == GL_TRUE;
    GLint bits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    limits.stencilMask = bits >= 32 ? 0xffffffffu : (1u << bits) - 1;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    limits.width = viewport[2];
    limits.height = viewport[3];
    return limits;
}

namespace {

constexpr int kMaxUnits = 8;

// The names in the order ReadState reads them: the entries, the units, the
// global stacks, then each unit's items.
struct TRegistry {
    std::vector<std::string> names;
    std::unordered_map<std::string, std::size_t> index;
    std::size_t specials = 0;   // the first of the six items after the entries
    std::size_t units = 0;      // the first item of unit 0
    std::size_t perUnit = 0;

    TRegistry()
    {
        for (const TEntry& entry : kEntries)
            names.push_back(entry.name);
        specials = names.size();
        for (const char* name : {"GL_ACTIVE_TEXTURE", "GL_CLIENT_ACTIVE_TEXTURE", "modelview.top", "modelview.depth",
                                 "projection.top", "projection.depth"})
            names.push_back(name);
        units = names.size();
        for (int unit = 0; unit < kMaxUnits; ++unit) {
            for (const TUnitEntry& entry : kUnitEntries)
                names.push_back(UnitName(unit, entry.name));
            names.push_back(UnitName(unit, "matrix.top"));
            names.push_back(UnitName(unit, "matrix.depth"));
        }
        perUnit = std::size(kUnitEntries) + 2;
        for (std::size_t i = 0; i < names.size(); ++i)
            index[names[i]] = i;
    }
};

const TRegistry& Registry()
{
    static const TRegistry registry;
    return registry;
}

std::size_t IndexOf(const std::string& name)
{
    const auto& index = Registry().index;
    const auto found = index.find(name);
    return found == index.end() ? static_cast<std::size_t>(-1) : found->second;
}

TGLState EmptyState(const TStateLimits& limits)
{
    const TRegistry& r = Registry();
    TGLState state;
    state.items.assign(r.names.size(), std::nullopt);
    state.followed.assign(r.names.size(), 0);
    for (std::size_t i = 0; i < std::size(kEntries); ++i)
        state.followed[i] = Available(kEntries[i].needs, limits);
    for (std::size_t i = r.specials; i < r.units + r.perUnit * static_cast<std::size_t>(limits.units); ++i)
        state.followed[i] = 1;
    return state;
}

} // namespace

std::size_t ItemCount() { return Registry().names.size(); }

const std::string& ItemName(std::size_t index) { return Registry().names[index]; }

TGLState ReadState(const TStateLimits& limits)
{
    const TRegistry& r = Registry();
    TGLState state = EmptyState(limits);
    for (std::size_t i = 0; i < std::size(kEntries); ++i) {
        if (state.followed[i])
            state.items[i] = Read(kEntries[i]);
    }
    GLint active = 0, client = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &client);
    std::size_t i = r.specials;
    state.items[i++] = TStateItem({static_cast<double>(active - GL_TEXTURE0)}, true);
    state.items[i++] = TStateItem({static_cast<double>(client - GL_TEXTURE0)}, true);
    state.items[i++] = MatrixItem(GL_MODELVIEW_MATRIX);
    state.items[i++] = Ints(GL_MODELVIEW_STACK_DEPTH, 1);
    state.items[i++] = MatrixItem(GL_PROJECTION_MATRIX);
    state.items[i++] = Ints(GL_PROJECTION_STACK_DEPTH, 1);
    for (int unit = 0; unit < limits.units; ++unit) {
        ActiveTexture(GL_TEXTURE0 + unit);
        ClientActiveTexture(GL_TEXTURE0 + unit);
        for (const TUnitEntry& entry : kUnitEntries)
            state.items[i++] = Read(entry);
        state.items[i++] = MatrixItem(GL_TEXTURE_MATRIX);
        state.items[i++] = Ints(GL_TEXTURE_STACK_DEPTH, 1);
    }
    ActiveTexture(static_cast<GLenum>(active));
    ClientActiveTexture(static_cast<GLenum>(client));
    return state;
}

void DisturbState()
{
    const TStateLimits limits = ReadLimits();
    const auto proc = [](const char* name) { return wglGetProcAddress(name); };
    const auto genBuffers = reinterpret_cast<PFNGLGENBUFFERSARBPROC>(proc("glGenBuffersARB"));
    const auto bindBuffer = reinterpret_cast<PFNGLBINDBUFFERARBPROC>(proc("glBindBufferARB"));
    const auto bufferData = reinterpret_cast<PFNGLBUFFERDATAARBPROC>(proc("glBufferDataARB"));

    for (GLenum e : {GL_DEPTH_TEST, GL_CULL_FACE, GL_LINE_SMOOTH, GL_POINT_SMOOTH, GL_POLYGON_SMOOTH, GL_LINE_STIPPLE,
                     GL_POLYGON_STIPPLE, GL_STENCIL_TEST, GL_LIGHTING, GL_LIGHT0, GL_LIGHT1, GL_POLYGON_OFFSET_FILL,
                     GL_POLYGON_OFFSET_LINE, GL_POLYGON_OFFSET_POINT, GL_ALPHA_TEST, GL_NORMALIZE, GL_FOG,
                     GL_SCISSOR_TEST, GL_COLOR_LOGIC_OP})
        glEnable(e);
    // GL_COLOR_MATERIAL stays off: with it on, every current colour is a
    // material too, which no host of the renderer's colour model wants.
    glDisable(GL_BLEND);
    glDisable(GL_DITHER);

    glDepthFunc(GL_GREATER);
    glDepthMask(GL_FALSE);
    glClearDepth(0.5);
    if (limits.version20) {
        reinterpret_cast<PFNGLSTENCILFUNCSEPARATEPROC>(proc("glStencilFuncSeparate"))(GL_FRONT, GL_LEQUAL, 3, 0x0f);
        reinterpret_cast<PFNGLSTENCILFUNCSEPARATEPROC>(proc("glStencilFuncSeparate"))(GL_BACK, GL_GEQUAL, 2, 0x07);
        reinterpret_cast<PFNGLSTENCILOPSEPARATEPROC>(proc("glStencilOpSeparate"))(GL_FRONT, GL_INCR, GL_DECR, GL_INVERT);
        reinterpret_cast<PFNGLSTENCILOPSEPARATEPROC>(proc("glStencilOpSeparate"))(GL_BACK, GL_REPLACE, GL_ZERO, GL_INCR);
        reinterpret_cast<PFNGLSTENCILMASKSEPARATEPROC>(proc("glStencilMaskSeparate"))(GL_FRONT, 0x3);
        reinterpret_cast<PFNGLSTENCILMASKSEPARATEPROC>(proc("glStencilMaskSeparate"))(GL_BACK, 0x5);
    } else {
        glStencilFunc(GL_LEQUAL, 3, 0x0f);
        glStencilOp(GL_INCR, GL_DECR, GL_INVERT);
        glStencilMask(0x3);
    }
    glClearStencil(7);
    glCullFace(GL_FRONT_AND_BACK);
    glFrontFace(GL_CW);
    if (limits.version14) {
        reinterpret_cast<PFNGLBLENDFUNCSEPARATEPROC>(proc("glBlendFuncSeparate"))(GL_DST_COLOR, GL_ONE, GL_ZERO, GL_SRC_ALPHA);
        reinterpret_cast<PFNGLBLENDEQUATIONPROC>(proc("glBlendEquation"))(GL_FUNC_SUBTRACT);
    } else {
        glBlendFunc(GL_DST_COLOR, GL_ONE);
    }
    glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glPolygonMode(GL_FRONT, GL_POINT);
    glPolygonMode(GL_BACK, GL_LINE);
    glPolygonOffset(3.0f, 4.0f);
    glLineWidth(3.0f);
    glLineStipple(3, 0xf0f0);
    glPointSize(5.0f);
    glShadeModel(GL_FLAT);
    glAlphaFunc(GL_GREATER, 0.5f);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glHint(GL_POINT_SMOOTH_HINT, GL_FASTEST);
    glViewport(1, 2, 30, 20);

    const GLfloat light[][4] = {{0.1f, 0.2f, 0.3f, 0.4f}, {0.5f, 0.6f, 0.7f, 0.8f}, {0.9f, 0.8f, 0.7f, 0.6f},
                                {1.0f, 2.0f, 3.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 0.0f}};
    glLightfv(GL_LIGHT0, GL_AMBIENT, light[0]);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, light[1]);
    glLightfv(GL_LIGHT0, GL_SPECULAR, light[2]);
    glLightfv(GL_LIGHT0, GL_POSITION, light[3]);
    glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, light[4]);
    glLightf(GL_LIGHT0, GL_SPOT_EXPONENT, 2.0f);
    glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 45.0f);
    glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 2.0f);
    glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, 0.5f);
    glLightfv(GL_LIGHT1, GL_AMBIENT, light[2]);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, light[1]);
    glLightfv(GL_LIGHT1, GL_SPECULAR, light[0]);
    glLightfv(GL_LIGHT1, GL_POSITION, light[3]);
    glMaterialfv(GL_FRONT, GL_AMBIENT, light[0]);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, light[1]);
    glMaterialfv(GL_FRONT, GL_SPECULAR, light[2]);
    glMaterialfv(GL_FRONT, GL_EMISSION, light[1]);
    glMaterialf(GL_FRONT, GL_SHININESS, 10.0f);
    glMaterialfv(GL_BACK, GL_AMBIENT, light[2]);
    glMaterialfv(GL_BACK, GL_DIFFUSE, light[0]);
    glMaterialfv(GL_BACK, GL_SPECULAR, light[1]);
    glMaterialfv(GL_BACK, GL_EMISSION, light[0]);
    glMaterialf(GL_BACK, GL_SHININESS, 20.0f);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, light[1]);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
    glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
    glNormal3f(0.0f, 1.0f, 0.0f);

    // A buffer the arrays read from, large enough for any draw of the rows.
    GLuint buffer = 0;
    genBuffers(1, &buffer);
    bindBuffer(GL_ARRAY_BUFFER, buffer);
    const std::vector<std::uint8_t> zeros(1 << 16, 0);
    bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptrARB>(zeros.size()), zeros.data(), GL_STATIC_DRAW);
    glVertexPointer(2, GL_SHORT, 8, reinterpret_cast<const void*>(4));
    glNormalPointer(GL_BYTE, 12, reinterpret_cast<const void*>(8));
    glColorPointer(3, GL_UNSIGNED_BYTE, 16, reinterpret_cast<const void*>(12));
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);

    static const GLenum kModes[] = {GL_REPLACE, GL_ADD, GL_COMBINE, GL_DECAL, GL_BLEND};
    for (int unit = 0; unit < limits.units; ++unit) {
        ActiveTexture(GL_TEXTURE0 + unit);
        ClientActiveTexture(GL_TEXTURE0 + unit);
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        if (unit % 2 == 1)
            glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, kModes[unit % 5]);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_INTERPOLATE);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_SUBTRACT);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_CONSTANT);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PRIMARY_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB, GL_TEXTURE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PRIMARY_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_CONSTANT);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_ALPHA, GL_TEXTURE);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_ONE_MINUS_SRC_ALPHA);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_ALPHA);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB, GL_ONE_MINUS_SRC_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 2.0f);
        glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, 4.0f);
        const GLfloat colour[4] = {0.125f * unit, 0.5f, 0.25f, 0.75f};
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour);
        glTexCoord4f(0.5f, 0.25f * unit, 0.125f, 2.0f);
        glTexCoordPointer(3, GL_SHORT, 8, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(16 + 2 * unit)));
        if (unit != 2)
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glMatrixMode(GL_TEXTURE);
        glPushMatrix();
        const GLdouble m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5 * unit, 0.25, 0, 1};
        glLoadMatrixd(m);
    }
    bindBuffer(GL_ARRAY_BUFFER, 0);
    for (GLenum mode : {GL_MODELVIEW, GL_PROJECTION}) {
        glMatrixMode(mode);
        glPushMatrix();
        const GLdouble m[16] = {2, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 1, 0, mode == GL_MODELVIEW ? 0.25 : -0.25, 0.125, 0.5, 1};
        glLoadMatrixd(m);
    }
    glMatrixMode(GL_PROJECTION);
    ActiveTexture(GL_TEXTURE2);
    // A host may leave another client unit active and its own pack state:
    // the renderer selects what it needs and puts the pack state back.
    ClientActiveTexture(GL_TEXTURE1);
    glPixelStorei(GL_PACK_ALIGNMENT, 2);
    glPixelStorei(GL_PACK_ROW_LENGTH, 7);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 1);
    glPixelStorei(GL_PACK_SKIP_ROWS, 2);
    glPixelStorei(GL_PACK_SWAP_BYTES, 1);
    glPixelStorei(GL_PACK_LSB_FIRST, 1);

    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 5);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 1);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 2);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, 1);
    glPixelStorei(GL_UNPACK_LSB_FIRST, 1);
    glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 3);
    glPixelStorei(GL_UNPACK_SKIP_IMAGES, 1);
}

std::vector<TStateDifference> Compare(const TGLState& expected, const TGLState& actual)
{
    std::vector<TStateDifference> differences;
    for (std::size_t i = 0; i < expected.items.size(); ++i) {
        const auto& item = expected.items[i];
        if (!expected.followed[i] || !item)
            continue;
        const auto& found = i < actual.items.size() ? actual.items[i] : std::nullopt;
        if (!found) {
            differences.push_back({ItemName(i), Text(item), "(not read)"});
            continue;
        }
        if (!Same(*item, *found))
            differences.push_back({ItemName(i), Text(item), Text(found)});
    }
    return differences;
}

std::string Describe(const std::vector<TStateDifference>& differences)
{
    std::string text;
    for (const TStateDifference& d : differences)
        text += "  " + d.item + ": expected " + d.expected + ", OpenGL holds " + d.actual + "\n";
    return text;
}

TModelDeclaration ModelDeclaration(const CorvaleNS::TDeclarationElement* elements, std::uint32_t count)
{
    // Element sizes by type; an element whose type or stream is outside the
    // tables is left out and moves no offset.
    static const std::uint32_t kSizes[] = {4, 8, 12, 16, 4, 24};
    TModelDeclaration d;
    std::array<std::uint32_t, 8> offsets = {};
    for (std::uint32_t i = 0; elements != nullptr && i < count; ++i) {
        const auto stream = static_cast<std::uint32_t>(elements[i].stream);
        const auto type = static_cast<std::uint32_t>(elements[i].type);
        if (stream >= 8 || type >= 6)
            continue;
        d.streams[stream].push_back({static_cast<std::uint32_t>(elements[i].usage), type, offsets[stream]});
        offsets[stream] += kSizes[type];
    }
    return d;
}

// ---- the model's own bookkeeping -----------------------------------------------------

std::vector<TStateDifference> CStateModel::Check() const { return Compare(m_state, ReadState(m_limits)); }

void CStateModel::Set(const std::string& name, std::initializer_list<double> values)
{
    Set(name, std::vector<double>(values));
}

void CStateModel::Set(const std::string& name, const std::vector<double>& values)
{
    const std::size_t i = IndexOf(name);
    // Items the driver does not answer (the back face's stencil state on a
    // 1.x driver) are not followed.
    if (i >= m_state.items.size() || !m_state.followed[i])
        return;
    auto& item = m_state.items[i];
    const bool exact = item ? item->exact : true;
    item = TStateItem(values.data(), static_cast<int>(values.size()), exact);
}

void CStateModel::Unknown(const std::string& name)
{
    const std::size_t i = IndexOf(name);
    if (i < m_state.items.size())
        m_state.items[i].reset();
}

std::optional<TStateItem> CStateModel::Get(const std::string& name) const
{
    const std::size_t i = IndexOf(name);
    if (i >= m_state.items.size() || !m_state.followed[i])
        return std::nullopt;
    return m_state.items[i];
}

std::string CStateModel::Unit(int unit, const std::string& item) const { return UnitName(unit, item.c_str()); }

int CStateModel::ActiveUnit() const
{
    const auto v = Get("GL_ACTIVE_TEXTURE");
    return v ? static_cast<int>((*v)[0]) : -1;
}

void CStateModel::SelectUnit(long long unit)
{
    // glActiveTexture takes the units of the combined limit; the fixed-
    // function state the model follows lives on the first `units` of them.
    GLint combined = 0;
    glGetIntegerv(m_limits.version20 ? GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS : GL_MAX_TEXTURE_UNITS, &combined);
    if (unit >= 0 && unit < combined)
        Set("GL_ACTIVE_TEXTURE", {static_cast<double>(unit)});
}

std::string CStateModel::StackName(int kind) const
{
    if (kind == 0)
        return "modelview";
    if (kind == 1)
        return "projection";
    return Unit(kind - 2, "matrix");
}

CStateModel::TStack& CStateModel::StackOf(int kind) { return m_stacks[kind]; }

void CStateModel::Publish(int kind)
{
    const TStack& s = m_stacks[kind];
    const std::string name = StackName(kind);
    Set(name + ".depth", {static_cast<double>(s.entries.size())});
    if (!s.entries.empty() && s.entries.back())
        Set(name + ".top", std::vector<double>(s.entries.back()->begin(), s.entries.back()->end()));
    else
        Unknown(name + ".top");
}

void CStateModel::SetMatrixMode(int kind)
{
    static const GLenum kModes[] = {GL_MODELVIEW, GL_PROJECTION, GL_TEXTURE};
    Set("GL_MATRIX_MODE", {static_cast<double>(kModes[kind < 2 ? kind : 2])});
}

void CStateModel::StencilFunc(GLenum func, int ref, unsigned mask)
{
    // glStencilFunc sets both faces; OpenGL clamps the reference to the
    // stencil bits, which the presets' 0 and 1 never pass.
    const double m = static_cast<double>(mask & m_limits.stencilMask);
    Set("GL_STENCIL_FUNC", {static_cast<double>(func)});
    Set("GL_STENCIL_REF", {static_cast<double>(ref)});
    Set("GL_STENCIL_VALUE_MASK", {m});
    Set("GL_STENCIL_BACK_FUNC", {static_cast<double>(func)});
    Set("GL_STENCIL_BACK_REF", {static_cast<double>(ref)});
    Set("GL_STENCIL_BACK_VALUE_MASK", {m});
}

void CStateModel::StencilOp(GLenum fail, GLenum depthFail, GLenum depthPass)
{
    Set("GL_STENCIL_FAIL", {static_cast<double>(fail)});
    Set("GL_STENCIL_PASS_DEPTH_FAIL", {static_cast<double>(depthFail)});
    Set("GL_STENCIL_PASS_DEPTH_PASS", {static_cast<double>(depthPass)});
    Set("GL_STENCIL_BACK_FAIL", {static_cast<double>(fail)});
    Set("GL_STENCIL_BACK_PASS_DEPTH_FAIL", {static_cast<double>(depthFail)});
    Set("GL_STENCIL_BACK_PASS_DEPTH_PASS", {static_cast<double>(depthPass)});
}

void CStateModel::PolygonOffset(double factor, double units)
{
    Set("GL_POLYGON_OFFSET_FACTOR", {static_cast<double>(static_cast<float>(factor))});
    Set("GL_POLYGON_OFFSET_UNITS", {static_cast<double>(static_cast<float>(units))});
}

// ---- a new context, a host's own changes --------------------------------------------------

void CStateModel::CreateContext()
{
    m_state = EmptyState(m_limits);
    for (std::size_t i = 0; i < std::size(kEntries); ++i) {
        const TEntry& entry = kEntries[i];
        const bool exact = entry.kind == TKind::Enable || entry.kind == TKind::Int || entry.kind == TKind::Pointer;
        if (m_state.followed[i])
            m_state.items[i] = TStateItem(entry.initial.data(), entry.count, exact);
    }
    const std::size_t specials = Registry().specials;
    m_state.items[specials] = TStateItem({0}, true);
    m_state.items[specials + 1] = TStateItem({0}, true);
    Set("GL_VIEWPORT", {0, 0, static_cast<double>(m_limits.width), static_cast<double>(m_limits.height)});
    // A single-buffered drawable reads from its front buffer; the masks
    // have as many bits as the stencil buffer.
    Set("GL_READ_BUFFER", {static_cast<double>(m_limits.doubleBuffered ? GL_BACK : GL_FRONT)});
    const double all = static_cast<double>(m_limits.stencilMask);
    for (const char* mask : {"GL_STENCIL_VALUE_MASK", "GL_STENCIL_WRITEMASK", "GL_STENCIL_BACK_VALUE_MASK", "GL_STENCIL_BACK_WRITEMASK"})
        Set(mask, {all});
    std::size_t i = Registry().units;
    for (int unit = 0; unit < m_limits.units; ++unit) {
        for (const TUnitEntry& entry : kUnitEntries) {
            const bool exact = entry.kind != TUnitKind::EnvFloat && entry.kind != TUnitKind::Float;
            m_state.items[i++] = TStateItem(entry.initial.data(), entry.count, exact);
        }
        m_state.items[i++] = TStateItem({}, false);
        m_state.items[i++] = TStateItem({1}, true);
    }
    m_state.items[specials + 2] = TStateItem({}, false);
    m_state.items[specials + 3] = TStateItem({1}, true);
    m_state.items[specials + 4] = TStateItem({}, false);
    m_state.items[specials + 5] = TStateItem({1}, true);
    for (int kind = 0; kind < 2 + m_limits.units; ++kind) {
        TStack& s = m_stacks[kind];
        s.entries = {kIdentity};
        s.limit = kind == 0 ? m_limits.modelviewDepth : kind == 1 ? m_limits.projectionDepth : m_limits.textureDepth;
        Publish(kind);
    }

    // What CreateContext sets on OpenGL's defaults.
    Set("GL_COLOR_CLEAR_VALUE", {Clamp01(Unit8(m_clearColour[0])), Clamp01(Unit8(m_clearColour[1])),
                                 Clamp01(Unit8(m_clearColour[2])), Clamp01(Unit8(m_clearColour[3]))});
    Set("GL_DEPTH_CLEAR_VALUE", {1});
    Set("GL_STENCIL_CLEAR_VALUE", {0});
    Set("GL_PERSPECTIVE_CORRECTION_HINT", {GL_NICEST});
    Set("GL_SHADE_MODEL", {GL_SMOOTH});
    Enable("GL_BLEND", true);
    Set("GL_BLEND_SRC", {GL_SRC_ALPHA});
    Set("GL_BLEND_DST", {GL_ONE_MINUS_SRC_ALPHA});
    Set("GL_BLEND_SRC_ALPHA", {GL_SRC_ALPHA});
    Set("GL_BLEND_DST_ALPHA", {GL_ONE_MINUS_SRC_ALPHA});

    // The beliefs of a new context: lighting off, the colour cache holding
    // OpenGL's own current colour (opaque white, unlit), no offset switched
    // on yet; the current declaration, the host's object, is kept.
    m_lighting = false;
    m_cacheValid = true;
    m_cachedColour = CColor(255, 255, 255, 255);
    m_cacheLit = false;
    m_offsetEnabled = false;
    // The current declaration is the host's object, not the context's: the
    // renderer keeps it across a new context (its arrays start off there).
    m_indexBuffer = 0;
    m_arrayMayBeLost = false;
}

void CStateModel::Adopt(const TGLState& read)
{
    for (int kind = 0; kind < 2 + m_limits.units; ++kind) {
        TStack& s = m_stacks[kind];
        const std::string name = StackName(kind);
        const std::size_t depthIndex = IndexOf(name + ".depth"), topIndex = IndexOf(name + ".top");
        if (depthIndex >= read.items.size() || topIndex >= read.items.size())
            continue;
        const auto& depth = read.items[depthIndex];
        const auto& top = read.items[topIndex];
        if (!depth || !top)
            continue;
        const auto n = static_cast<std::size_t>(depth->values[0]);
        Matrix m;
        std::copy(top->values.begin(), top->values.begin() + 16, m.begin());
        if (n == s.entries.size() + 1) {
            s.entries.push_back(m);
        } else if (n == s.entries.size() && n > 0) {
            s.entries.back() = m;
        } else {
            s.entries.assign(n, std::nullopt);
            if (n > 0)
                s.entries.back() = m;
        }
    }
    for (std::size_t i = 0; i < m_state.items.size() && i < read.items.size(); ++i) {
        if (m_state.followed[i] && read.followed[i])
            m_state.items[i] = read.items[i];
    }
}

// ---- frame ----------------------------------------------------------------------

void CStateModel::SetClearColor(int red, int green, int blue, int alpha)
{
    m_clearColour = {red, green, blue, alpha};
    // OpenGL keeps the clear colour clamped for a fixed-point drawable.
    Set("GL_COLOR_CLEAR_VALUE", {Clamp01(Unit8(red)), Clamp01(Unit8(green)), Clamp01(Unit8(blue)), Clamp01(Unit8(alpha))});
}

void CStateModel::SetViewport(int width, int height)
{
    if (width < 0 || height < 0)
        return;   // refused by OpenGL
    GLint dims[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
    Set("GL_VIEWPORT", {0, 0, static_cast<double>(std::min(width, dims[0])), static_cast<double>(std::min(height, dims[1]))});
}

void CStateModel::ReadBack(bool read)
{
    if (!read)
        return;
    Set("GL_READ_BUFFER", {GL_BACK});
}

// ---- fixed-function state ------------------------------------------------------------

void CStateModel::EnableDepthTest(bool enable) { Enable("GL_DEPTH_TEST", enable); }

void CStateModel::SetDepthReadOnly(bool readOnly) { Set("GL_DEPTH_WRITEMASK", {readOnly ? 0.0 : 1.0}); }

void CStateModel::EnableCulling(bool enable) { Enable("GL_CULL_FACE", enable); }

void CStateModel::EnableLineSmooth(bool enable)
{
    // Smoothing draws lines a tenth of a pixel wide; off, the width is 1.
    Set("GL_LINE_WIDTH", {enable ? static_cast<double>(0.1f) : 1.0});
    Enable("GL_LINE_SMOOTH", enable);
}

void CStateModel::SetLineWidth(float width)
{
    if (width > 0)
        Set("GL_LINE_WIDTH", {width});
}

void CStateModel::SetPointSize(float size)
{
    if (size > 0)
        Set("GL_POINT_SIZE", {size});
}

void CStateModel::EnableStencilTest(bool enable) { Enable("GL_STENCIL_TEST", enable); }

void CStateModel::SetLight(float ambient, float diffuse, float x, float y)
{
    if (!m_lighting)
        return;
    Set("light0.GL_AMBIENT", {ambient, ambient, ambient, 1});
    Set("light0.GL_DIFFUSE", {diffuse, diffuse, diffuse, 1});
    // OpenGL keeps the direction in eye coordinates, through the model-view
    // matrix of the moment.
    const TStack& s = m_stacks[0];
    if (s.entries.empty() || !s.entries.back()) {
        Unknown("light0.GL_POSITION");
        return;
    }
    const Matrix& m = *s.entries.back();
    const double in[4] = {x, y, 1, 0};
    std::vector<double> out(4, 0.0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r] += m[4 * c + r] * in[c];
    for (double& v : out)
        v = static_cast<float>(v);
    Set("light0.GL_POSITION", out);
}

void CStateModel::EnableLighting(bool enable)
{
    m_lighting = enable;
    if (enable) {
        EnableDepthTest(true);
        Enable("GL_LIGHT0", true);
        Enable("GL_LIGHTING", true);
        Set("GL_LIGHT_MODEL_AMBIENT", {0, 0, 0, 1});
        Set("GL_LIGHT_MODEL_TWO_SIDE", {1});
    } else {
        Enable("GL_LIGHTING", false);
        Enable("GL_LIGHT0", false);
    }
}

void CStateModel::EnableSmoothShading(bool smooth) { Set("GL_SHADE_MODEL", {static_cast<double>(smooth ? GL_SMOOTH : GL_FLAT)}); }

void CStateModel::SetColor(CColor colour)
{
    if (m_cacheValid && !(colour != m_cachedColour) && m_cacheLit == m_lighting)
        return;
    m_cacheValid = true;
    m_cachedColour = colour;
    m_cacheLit = m_lighting;
    const std::vector<double> rgba = {Unit8(colour.GetRed()), Unit8(colour.GetGreen()), Unit8(colour.GetBlue()),
                                      Unit8(colour.GetAlpha())};
    if (m_lighting) {
        Set("front.GL_AMBIENT", rgba);
        Set("front.GL_DIFFUSE", rgba);
        Set("back.GL_AMBIENT", rgba);
        Set("back.GL_DIFFUSE", rgba);
    } else {
        Set("GL_CURRENT_COLOR", rgba);
    }
}

void CStateModel::SetLineStipple(bool enable, int factor, std::uint16_t pattern)
{
    Enable("GL_LINE_STIPPLE", enable);
    if (!enable)
        return;
    // OpenGL clamps the factor to 1..256.
    Set("GL_LINE_STIPPLE_REPEAT", {static_cast<double>(std::max(1, std::min(factor, 256)))});
    Set("GL_LINE_STIPPLE_PATTERN", {static_cast<double>(pattern)});
}

void CStateModel::SetFillMode(int mode)
{
    switch (mode) {
    case 0: Set("GL_POLYGON_MODE", {GL_FILL, GL_FILL}); break;
    case 1:
        Enable("GL_POLYGON_OFFSET_FILL", true);
        PolygonOffset(-1.0, -1.0);
        break;
    case 3: Set("GL_POLYGON_MODE", {GL_LINE, GL_LINE}); break;
    default: break;
    }
}

void CStateModel::SetDepthBias(float bias)
{
    if (!m_offsetEnabled) {
        Enable("GL_POLYGON_OFFSET_FILL", true);
        m_offsetEnabled = true;
    }
    const float units = bias > 0.001f ? 0.5f : bias < -0.001f ? -0.5f : 0.0f;
    PolygonOffset(bias, units);
}

void CStateModel::SetPolygonOffset(float offset)
{
    Enable("GL_POLYGON_OFFSET_FILL", true);
    const float a = std::fabs(offset);
    if (a > 0.001f)
        PolygonOffset(offset, offset / a);
    else
        PolygonOffset(0, 0);
}

void CStateModel::SetPolygonOffsetFactors(float factor, float units)
{
    Enable("GL_POLYGON_OFFSET_FILL", true);
    PolygonOffset(factor, units);
}

void CStateModel::SetPolygonOffsetUniform(int offset)
{
    const float f = static_cast<float>(offset);
    PolygonOffset(f, f);
}

void CStateModel::SetBlendFunc(int source, int destination)
{
    static const GLenum kFactors[] = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
                                      GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR,
                                      GL_ONE,       GL_ZERO};
    if (source < 0 || source > 9 || destination < 0 || destination > 9)
        return;
    Set("GL_BLEND_SRC", {static_cast<double>(kFactors[source])});
    Set("GL_BLEND_DST", {static_cast<double>(kFactors[destination])});
    Set("GL_BLEND_SRC_ALPHA", {static_cast<double>(kFactors[source])});
    Set("GL_BLEND_DST_ALPHA", {static_cast<double>(kFactors[destination])});
}

void CStateModel::SetRenderState(int state, bool value)
{
    if (state == 0)
        Set("GL_DEPTH_WRITEMASK", {value ? 1.0 : 0.0});
    else if (state == 1)
        Enable("GL_BLEND", value);
}

// ---- presets ---------------------------------------------------------------------------

void CStateModel::ClearStencil() { Set("GL_STENCIL_CLEAR_VALUE", {0}); }

void CStateModel::BeginStencilMask()
{
    Set("GL_COLOR_WRITEMASK", {0, 0, 0, 0});
    Set("GL_DEPTH_WRITEMASK", {0});
    StencilFunc(GL_ALWAYS, 1, 1);
    StencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
}

void CStateModel::ApplyStencilMask()
{
    Set("GL_DEPTH_WRITEMASK", {1});
    Set("GL_COLOR_WRITEMASK", {1, 1, 1, 1});
    StencilFunc(GL_NOTEQUAL, 1, 1);
    StencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

// The depth pass and the resolve of both volume techniques: they differ only
// in the faces culled and the stencil test of the resolve.
void CStateModel::VolumeDepth(GLenum cull)
{
    Set("GL_DEPTH_FUNC", {GL_LESS});
    EnableDepthTest(true);
    Set("GL_COLOR_WRITEMASK", {0, 0, 0, 0});
    Set("GL_CULL_FACE_MODE", {static_cast<double>(cull)});
}

void CStateModel::VolumeResolve(GLenum func, GLenum cull)
{
    Set("GL_DEPTH_WRITEMASK", {1});
    Set("GL_COLOR_WRITEMASK", {1, 1, 1, 1});
    StencilFunc(func, 0, 1);
    EnableDepthTest(false);
    Set("GL_CULL_FACE_MODE", {static_cast<double>(cull)});
}

void CStateModel::BackVolumeDepth() { VolumeDepth(GL_FRONT); }

void CStateModel::BackVolumeIncrement()
{
    Set("GL_DEPTH_WRITEMASK", {0});
    Enable("GL_STENCIL_TEST", true);
    StencilFunc(GL_ALWAYS, 0, 0);
    StencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    Set("GL_CULL_FACE_MODE", {GL_BACK});
}

void CStateModel::BackVolumeDecrement()
{
    StencilOp(GL_KEEP, GL_KEEP, GL_DECR);
    Set("GL_CULL_FACE_MODE", {GL_FRONT});
}

void CStateModel::BackVolumeResolve() { VolumeResolve(GL_NOTEQUAL, GL_FRONT); }

void CStateModel::DepthOverwrite()
{
    Set("GL_COLOR_WRITEMASK", {0, 0, 0, 0});
    EnableDepthTest(true);
    Enable("GL_STENCIL_TEST", false);
    Set("GL_DEPTH_FUNC", {GL_ALWAYS});
}

void CStateModel::FrontVolumeDepth() { VolumeDepth(GL_BACK); }

void CStateModel::FrontVolumeResolve() { VolumeResolve(GL_EQUAL, GL_BACK); }

// ---- matrices ---------------------------------------------------------------------------

// A matrix operation on a kind outside the table changes nothing; on a
// texture kind it first makes that kind's unit active, as the plug-in does.
bool CStateModel::SelectMatrix(int kind)
{
    if (kind < 0 || kind > 5)
        return false;
    if (kind >= 2)
        SelectUnit(kind - 2);
    SetMatrixMode(kind);
    return true;
}

void CStateModel::PushMatrix(int kind)
{
    if (!SelectMatrix(kind))
        return;
    TStack& s = StackOf(kind);
    if (static_cast<int>(s.entries.size()) < s.limit)
        s.entries.push_back(s.entries.back());   // else a stack overflow: nothing changes
    Publish(kind);
}

void CStateModel::PopMatrix(int kind)
{
    if (!SelectMatrix(kind))
        return;
    TStack& s = StackOf(kind);
    if (s.entries.size() > 1)
        s.entries.pop_back();   // else a stack underflow: nothing changes
    Publish(kind);
}

void CStateModel::LoadMatrix(int kind, const double* m)
{
    if (m == nullptr || !SelectMatrix(kind))
        return;
    Matrix top;
    for (int i = 0; i < 16; ++i)
        top[i] = static_cast<float>(m[i]);   // the driver keeps single precision
    StackOf(kind).entries.back() = top;
    Publish(kind);
}

void CStateModel::MultMatrix(int kind, const double* m)
{
    if (m == nullptr || !SelectMatrix(kind))
        return;
    TStack& s = StackOf(kind);
    if (s.entries.back()) {
        const Matrix& a = *s.entries.back();
        Matrix product{};
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) {
                double sum = 0;
                for (int k = 0; k < 4; ++k)
                    sum += a[4 * k + r] * m[4 * c + k];
                product[4 * c + r] = sum;
            }
        s.entries.back() = product;
    }
    Publish(kind);
}

void CStateModel::GetMatrix(int kind, const double* out)
{
    if (kind < 2 || kind > 5 || out == nullptr)
        return;
    SelectUnit(kind - 2);
}

// ---- texture stages -------------------------------------------------------------------

void CStateModel::BindTexture(GLuint texture)
{
    const int unit = ActiveUnit();
    if (unit < 0 || unit >= m_limits.units)
        return;   // a unit the model does not follow
    Enable(Unit(unit, "GL_TEXTURE_2D"), texture != 0);
    Set(Unit(unit, "GL_TEXTURE_BINDING_2D"), {static_cast<double>(texture)});
}

void CStateModel::SetTexture(int stage, GLuint texture)
{
    SelectUnit(stage);
    BindTexture(texture);
}

void CStateModel::SetTextureCombine(int stage, int op, int input0, int input1, CColor colour)
{
    static const GLenum kFunctions[] = {GL_REPLACE, GL_ADD, GL_MODULATE};
    static const GLenum kSources[] = {GL_PRIMARY_COLOR, GL_TEXTURE, GL_PREVIOUS, GL_CONSTANT};
    if (op < 0 || op > 5 || input0 < 0 || input0 > 3 || input1 < 0 || input1 > 3)
        return;
    SelectUnit(stage);
    const int unit = ActiveUnit();
    if (unit < 0 || unit >= m_limits.units)
        return;
    // Texturing goes on for the stage the combiner is programmed on.
    Enable(Unit(unit, "GL_TEXTURE_2D"), true);
    Set(Unit(unit, "GL_TEXTURE_ENV_MODE"), {GL_COMBINE});
    const bool rgb = op < 3;
    Set(Unit(unit, rgb ? "GL_COMBINE_RGB" : "GL_COMBINE_ALPHA"), {static_cast<double>(kFunctions[op % 3])});
    Set(Unit(unit, rgb ? "GL_SOURCE0_RGB" : "GL_SOURCE0_ALPHA"), {static_cast<double>(kSources[input0])});
    Set(Unit(unit, rgb ? "GL_SOURCE1_RGB" : "GL_SOURCE1_ALPHA"), {static_cast<double>(kSources[input1])});
    const double operand = rgb ? GL_SRC_COLOR : GL_SRC_ALPHA;
    Set(Unit(unit, rgb ? "GL_OPERAND0_RGB" : "GL_OPERAND0_ALPHA"), {operand});
    Set(Unit(unit, rgb ? "GL_OPERAND1_RGB" : "GL_OPERAND1_ALPHA"), {operand});
    if (input0 == 3 || input1 == 3) {
        float f[4];
        colour.ToFloat(f);
        Set(Unit(unit, "GL_TEXTURE_ENV_COLOR"), {f[0], f[1], f[2], f[3]});
    }
}

// ---- resources ----------------------------------------------------------------------------

void CStateModel::DeleteTexture(GLuint texture)
{
    if (texture == 0)
        return;
    // OpenGL unbinds a deleted texture from every unit of the context.
    for (int unit = 0; unit < m_limits.units; ++unit) {
        const auto bound = Get(Unit(unit, "GL_TEXTURE_BINDING_2D"));
        if (bound && (*bound)[0] == texture)
            Set(Unit(unit, "GL_TEXTURE_BINDING_2D"), {0});
    }
}

void CStateModel::CreateBuffer(GLuint buffer)
{
    if (buffer != 0)
        Set("GL_ARRAY_BUFFER_BINDING", {static_cast<double>(buffer)});
}

void CStateModel::Lock(GLuint buffer, bool index)
{
    if (buffer != 0)
        Set(index ? "GL_ELEMENT_ARRAY_BUFFER_BINDING" : "GL_ARRAY_BUFFER_BINDING", {static_cast<double>(buffer)});
}

void CStateModel::DeleteBuffer(GLuint buffer)
{
    if (buffer == 0)
        return;
    // OpenGL resets every binding of the context that named the buffer,
    // the arrays' own included.
    std::vector<std::string> bindings = {"GL_ARRAY_BUFFER_BINDING",        "GL_ELEMENT_ARRAY_BUFFER_BINDING",
                                         "GL_VERTEX_ARRAY_BUFFER_BINDING", "GL_NORMAL_ARRAY_BUFFER_BINDING",
                                         "GL_COLOR_ARRAY_BUFFER_BINDING"};
    for (int unit = 0; unit < m_limits.units; ++unit)
        bindings.push_back(Unit(unit, "GL_TEXTURE_COORD_ARRAY_BUFFER_BINDING"));
    for (const std::string& name : bindings) {
        const auto bound = Get(name);
        if (bound && (*bound)[0] == buffer) {
            if (name != "GL_ARRAY_BUFFER_BINDING" && name != "GL_ELEMENT_ARRAY_BUFFER_BINDING")
                m_arrayMayBeLost = true;
            Set(name, {0});
        }
    }
    if (buffer == m_indexBuffer)
        m_indexBuffer = 0;
}

void CStateModel::DeleteDeclaration(const void* declaration)
{
    // The renderer forgets a declaration the host deletes.
    if (declaration != nullptr && declaration == m_declarationObject) {
        m_declarationObject = nullptr;
        m_declaration.reset();
    }
}

// ---- buffered draws ----------------------------------------------------------------------

void CStateModel::SetDeclaration(const void* declaration, const TModelDeclaration* record)
{
    // Every array is switched off: none reads a deleted buffer any more.
    m_arrayMayBeLost = false;
    Set("GL_CURRENT_COLOR", {1, 1, 1, 1});
    // The white above is what the colour cache now holds, issued unlit;
    // a colour issued lit is a material, which the white leaves alone.
    if (!m_cacheValid || !m_cacheLit) {
        m_cacheValid = true;
        m_cachedColour = CColor(255, 255, 255, 255);
        m_cacheLit = false;
    }
    Enable("GL_VERTEX_ARRAY", false);
    Enable("GL_NORMAL_ARRAY", false);
    Enable("GL_COLOR_ARRAY", false);
    // Unit 0's coordinates are switched off on client unit 0, whatever unit
    // the host left active, and client unit 0 stays active.
    Enable(Unit(0, "GL_TEXTURE_COORD_ARRAY"), false);
    Set("GL_CLIENT_ACTIVE_TEXTURE", {0});
    for (int unit = 0; unit < 4 && unit < m_limits.units; ++unit)
        Enable(Unit(unit, "GL_TEXTURE_2D"), false);
    SelectUnit(3);
    m_declarationObject = declaration;
    if (record != nullptr)
        m_declaration = *record;
    else
        m_declaration.reset();
}

void CStateModel::SetVertexBuffer(std::uint32_t stream, GLuint buffer, std::uint32_t stride, std::uint32_t firstVertex)
{
    if (buffer == 0 || stream >= 8 || !m_declaration)
        return;
    Set("GL_ARRAY_BUFFER_BINDING", {static_cast<double>(buffer)});
    // A stride OpenGL refuses points no array.
    if (stride > 0x7fffffffu)
        return;
    static const int kComponents[] = {1, 2, 3, 4, 4, 3};
    static const GLenum kTypes[] = {GL_FLOAT, GL_FLOAT, GL_FLOAT, GL_FLOAT, GL_UNSIGNED_BYTE, GL_DOUBLE};
    const double b = buffer, s = stride;
    for (const TModelDeclaration::TElement& e : m_declaration->streams[stream]) {
        const double pointer = static_cast<std::uint32_t>(e.offset + stride * firstVertex);
        const int n = kComponents[e.type];
        const double type = kTypes[e.type];
        const bool bytes = kTypes[e.type] == GL_UNSIGNED_BYTE;
        switch (e.usage) {
        case CorvaleNS::DECL_USAGE_POSITION:
            // glVertexPointer takes 2 to 4 components and no bytes.
            if (n < 2 || bytes)
                break;
            ClientArray("GL_VERTEX_ARRAY", n, type, s, pointer, b);
            break;
        case CorvaleNS::DECL_USAGE_NORMAL:
            if (bytes)
                break;
            ClientArray("GL_NORMAL_ARRAY", 0, type, s, pointer, b);
            break;
        case CorvaleNS::DECL_USAGE_COLOR:
            if (n < 3)
                break;
            ClientArray("GL_COLOR_ARRAY", n, type, s, pointer, b);
            break;
        case CorvaleNS::DECL_USAGE_TEXCOORD0:
        case CorvaleNS::DECL_USAGE_TEXCOORD1:
        case CorvaleNS::DECL_USAGE_TEXCOORD2:
        case CorvaleNS::DECL_USAGE_TEXCOORD3:
            // Every texture-coordinate usage feeds unit 0.
            if (bytes)
                break;
            SelectUnit(0);
            Enable(Unit(0, "GL_TEXTURE_2D"), true);
            Set("GL_CLIENT_ACTIVE_TEXTURE", {0});
            ClientArray(Unit(0, "GL_TEXTURE_COORD_ARRAY"), n, type, s, pointer, b);
            break;
        default: break;
        }
    }
}

// A client array switched on and pointed: size 0 for an array without one
// (the normals).
void CStateModel::ClientArray(const std::string& array, int size, double type, double stride, double pointer,
                              double buffer)
{
    Enable(array, true);
    if (size != 0)
        Set(array + "_SIZE", {static_cast<double>(size)});
    Set(array + "_TYPE", {type});
    Set(array + "_STRIDE", {stride});
    Set(array + "_POINTER", {pointer});
    Set(array + "_BUFFER_BINDING", {buffer});
}

void CStateModel::SetIndexBuffer(GLuint buffer)
{
    if (buffer != 0) {
        Set("GL_ELEMENT_ARRAY_BUFFER_BINDING", {static_cast<double>(buffer)});
        m_indexBuffer = buffer;
    }
}

void CStateModel::ArrayDraw()
{
    const auto on = [this](const std::string& name) {
        const auto v = Get(name);
        return !v || (*v)[0] != 0;
    };
    if (on("GL_COLOR_ARRAY")) {
        Unknown("GL_CURRENT_COLOR");
        m_cacheValid = false;
    }
    if (on("GL_NORMAL_ARRAY"))
        Unknown("GL_CURRENT_NORMAL");
    for (int unit = 0; unit < m_limits.units; ++unit) {
        if (on(Unit(unit, "GL_TEXTURE_COORD_ARRAY")))
            Unknown(Unit(unit, "GL_CURRENT_TEXTURE_COORDS"));
    }
}

void CStateModel::DrawPrimitives(int type)
{
    if (type >= 0 && type <= 7)
        ArrayDraw();
}

void CStateModel::DrawIndexedPrimitives(int type)
{
    if (type < 0 || type > 7)
        return;
    ArrayDraw();
    // The indices come from the index buffer the host set, bound again when
    // a Lock of another has bound that one since, and left bound; unless an
    // array reads a deleted buffer, when nothing is drawn or bound.
    if (m_indexBuffer == 0)
        return;
    if (m_arrayMayBeLost)
        Unknown("GL_ELEMENT_ARRAY_BUFFER_BINDING");
    else
        Set("GL_ELEMENT_ARRAY_BUFFER_BINDING", {static_cast<double>(m_indexBuffer)});
}

// ---- immediate draws ------------------------------------------------------------------------

template <typename Vertex, typename Send>
void CStateModel::Immediate(int type, const std::uint16_t* indices, std::size_t count, const std::vector<Vertex>& v,
                            Send send)
{
    // A type outside the table sends nothing; an index past the vertices
    // ends the primitive before its vertex.
    if (type < 0 || type > 7)
        return;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t index = indices ? indices[i] : i;
        if (index >= v.size())
            return;
        send(v[index]);
    }
}

void CStateModel::DrawPositions(int, const std::vector<CorvaleNS::TVertexP>&) {}

void CStateModel::DrawIndexedPositions(int, const std::uint16_t*, std::uint32_t, const std::vector<CorvaleNS::TVertexP>&)
{
}

void CStateModel::DrawPositionsNormals(int type, const std::vector<CorvaleNS::TVertexPN>& v)
{
    DrawIndexedPositionsNormals(type, nullptr, static_cast<std::uint32_t>(v.size() * 2), v);
}

void CStateModel::DrawIndexedPositionsNormals(int type, const std::uint16_t* indices, std::uint32_t bytes,
                                              const std::vector<CorvaleNS::TVertexPN>& v)
{
    const bool line = IsLine(type);
    Immediate(type, indices, bytes / 2, v, [&](const CorvaleNS::TVertexPN& p) {
        if (!line)
            Set("GL_CURRENT_NORMAL", {p.nx, p.ny, p.nz});
    });
}

void CStateModel::DrawPositionsTexCoords(int type, const std::vector<CorvaleNS::TVertexPCT>& v)
{
    DrawIndexedPositionsTexCoords(type, nullptr, static_cast<std::uint32_t>(v.size() * 2), v);
}

void CStateModel::DrawIndexedPositionsTexCoords(int type, const std::uint16_t* indices, std::uint32_t bytes,
                                                const std::vector<CorvaleNS::TVertexPCT>& v)
{
    // glTexCoord2f sets the coordinates of unit 0.
    Immediate(type, indices, bytes / 2, v,
              [&](const CorvaleNS::TVertexPCT& p) { Set(Unit(0, "GL_CURRENT_TEXTURE_COORDS"), {p.u, p.v, 0, 1}); });
}

void CStateModel::DrawIndexedUserVertices(int type, std::uint32_t count, const CorvaleNS::TVertexPCT* vertices)
{
    if (count == 0)
        return;   // nothing is drawn and nothing changes
    const auto address = [](const void* p) { return static_cast<double>(reinterpret_cast<std::uintptr_t>(p)); };
    const double stride = sizeof(CorvaleNS::TVertexPCT);
    // A normal array the draw does not feed is switched off: it would read
    // a stale pointer.
    Enable("GL_NORMAL_ARRAY", false);
    ClientArray("GL_VERTEX_ARRAY", 3, GL_FLOAT, stride, address(&vertices->x), 0);
    ClientArray("GL_COLOR_ARRAY", 4, GL_UNSIGNED_BYTE, stride, address(&vertices->color), 0);
    const int unit = ActiveUnit();
    if (unit >= 0 && unit < m_limits.units)
        Enable(Unit(unit, "GL_TEXTURE_2D"), true);
    // The coordinates go to unit 0, whatever client unit the host left
    // active.
    ClientArray(Unit(0, "GL_TEXTURE_COORD_ARRAY"), 2, GL_FLOAT, stride, address(&vertices->u), 0);
    Set("GL_CLIENT_ACTIVE_TEXTURE", {0});
    // The buffer bindings the draw borrowed (0, to read the host's memory)
    // are put back.
    if (type >= 0 && type <= 7)
        ArrayDraw();
}

void CStateModel::DrawPositionsNormalsArrays(int type, std::size_t vertices)
{
    (void)vertices;
    const bool line = IsLine(type);
    const bool drawn = type >= 0 && type <= 7;
    // The arrays the draw does not feed are switched off first, so that
    // none reads a stale pointer: colours, unit 0's coordinates, and the
    // normals for lines.
    Enable("GL_COLOR_ARRAY", false);
    Enable(Unit(0, "GL_TEXTURE_COORD_ARRAY"), false);
    Set("GL_CLIENT_ACTIVE_TEXTURE", {0});
    if (drawn) {
        if (!line)
            Unknown("GL_CURRENT_NORMAL");
        for (int unit = 1; unit < m_limits.units; ++unit) {
            const auto t = Get(Unit(unit, "GL_TEXTURE_COORD_ARRAY"));
            if (!t || (*t)[0] != 0)
                Unknown(Unit(unit, "GL_CURRENT_TEXTURE_COORDS"));
        }
    }
    // Its arrays are its own copies, freed on return, and read from the
    // host's memory (no buffer); they are switched off again afterwards, and
    // where they pointed is no business of the host's.
    Set("GL_VERTEX_ARRAY_SIZE", {3});
    Set("GL_VERTEX_ARRAY_TYPE", {GL_FLOAT});
    Set("GL_VERTEX_ARRAY_STRIDE", {0});
    Set("GL_VERTEX_ARRAY_BUFFER_BINDING", {0});
    Unknown("GL_VERTEX_ARRAY_POINTER");
    Enable("GL_VERTEX_ARRAY", false);
    Enable("GL_NORMAL_ARRAY", false);
    if (!line) {
        Set("GL_NORMAL_ARRAY_TYPE", {GL_FLOAT});
        Set("GL_NORMAL_ARRAY_STRIDE", {0});
        Set("GL_NORMAL_ARRAY_BUFFER_BINDING", {0});
        Unknown("GL_NORMAL_ARRAY_POINTER");
    }
}

} // namespace velk_test
