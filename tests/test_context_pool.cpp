// The platform layer's context pool (SetContextPool): a context deleted and
// handed back by the next wglCreateContext must hold what a new context
// holds. The proof reads the state back through OpenGL's queries, as broadly
// as they reach, in a context just made, in one put through every change a
// fixed-function program can make, and in that one recycled: the first and
// the last must agree item by item, and the middle must differ from the first
// in every item (else the change proved nothing there).
#define GL_GLEXT_PROTOTYPES 1
#include "platform/GL.h"
#include "support/RendererFixture.h"

#include <gtest/gtest.h>


#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace CorvaleNS;

namespace {

// Every value read, under a name that says where it came from.
using TState = std::map<std::string, std::vector<double>>;

// Item names carry the enum's number, in lower case and without padding: Hex(GL_VIEWPORT) is
// "0xba2". The tests look items up by building the same string again, so a change of format here
// has to fit the names built in Unchangeable and in the tests.
std::string Hex(GLenum value)
{
    std::ostringstream out;
    out << "0x" << std::hex << value;
    return out.str();
}

// Writes into a map the caller owns, which must outlive the reader. Put assigns, so a second value
// under the same name replaces the first without notice: an enum read in two places needs two
// prefixes, as GL_STENCIL_FUNC has for the front face and the two-sided back face.
class CReader {
public:
    explicit CReader(TState& state) : m_state(state) {}

    void Put(const std::string& name, std::vector<double> values) { m_state[name] = std::move(values); }

    // Reads as doubles, because glGetDoublev converts booleans, enums, integers and floats alike
    // and one map type can then hold them all. A query that GL rejects writes nothing, so -12345
    // stays in the item and marks it in a printed difference.
    void Get(const std::string& prefix, GLenum name, int count)
    {
        // Room for at least 16 values whatever the count asked for, so a table entry with too
        // small a count cannot let a matrix query write past the end; the surplus is cut off
        // below.
        std::vector<double> values(static_cast<std::size_t>(count > 16 ? count : 16), -12345.0);
        glGetDoublev(name, values.data());
        values.resize(static_cast<std::size_t>(count));
        Put(prefix + "get " + Hex(name), values);
    }

    void Enabled(const std::string& prefix, GLenum cap) { Put(prefix + "enabled " + Hex(cap), {double(glIsEnabled(cap))}); }

private:
    TState& m_state;
};

// The count must be the number of values GL returns for the name. A smaller one drops values from
// the comparison. The tables for texture environment, texture parameters, lights and materials are
// read into four floats, so their counts must not exceed 4.
struct TQuery {
    GLenum name;
    int count;
};

// The plain queries: current values, arrays, transformation, colouring,
// lighting, rasterization, pixel operations, the framebuffer's controls,
// pixel store and transfer, evaluator grids, hints, lists and stacks.
const TQuery kQueries[] = {
    {GL_CURRENT_COLOR, 4}, {GL_CURRENT_SECONDARY_COLOR, 4}, {GL_CURRENT_INDEX, 1}, {GL_CURRENT_NORMAL, 3},
    {GL_CURRENT_FOG_COORD, 1}, {GL_CURRENT_RASTER_POSITION, 4}, {GL_CURRENT_RASTER_DISTANCE, 1},
    {GL_CURRENT_RASTER_COLOR, 4}, {GL_CURRENT_RASTER_SECONDARY_COLOR, 4}, {GL_CURRENT_RASTER_INDEX, 1},
    {GL_CURRENT_RASTER_POSITION_VALID, 1}, {GL_EDGE_FLAG, 1},
    {GL_VERTEX_ARRAY_SIZE, 1}, {GL_VERTEX_ARRAY_TYPE, 1}, {GL_VERTEX_ARRAY_STRIDE, 1},
    {GL_NORMAL_ARRAY_TYPE, 1}, {GL_NORMAL_ARRAY_STRIDE, 1},
    {GL_COLOR_ARRAY_SIZE, 1}, {GL_COLOR_ARRAY_TYPE, 1}, {GL_COLOR_ARRAY_STRIDE, 1},
    {GL_SECONDARY_COLOR_ARRAY_SIZE, 1}, {GL_SECONDARY_COLOR_ARRAY_TYPE, 1}, {GL_SECONDARY_COLOR_ARRAY_STRIDE, 1},
    {GL_INDEX_ARRAY_TYPE, 1}, {GL_INDEX_ARRAY_STRIDE, 1}, {GL_FOG_COORD_ARRAY_TYPE, 1},
    {GL_FOG_COORD_ARRAY_STRIDE, 1}, {GL_EDGE_FLAG_ARRAY_STRIDE, 1},
    {GL_VERTEX_ARRAY_BUFFER_BINDING, 1}, {GL_NORMAL_ARRAY_BUFFER_BINDING, 1}, {GL_COLOR_ARRAY_BUFFER_BINDING, 1},
    {GL_INDEX_ARRAY_BUFFER_BINDING, 1}, {GL_EDGE_FLAG_ARRAY_BUFFER_BINDING, 1},
    {GL_SECONDARY_COLOR_ARRAY_BUFFER_BINDING, 1}, {GL_FOG_COORD_ARRAY_BUFFER_BINDING, 1},
    {GL_ARRAY_BUFFER_BINDING, 1}, {GL_ELEMENT_ARRAY_BUFFER_BINDING, 1}, {GL_PIXEL_PACK_BUFFER_BINDING, 1},
    {GL_PIXEL_UNPACK_BUFFER_BINDING, 1}, {GL_CLIENT_ACTIVE_TEXTURE, 1}, {GL_ACTIVE_TEXTURE, 1},
    {GL_MATRIX_MODE, 1}, {GL_MODELVIEW_STACK_DEPTH, 1}, {GL_PROJECTION_STACK_DEPTH, 1},
    {GL_MODELVIEW_MATRIX, 16}, {GL_PROJECTION_MATRIX, 16}, {GL_VIEWPORT, 4}, {GL_DEPTH_RANGE, 2},
    {GL_FOG_COLOR, 4}, {GL_FOG_INDEX, 1}, {GL_FOG_DENSITY, 1}, {GL_FOG_START, 1}, {GL_FOG_END, 1},
    {GL_FOG_MODE, 1}, {GL_FOG_COORD_SRC, 1}, {GL_SHADE_MODEL, 1},
    {GL_LIGHT_MODEL_AMBIENT, 4}, {GL_LIGHT_MODEL_LOCAL_VIEWER, 1}, {GL_LIGHT_MODEL_TWO_SIDE, 1},
    {GL_LIGHT_MODEL_COLOR_CONTROL, 1}, {GL_COLOR_MATERIAL_FACE, 1}, {GL_COLOR_MATERIAL_PARAMETER, 1},
    {GL_POINT_SIZE, 1}, {GL_POINT_SIZE_MIN, 1}, {GL_POINT_SIZE_MAX, 1}, {GL_POINT_FADE_THRESHOLD_SIZE, 1},
    {GL_POINT_DISTANCE_ATTENUATION, 3}, {GL_POINT_SPRITE_COORD_ORIGIN, 1}, {GL_LINE_WIDTH, 1},
    {GL_LINE_STIPPLE_PATTERN, 1}, {GL_LINE_STIPPLE_REPEAT, 1}, {GL_CULL_FACE_MODE, 1}, {GL_FRONT_FACE, 1},
    {GL_POLYGON_MODE, 2}, {GL_POLYGON_OFFSET_FACTOR, 1}, {GL_POLYGON_OFFSET_UNITS, 1},
    {GL_SAMPLE_COVERAGE_VALUE, 1}, {GL_SAMPLE_COVERAGE_INVERT, 1},
    {GL_SCISSOR_BOX, 4}, {GL_ALPHA_TEST_FUNC, 1}, {GL_ALPHA_TEST_REF, 1},
    {GL_STENCIL_FUNC, 1}, {GL_STENCIL_VALUE_MASK, 1}, {GL_STENCIL_REF, 1}, {GL_STENCIL_FAIL, 1},
    {GL_STENCIL_PASS_DEPTH_FAIL, 1}, {GL_STENCIL_PASS_DEPTH_PASS, 1}, {GL_STENCIL_BACK_FUNC, 1},
    {GL_STENCIL_BACK_VALUE_MASK, 1}, {GL_STENCIL_BACK_REF, 1}, {GL_STENCIL_BACK_FAIL, 1},
    {GL_STENCIL_BACK_PASS_DEPTH_FAIL, 1}, {GL_STENCIL_BACK_PASS_DEPTH_PASS, 1},
    {GL_DEPTH_FUNC, 1},
    {GL_BLEND_SRC_RGB, 1}, {GL_BLEND_DST_RGB, 1}, {GL_BLEND_SRC_ALPHA, 1}, {GL_BLEND_DST_ALPHA, 1},
    {GL_BLEND_EQUATION_RGB, 1}, {GL_BLEND_EQUATION_ALPHA, 1}, {GL_BLEND_COLOR, 4}, {GL_LOGIC_OP_MODE, 1},
    {GL_DRAW_BUFFER, 1}, {GL_READ_BUFFER, 1}, {GL_INDEX_WRITEMASK, 1}, {GL_COLOR_WRITEMASK, 4},
    {GL_DEPTH_WRITEMASK, 1}, {GL_STENCIL_WRITEMASK, 1}, {GL_STENCIL_BACK_WRITEMASK, 1},
    {GL_COLOR_CLEAR_VALUE, 4}, {GL_INDEX_CLEAR_VALUE, 1}, {GL_DEPTH_CLEAR_VALUE, 1},
    {GL_STENCIL_CLEAR_VALUE, 1}, {GL_ACCUM_CLEAR_VALUE, 4},
    {GL_PACK_SWAP_BYTES, 1}, {GL_PACK_LSB_FIRST, 1}, {GL_PACK_ROW_LENGTH, 1}, {GL_PACK_IMAGE_HEIGHT, 1},
    {GL_PACK_SKIP_ROWS, 1}, {GL_PACK_SKIP_PIXELS, 1}, {GL_PACK_SKIP_IMAGES, 1}, {GL_PACK_ALIGNMENT, 1},
    {GL_UNPACK_SWAP_BYTES, 1}, {GL_UNPACK_LSB_FIRST, 1}, {GL_UNPACK_ROW_LENGTH, 1},
    {GL_UNPACK_IMAGE_HEIGHT, 1}, {GL_UNPACK_SKIP_ROWS, 1}, {GL_UNPACK_SKIP_PIXELS, 1},
    {GL_UNPACK_SKIP_IMAGES, 1}, {GL_UNPACK_ALIGNMENT, 1},
    {GL_MAP_COLOR, 1}, {GL_MAP_STENCIL, 1}, {GL_INDEX_SHIFT, 1}, {GL_INDEX_OFFSET, 1},
    {GL_RED_SCALE, 1}, {GL_GREEN_SCALE, 1}, {GL_BLUE_SCALE, 1}, {GL_ALPHA_SCALE, 1}, {GL_DEPTH_SCALE, 1},
    {GL_RED_BIAS, 1}, {GL_GREEN_BIAS, 1}, {GL_BLUE_BIAS, 1}, {GL_ALPHA_BIAS, 1}, {GL_DEPTH_BIAS, 1},
    {GL_ZOOM_X, 1}, {GL_ZOOM_Y, 1},
    {GL_MAP1_GRID_DOMAIN, 2}, {GL_MAP2_GRID_DOMAIN, 4}, {GL_MAP1_GRID_SEGMENTS, 1}, {GL_MAP2_GRID_SEGMENTS, 2},
    {GL_PERSPECTIVE_CORRECTION_HINT, 1}, {GL_POINT_SMOOTH_HINT, 1}, {GL_LINE_SMOOTH_HINT, 1},
    {GL_POLYGON_SMOOTH_HINT, 1}, {GL_FOG_HINT, 1}, {GL_GENERATE_MIPMAP_HINT, 1},
    {GL_TEXTURE_COMPRESSION_HINT, 1}, {GL_FRAGMENT_SHADER_DERIVATIVE_HINT, 1},
    {GL_LIST_BASE, 1}, {GL_LIST_INDEX, 1}, {GL_LIST_MODE, 1}, {GL_ATTRIB_STACK_DEPTH, 1},
    {GL_CLIENT_ATTRIB_STACK_DEPTH, 1}, {GL_NAME_STACK_DEPTH, 1}, {GL_RENDER_MODE, 1},
    {GL_SELECTION_BUFFER_SIZE, 1}, {GL_FEEDBACK_BUFFER_SIZE, 1}, {GL_FEEDBACK_BUFFER_TYPE, 1},
};

// glEnable's switches outside the units, the client arrays outside the
// units among them.
const GLenum kEnables[] = {
    GL_ALPHA_TEST, GL_AUTO_NORMAL, GL_BLEND, GL_COLOR_LOGIC_OP, GL_COLOR_MATERIAL, GL_COLOR_SUM,
    GL_CULL_FACE, GL_DEPTH_TEST, GL_DITHER, GL_FOG, GL_INDEX_LOGIC_OP, GL_LIGHTING, GL_LINE_SMOOTH,
    GL_LINE_STIPPLE, GL_MAP1_COLOR_4, GL_MAP1_INDEX, GL_MAP1_NORMAL, GL_MAP1_TEXTURE_COORD_1,
    GL_MAP1_TEXTURE_COORD_2, GL_MAP1_TEXTURE_COORD_3, GL_MAP1_TEXTURE_COORD_4, GL_MAP1_VERTEX_3,
    GL_MAP1_VERTEX_4, GL_MAP2_COLOR_4, GL_MAP2_INDEX, GL_MAP2_NORMAL, GL_MAP2_TEXTURE_COORD_1,
    GL_MAP2_TEXTURE_COORD_2, GL_MAP2_TEXTURE_COORD_3, GL_MAP2_TEXTURE_COORD_4, GL_MAP2_VERTEX_3,
    GL_MAP2_VERTEX_4, GL_MULTISAMPLE, GL_NORMALIZE, GL_POINT_SMOOTH, GL_POINT_SPRITE,
    GL_POLYGON_OFFSET_FILL, GL_POLYGON_OFFSET_LINE, GL_POLYGON_OFFSET_POINT, GL_POLYGON_SMOOTH,
    GL_POLYGON_STIPPLE, GL_RESCALE_NORMAL, GL_SAMPLE_ALPHA_TO_COVERAGE, GL_SAMPLE_ALPHA_TO_ONE,
    GL_SAMPLE_COVERAGE, GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_VERTEX_PROGRAM_POINT_SIZE,
    GL_VERTEX_PROGRAM_TWO_SIDE, GL_STENCIL_TEST_TWO_SIDE_EXT,
};

// Read with glIsEnabled but switched with glEnableClientState, hence apart from kEnables.
// GL_TEXTURE_COORD_ARRAY is not here because each client unit has its own; Snapshot reads it in
// the loop over the units.
const GLenum kClientArrays[] = {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_INDEX_ARRAY,
                                GL_EDGE_FLAG_ARRAY, GL_FOG_COORD_ARRAY, GL_SECONDARY_COLOR_ARRAY};

// ChangeEverything computes texture indices from the position in this list and its length of five,
// so a sixth target would also need new sizes and a new modulus there.
const GLenum kTargets[] = {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP,
                           GL_TEXTURE_RECTANGLE_ARB};
// Same order as kTargets. Snapshot saves a binding through kBindings[t] and puts it back on
// kTargets[t]; with the orders apart it would bind a texture to a target it does not belong to.
const GLenum kBindings[] = {GL_TEXTURE_BINDING_1D, GL_TEXTURE_BINDING_2D, GL_TEXTURE_BINDING_3D,
                            GL_TEXTURE_BINDING_CUBE_MAP, GL_TEXTURE_BINDING_RECTANGLE_ARB};

// GL_ALPHA_SCALE is also in kQueries, where it means the scale of pixel transfer. The item names
// keep the two apart: "get 0xd1c" there, "unit 0 env 0xd1c" here.
const TQuery kTexEnv[] = {
    {GL_TEXTURE_ENV_MODE, 1}, {GL_TEXTURE_ENV_COLOR, 4}, {GL_COMBINE_RGB, 1}, {GL_COMBINE_ALPHA, 1},
    {GL_SOURCE0_RGB, 1}, {GL_SOURCE1_RGB, 1}, {GL_SOURCE2_RGB, 1}, {GL_SOURCE0_ALPHA, 1},
    {GL_SOURCE1_ALPHA, 1}, {GL_SOURCE2_ALPHA, 1}, {GL_OPERAND0_RGB, 1}, {GL_OPERAND1_RGB, 1},
    {GL_OPERAND2_RGB, 1}, {GL_OPERAND0_ALPHA, 1}, {GL_OPERAND1_ALPHA, 1}, {GL_OPERAND2_ALPHA, 1},
    {GL_RGB_SCALE, 1}, {GL_ALPHA_SCALE, 1},
};

// Parameters of a texture object, not of a unit, so they are read once for each target's default
// object.
const TQuery kTexParameters[] = {
    {GL_TEXTURE_MIN_FILTER, 1}, {GL_TEXTURE_MAG_FILTER, 1}, {GL_TEXTURE_WRAP_S, 1}, {GL_TEXTURE_WRAP_T, 1},
    {GL_TEXTURE_WRAP_R, 1}, {GL_TEXTURE_BORDER_COLOR, 4}, {GL_TEXTURE_PRIORITY, 1}, {GL_TEXTURE_MIN_LOD, 1},
    {GL_TEXTURE_MAX_LOD, 1}, {GL_TEXTURE_BASE_LEVEL, 1}, {GL_TEXTURE_MAX_LEVEL, 1}, {GL_TEXTURE_LOD_BIAS, 1},
    {GL_DEPTH_TEXTURE_MODE, 1}, {GL_TEXTURE_COMPARE_MODE, 1}, {GL_TEXTURE_COMPARE_FUNC, 1},
    {GL_GENERATE_MIPMAP, 1}, {GL_TEXTURE_MAX_ANISOTROPY_EXT, 1},
};

// Read for levels 0 to 2 of the default textures. A level without an image answers with width 0,
// so an image left behind shows up here.
const GLenum kLevelParameters[] = {GL_TEXTURE_WIDTH, GL_TEXTURE_HEIGHT, GL_TEXTURE_DEPTH,
                                   GL_TEXTURE_INTERNAL_FORMAT, GL_TEXTURE_RED_SIZE, GL_TEXTURE_ALPHA_SIZE,
                                   GL_TEXTURE_COMPRESSED};

// Serves both directions: Snapshot reads these items, and ChangeEverything writes each of them
// from one array of four floats. A name added here is therefore changed as well as compared,
// provided those four values are legal for it.
const TQuery kLight[] = {
    {GL_AMBIENT, 4}, {GL_DIFFUSE, 4}, {GL_SPECULAR, 4}, {GL_POSITION, 4}, {GL_SPOT_DIRECTION, 3},
    {GL_SPOT_EXPONENT, 1}, {GL_SPOT_CUTOFF, 1}, {GL_CONSTANT_ATTENUATION, 1}, {GL_LINEAR_ATTENUATION, 1},
    {GL_QUADRATIC_ATTENUATION, 1},
};

// Read and written for the front and the back face separately, since GL keeps a material for each.
// As with the lights, an entry added here is both compared and changed.
const TQuery kMaterial[] = {
    {GL_AMBIENT, 4}, {GL_DIFFUSE, 4}, {GL_SPECULAR, 4}, {GL_EMISSION, 4}, {GL_SHININESS, 1},
    {GL_COLOR_INDEXES, 3},
};

// ChangeEverything tells the one-dimensional from the two-dimensional maps by the enum's value,
// not by the position in this list, so the order is free.
const GLenum kMaps[] = {
    GL_MAP1_VERTEX_3, GL_MAP1_VERTEX_4, GL_MAP1_INDEX, GL_MAP1_COLOR_4, GL_MAP1_NORMAL,
    GL_MAP1_TEXTURE_COORD_1, GL_MAP1_TEXTURE_COORD_2, GL_MAP1_TEXTURE_COORD_3, GL_MAP1_TEXTURE_COORD_4,
    GL_MAP2_VERTEX_3, GL_MAP2_VERTEX_4, GL_MAP2_INDEX, GL_MAP2_COLOR_4, GL_MAP2_NORMAL,
    GL_MAP2_TEXTURE_COORD_1, GL_MAP2_TEXTURE_COORD_2, GL_MAP2_TEXTURE_COORD_3, GL_MAP2_TEXTURE_COORD_4,
};

// Paired by index with kPixelMapSizes below: the size read from one list decides how large a
// buffer glGetPixelMapfv gets for the map in the other. A wrong pair could let GL write past the
// buffer.
const GLenum kPixelMaps[] = {GL_PIXEL_MAP_I_TO_I, GL_PIXEL_MAP_S_TO_S, GL_PIXEL_MAP_I_TO_R, GL_PIXEL_MAP_I_TO_G,
                             GL_PIXEL_MAP_I_TO_B, GL_PIXEL_MAP_I_TO_A, GL_PIXEL_MAP_R_TO_R, GL_PIXEL_MAP_G_TO_G,
                             GL_PIXEL_MAP_B_TO_B, GL_PIXEL_MAP_A_TO_A};
const GLenum kPixelMapSizes[] = {GL_PIXEL_MAP_I_TO_I_SIZE, GL_PIXEL_MAP_S_TO_S_SIZE, GL_PIXEL_MAP_I_TO_R_SIZE,
                                 GL_PIXEL_MAP_I_TO_G_SIZE, GL_PIXEL_MAP_I_TO_B_SIZE, GL_PIXEL_MAP_I_TO_A_SIZE,
                                 GL_PIXEL_MAP_R_TO_R_SIZE, GL_PIXEL_MAP_G_TO_G_SIZE, GL_PIXEL_MAP_B_TO_B_SIZE,
                                 GL_PIXEL_MAP_A_TO_A_SIZE};

// Addresses, which glGetDoublev does not answer for; Snapshot asks glGetPointerv. The pointer of
// the texture coordinate array depends on the client unit and is read with the units.
const GLenum kPointers[] = {GL_VERTEX_ARRAY_POINTER, GL_NORMAL_ARRAY_POINTER, GL_COLOR_ARRAY_POINTER,
                            GL_SECONDARY_COLOR_ARRAY_POINTER, GL_INDEX_ARRAY_POINTER, GL_FOG_COORD_ARRAY_POINTER,
                            GL_EDGE_FLAG_ARRAY_POINTER, GL_SELECTION_BUFFER_POINTER, GL_FEEDBACK_BUFFER_POINTER};

// The names a changed context has used; all free in a context just made.
constexpr GLuint kNamesChecked = 64;

// Starts from 0, so a limit that GL does not answer for makes the loops that count up to it run
// zero times instead of using an undefined number.
GLint Integer(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// wglGetProcAddress answers for the context current on the thread, so the function is looked up at
// each use and not kept. Snapshot and ChangeEverything call the result at once: the driver has to
// offer GL_EXT_stencil_two_side.
PFNGLACTIVESTENCILFACEEXTPROC ActiveStencilFace()
{
    return reinterpret_cast<PFNGLACTIVESTENCILFACEEXTPROC>(wglGetProcAddress("glActiveStencilFaceEXT"));
}

// The stencil state of two-sided stencilling's back face, read with that
// face active.
const GLenum kStencilFace[] = {GL_STENCIL_FUNC, GL_STENCIL_VALUE_MASK, GL_STENCIL_REF, GL_STENCIL_FAIL,
                               GL_STENCIL_PASS_DEPTH_FAIL, GL_STENCIL_PASS_DEPTH_PASS, GL_STENCIL_WRITEMASK};

// Lets a pointer be stored and compared like any other item; null becomes 0. A double holds
// integers exactly up to 2 to the power of 53, which is enough for the addresses and small buffer
// offsets compared here.
double PointerValue(const void* p)
{
    return static_cast<double>(reinterpret_cast<std::uintptr_t>(p));
}

// Everything the current context holds that the queries reach. Only the
// active unit, the client active unit and the matrix mode are changed while
// reading, and put back.
TState Snapshot()
{
    TState state;
    CReader read(state);
    // First, before any query can add one: the errors queued.
    std::vector<double> errors;
    // glGetError removes what it returns, so reading the state also empties the queue: a caller
    // that wants errors pending afterwards has to cause them again. The limit of 16 ends the loop
    // even where GL keeps answering with an error.
    for (GLenum e = glGetError(); e != GL_NO_ERROR && errors.size() < 16; e = glGetError())
        errors.push_back(e);
    read.Put("errors", errors);

    // Saved before the loops below select other units. They are read as items through kQueries
    // too, which also has to happen before the first glActiveTexture.
    const GLint active = Integer(GL_ACTIVE_TEXTURE), clientActive = Integer(GL_CLIENT_ACTIVE_TEXTURE);
    const GLint matrixMode = Integer(GL_MATRIX_MODE);
    // The stencil queries answer for the active face of two-sided
    // stencilling: the front one for the table, then the back one.
    const GLint stencilFace = Integer(GL_ACTIVE_STENCIL_FACE_EXT);
    // Recorded before the face is switched, otherwise the item would show the face chosen for
    // reading and not the one the context was left with.
    read.Put("active stencil face", {double(stencilFace)});
    const auto activeStencilFace = ActiveStencilFace();
    activeStencilFace(GL_FRONT);
    for (const TQuery& q : kQueries)
        read.Get("", q.name, q.count);
    activeStencilFace(GL_BACK);
    // Three sets of stencil state exist: the front one and the GL_STENCIL_BACK ones, both in
    // kQueries, and this one of the two-sided extension, which answers to the plain names while
    // GL_BACK is the active face.
    for (GLenum name : kStencilFace)
        read.Get("two-sided back face ", name, 1);
    activeStencilFace(static_cast<GLenum>(stencilFace));
    for (GLenum cap : kEnables)
        read.Enabled("", cap);
    for (GLenum array : kClientArrays)
        read.Enabled("", array);
    for (GLenum pointer : kPointers) {
        void* p = nullptr;
        glGetPointerv(pointer, &p);
        read.Put("pointer " + Hex(pointer), {PointerValue(p)});
    }

    // Three limits, because the parts of a unit reach differently far: bindings exist on all image
    // units, enables and environment below GL_MAX_TEXTURE_UNITS, matrices, coordinates and
    // generation below GL_MAX_TEXTURE_COORDS. A query beyond its limit would queue an error and
    // leave the -12345 in place.
    const GLint units = Integer(GL_MAX_TEXTURE_UNITS), coords = Integer(GL_MAX_TEXTURE_COORDS);
    const GLint images = Integer(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS);
    for (GLint unit = 0; unit < images; ++unit) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        const std::string prefix = "unit " + std::to_string(unit) + " ";
        for (GLenum binding : kBindings)
            read.Get(prefix, binding, 1);
        if (unit < units) {
            for (GLenum target : kTargets)
                read.Enabled(prefix, target);
            for (const TQuery& q : kTexEnv) {
                // Four floats hold the longest answer, the environment colour; the copy below
                // keeps the first q.count of them, so a mode is stored as one number.
                std::vector<GLfloat> v(4, -12345.0f);
                glGetTexEnvfv(GL_TEXTURE_ENV, q.name, v.data());
                read.Put(prefix + "env " + Hex(q.name), std::vector<double>(v.begin(), v.begin() + q.count));
            }
            // The unit's bias, under a target of its own and therefore not in kTexEnv. The texture
            // object has another bias of the same enum, which kTexParameters covers.
            GLfloat bias = -12345.0f;
            glGetTexEnvfv(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, &bias);
            read.Put(prefix + "lod bias", {bias});
        }
        if (unit < coords) {
            read.Get(prefix, GL_TEXTURE_STACK_DEPTH, 1);
            read.Get(prefix, GL_TEXTURE_MATRIX, 16);
            read.Get(prefix, GL_CURRENT_TEXTURE_COORDS, 4);
            read.Get(prefix, GL_CURRENT_RASTER_TEXTURE_COORDS, 4);
            GLint replace = -1;
            glGetTexEnviv(GL_POINT_SPRITE, GL_COORD_REPLACE, &replace);
            read.Put(prefix + "coord replace", {double(replace)});
            const GLenum gens[] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q};
            const GLenum coordNames[] = {GL_S, GL_T, GL_R, GL_Q};
            for (int c = 0; c < 4; ++c) {
                read.Enabled(prefix, gens[c]);
                GLdouble mode = 0, object[4] = {}, eye[4] = {};
                glGetTexGendv(coordNames[c], GL_TEXTURE_GEN_MODE, &mode);
                glGetTexGendv(coordNames[c], GL_OBJECT_PLANE, object);
                glGetTexGendv(coordNames[c], GL_EYE_PLANE, eye);
                // Nine numbers under one name: the mode, the object plane, the eye plane. In a new
                // context the S coordinate has GL_EYE_LINEAR followed by 1 0 0 0 twice.
                read.Put(prefix + "texgen " + Hex(coordNames[c]), {mode, object[0], object[1], object[2], object[3],
                                                                     eye[0], eye[1], eye[2], eye[3]});
            }
            // Array state follows the client's active unit, which glActiveTexture does not move.
            // Without this call each pass would read the same unit's array.
            glClientActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            read.Enabled(prefix, GL_TEXTURE_COORD_ARRAY);
            read.Get(prefix, GL_TEXTURE_COORD_ARRAY_SIZE, 1);
            read.Get(prefix, GL_TEXTURE_COORD_ARRAY_TYPE, 1);
            read.Get(prefix, GL_TEXTURE_COORD_ARRAY_STRIDE, 1);
            read.Get(prefix, GL_TEXTURE_COORD_ARRAY_BUFFER_BINDING, 1);
            void* p = nullptr;
            glGetPointerv(GL_TEXTURE_COORD_ARRAY_POINTER, &p);
            read.Put(prefix + "texcoord pointer", {PointerValue(p)});
        }
    }
    glActiveTexture(GL_TEXTURE0);
    glMatrixMode(GL_TEXTURE);
    // The default texture objects (name 0), their parameters and first
    // levels, the binding of unit 0 put back after.
    for (std::size_t t = 0; t < std::size(kTargets); ++t) {
        // The default object of a target is one object shared by all units, so reading it through
        // unit 0 is enough.
        const GLenum target = kTargets[t];
        const GLint bound = Integer(kBindings[t]);
        glBindTexture(target, 0);
        const std::string prefix = "texture " + Hex(target) + " ";
        for (const TQuery& q : kTexParameters) {
            std::vector<GLfloat> v(4, -12345.0f);
            glGetTexParameterfv(target, q.name, v.data());
            read.Put(prefix + Hex(q.name), std::vector<double>(v.begin(), v.begin() + q.count));
        }
        // Level queries want a single face, and GL_TEXTURE_CUBE_MAP itself is not accepted for
        // them. The last of the six faces stands for the whole cube map.
        const GLenum image = target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_NEGATIVE_Z : target;
        for (GLint level = 0; level < 3; ++level)
            for (GLenum parameter : kLevelParameters) {
                // A query that GL refuses leaves -12345, the same in both snapshots, so it does
                // not count as a difference.
                GLint value = -12345;
                glGetTexLevelParameteriv(image, level, parameter, &value);
                read.Put(prefix + "level " + std::to_string(level) + " " + Hex(parameter), {double(value)});
            }
        glBindTexture(target, static_cast<GLuint>(bound));
    }
    // The three selectors go back to what they were on entry, so ChangeEverything and the tests
    // carry on in the state they left.
    glActiveTexture(static_cast<GLenum>(active));
    glClientActiveTexture(static_cast<GLenum>(clientActive));
    glMatrixMode(static_cast<GLenum>(matrixMode));

    // GL_LIGHT0 to the last light are consecutive values, so the light's number is added to the
    // first. The item for the switch is "enabled 0x4000" for light 0, the parameters are "light 0
    // ...".
    for (GLint light = 0; light < Integer(GL_MAX_LIGHTS); ++light) {
        const GLenum l = GL_LIGHT0 + static_cast<GLenum>(light);
        read.Enabled("", l);
        for (const TQuery& q : kLight) {
            std::vector<GLfloat> v(4, -12345.0f);
            glGetLightfv(l, q.name, v.data());
            read.Put("light " + std::to_string(light) + " " + Hex(q.name),
                     std::vector<double>(v.begin(), v.begin() + q.count));
        }
    }
    for (GLenum face : {GL_FRONT, GL_BACK})
        for (const TQuery& q : kMaterial) {
            std::vector<GLfloat> v(4, -12345.0f);
            glGetMaterialfv(face, q.name, v.data());
            read.Put("material " + Hex(face) + " " + Hex(q.name), std::vector<double>(v.begin(), v.begin() + q.count));
        }
    for (GLint plane = 0; plane < Integer(GL_MAX_CLIP_PLANES); ++plane) {
        const GLenum p = GL_CLIP_PLANE0 + static_cast<GLenum>(plane);
        read.Enabled("", p);
        // Starts at -1 because a new context's planes are all zeros: an answer that was not
        // written cannot be mistaken for the initial one.
        GLdouble equation[4] = {-1, -1, -1, -1};
        glGetClipPlane(p, equation);
        read.Put("clip plane " + std::to_string(plane), {equation[0], equation[1], equation[2], equation[3]});
    }
    for (GLint attribute = 0; attribute < Integer(GL_MAX_VERTEX_ATTRIBS); ++attribute) {
        const auto index = static_cast<GLuint>(attribute);
        const std::string prefix = "attribute " + std::to_string(attribute) + " ";
        for (GLenum name : {GL_VERTEX_ATTRIB_ARRAY_ENABLED, GL_VERTEX_ATTRIB_ARRAY_SIZE,
                            GL_VERTEX_ATTRIB_ARRAY_STRIDE, GL_VERTEX_ATTRIB_ARRAY_TYPE,
                            GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING}) {
            GLint value = -12345;
            glGetVertexAttribiv(index, name, &value);
            read.Put(prefix + Hex(name), {double(value)});
        }
        // Attribute 0 is the vertex position in this kind of context. It has no current value, and
        // asking for one is an error.
        if (attribute > 0) {
            GLdouble current[4] = {-1, -1, -1, -1};
            glGetVertexAttribdv(index, GL_CURRENT_VERTEX_ATTRIB, current);
            read.Put(prefix + "current", {current[0], current[1], current[2], current[3]});
        }
        void* p = nullptr;
        glGetVertexAttribPointerv(index, GL_VERTEX_ATTRIB_ARRAY_POINTER, &p);
        read.Put(prefix + "pointer", {PointerValue(p)});
    }
    // 32 rows of 32 bits make 128 bytes. A new context has all bits set, so the zeros put in here
    // are not its initial value.
    GLubyte stipple[128] = {};
    glGetPolygonStipple(stipple);
    read.Put("polygon stipple", std::vector<double>(std::begin(stipple), std::end(stipple)));
    for (std::size_t i = 0; i < std::size(kPixelMaps); ++i) {
        // The size comes first in the item, since maps of different length must differ even if
        // their values agree. A new context has one zero in each map, stored as 1 0. At least one
        // float is allocated, so data() points to real storage.
        const GLint size = Integer(kPixelMapSizes[i]);
        std::vector<GLfloat> values(static_cast<std::size_t>(size > 0 ? size : 1), -12345.0f);
        glGetPixelMapfv(kPixelMaps[i], values.data());
        std::vector<double> entry{double(size)};
        entry.insert(entry.end(), values.begin(), values.end());
        read.Put("pixel map " + Hex(kPixelMaps[i]), entry);
    }
    for (GLenum map : kMaps) {
        // A one-dimensional map writes one order and two domain values; the rest keeps these
        // zeros, so both kinds of map give an item of the same layout.
        GLint order[2] = {0, 0};
        GLdouble domain[4] = {};
        glGetMapiv(map, GL_ORDER, order);
        glGetMapdv(map, GL_DOMAIN, domain);
        // Four doubles for each control point, the most any of these maps has. Orders 2 and 2 give
        // 16, a one-dimensional map of order 2 gives 8 because its second order is still 0 and
        // counts as 1. Maps with fewer components leave zeros at the end.
        std::vector<double> coefficients(static_cast<std::size_t>(4 * order[0] * (order[1] > 0 ? order[1] : 1)), 0.0);
        glGetMapdv(map, GL_COEFF, coefficients.data());
        std::vector<double> entry{double(order[0]), double(order[1]), domain[0], domain[1], domain[2], domain[3]};
        entry.insert(entry.end(), coefficients.begin(), coefficients.end());
        read.Put("map " + Hex(map), entry);
    }
    // 0 when no query is running, so -1 tells an answer from none.
    GLint query = -1;
    glGetQueryiv(GL_SAMPLES_PASSED, GL_CURRENT_QUERY, &query);
    read.Put("current query", {double(query)});
    // The names used by the change below, all free again.
    std::vector<double> used;
    // The kind is packed into the number: 1000003 is texture 3, 2000005 is buffer 5. glIsTexture,
    // glIsBuffer and glIsQuery are false for a name generated but not used yet. Two runs of
    // ChangeEverything ask for 50 texture names, which fits into 64 when names are handed out from
    // 1.
    for (GLuint name = 1; name <= kNamesChecked; ++name) {
        if (glIsTexture(name))
            used.push_back(1000000 + name);
        if (glIsBuffer(name))
            used.push_back(2000000 + name);
        if (glIsList(name))
            used.push_back(3000000 + name);
        if (glIsQuery(name))
            used.push_back(4000000 + name);
    }
    read.Put("names in use", used);
    // Last, the errors the reading itself made (none in either context).
    std::vector<double> readErrors;
    for (GLenum e = glGetError(); e != GL_NO_ERROR && readErrors.size() < 16; e = glGetError())
        readErrors.push_back(e);
    read.Put("errors of the reading", readErrors);
    return state;
}

// At most 20 numbers go on a line: the polygon stipple prints its first 20 and then " ... (128)".
// A difference further back is still found, since the comparison uses the whole item, but it is
// not visible in the text.
std::string Values(const std::vector<double>& values)
{
    std::ostringstream out;
    for (std::size_t i = 0; i < values.size() && i < 20; ++i)
        out << (i ? " " : "") << values[i];
    if (values.size() > 20)
        out << " ... (" << values.size() << ")";
    return out.str();
}

// The items where two states differ, one line each.
std::vector<std::string> Differences(const TState& a, const TState& b)
{
    // Walks the first state, so an item found in the second alone is not reported. Both sides come
    // from Snapshot, which builds the same names whenever the limits are the same. Values are
    // compared exactly, without a tolerance, and the first state's are printed on the left.
    std::vector<std::string> lines;
    for (const auto& [name, values] : a) {
        auto other = b.find(name);
        if (other == b.end())
            lines.push_back(name + ": missing");
        else if (other->second != values)
            lines.push_back(name + ": " + Values(values) + " | " + Values(other->second));
    }
    return lines;
}

// The items whose values are the same in both.
std::set<std::string> Same(const TState& a, const TState& b)
{
    // The opposite question to Differences: what did a change fail to move? An item missing from
    // the second state is not counted as the same.
    std::set<std::string> same;
    for (const auto& [name, values] : a) {
        auto other = b.find(name);
        if (other != b.end() && other->second == values)
            same.insert(name);
    }
    return same;
}

// Sets every item Snapshot reads away from a new context's value, leaves
// objects of every kind behind (bound, mapped, on every unit), stacks pushed,
// a list being compiled, a query running and errors queued. `round` makes
// each change's values differ from those of an earlier round.
void ChangeEverything(int round)
{
    // 0.25, 0.375 and 0.5 for rounds 0 to 2. They are exact in binary and lie strictly between 0
    // and 1, which are the initial values of most items set to k, so storing k there is a real
    // change.
    const float k = 0.25f + 0.125f * static_cast<float>(round);
    // Objects first, bound where they can be.
    GLuint textures[25];
    // Twenty are spread over the units; the last five are kept for unit 0, which gets them after
    // its default objects have been changed.
    glGenTextures(25, textures);
    const GLint images = Integer(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS);
    for (GLint unit = 0; unit < images; ++unit) {
        // Unit 0 takes textures 0 to 4, unit 3 takes 15 to 19, unit 4 starts again at 0. As 20 is
        // a multiple of five, a texture meets the same target again each time; its first binding
        // fixes its target and another one would be an error.
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        for (std::size_t t = 0; t < std::size(kTargets); ++t)
            glBindTexture(kTargets[t], textures[(static_cast<std::size_t>(unit) * 5 + t) % 20]);
    }
    glActiveTexture(GL_TEXTURE0);
    GLuint buffers[8];
    glGenBuffers(8, buffers);
    // Only addresses inside it, from 4 to 36 bytes in, are handed to the pointer calls; nothing
    // here draws from the arrays. Being static, it gives the same addresses in each round.
    static std::uint8_t pointerBase[64];
    const GLenum bufferTargets[] = {GL_ARRAY_BUFFER, GL_ELEMENT_ARRAY_BUFFER, GL_PIXEL_PACK_BUFFER,
                                    GL_PIXEL_UNPACK_BUFFER};
    // The storage is needed: a buffer without any cannot be mapped, and the element array buffer
    // is mapped next. No data is given, since the contents do not matter.
    for (std::size_t i = 0; i < std::size(bufferTargets); ++i) {
        glBindBuffer(bufferTargets[i], buffers[i]);
        glBufferData(bufferTargets[i], 256, nullptr, GL_STREAM_DRAW);
    }
    // Left mapped on purpose, so that the reset meets a buffer in use by the client.
    glMapBuffer(GL_ELEMENT_ARRAY_BUFFER, GL_WRITE_ONLY);
    // The default objects of unit 0 (its bindings above are objects of
    // ours): their parameters, through the binding of name 0. (Their images
    // are another case: a context with one is not kept.)
    for (GLenum target : kTargets)
        glBindTexture(target, 0);
    // Unit 0 is the active one, and name 0 is now bound to all five of its targets, so each call
    // reaches a default object.
    for (GLenum target : kTargets) {
        // Values that all five targets accept and that none starts with: a rectangle begins with
        // GL_LINEAR and GL_CLAMP_TO_EDGE, the others with a mipmap filter and GL_REPEAT.
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
        glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
        glTexParameteri(target, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_BORDER);
        const GLfloat border[4] = {k, k, k, k};
        glTexParameterfv(target, GL_TEXTURE_BORDER_COLOR, border);
        glTexParameterf(target, GL_TEXTURE_PRIORITY, k);
        glTexParameterf(target, GL_TEXTURE_MIN_LOD, -k);
        glTexParameterf(target, GL_TEXTURE_MAX_LOD, 10 + k);
        // A rectangle texture has level 0 and no other, so a base level of 1 would be refused.
        // Unchangeable excuses this item for that target.
        glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, target == GL_TEXTURE_RECTANGLE_ARB ? 0 : 1 + round);
        glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, 7 + round);
        glTexParameterf(target, GL_TEXTURE_LOD_BIAS, k);
        glTexParameteri(target, GL_DEPTH_TEXTURE_MODE, GL_INTENSITY);
        glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
        glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_GEQUAL);
        glTexParameteri(target, GL_GENERATE_MIPMAP, GL_TRUE);
        glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, 2 + k);
    }
    // Unit 0 still has name 0 bound from the loop above, which is its initial state; these
    // bindings move it away again.
    for (std::size_t t = 0; t < std::size(kTargets); ++t)
        glBindTexture(kTargets[t], textures[20 + t]);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffers[3]);
    const GLuint lists = glGenLists(4);
    // GL_COMPILE stores the colour call without executing it, so the current colour is not touched
    // here.
    for (GLuint list = lists; list < lists + 4; ++list) {
        glNewList(list, GL_COMPILE);
        glColor3f(0, 0, 0);
        glEndList();
    }
    GLuint queries[3];
    glGenQueries(3, queries);

    // The units: enables, environment, generation, matrices, coordinates.
    const GLint units = Integer(GL_MAX_TEXTURE_UNITS), coords = Integer(GL_MAX_TEXTURE_COORDS);
    // Runs to the larger limit, and the two conditions inside keep each group of calls within its
    // own.
    for (GLint unit = 0; unit < (units > coords ? units : coords); ++unit) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        // A value for each unit, so that no two hold the same: in round 0 unit 0 gets 0.25 and
        // unit 3 gets 0.28.
        const float u = k + 0.01f * static_cast<float>(unit);
        if (unit < units) {
            for (GLenum target : kTargets)
                glEnable(target);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
            const GLfloat colour[4] = {u, u, u, u};
            glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour);
            // Each argument below avoids its initial value. Source 0 begins as the texture, source
            // 1 as the previous unit and source 2 as the constant, so they are shifted round; the
            // third RGB operand begins as GL_SRC_ALPHA and gets GL_SRC_COLOR.
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_INTERPOLATE);
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_ADD);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PRIMARY_COLOR);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_CONSTANT);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB, GL_TEXTURE);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PRIMARY_COLOR);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_CONSTANT);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_ALPHA, GL_TEXTURE);
            glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_ONE_MINUS_SRC_COLOR);
            glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_ALPHA);
            glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB, GL_SRC_COLOR);
            glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            // The two scales accept 1, 2 and 4 and nothing else; k would be an error.
            glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 2.0f);
            glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, 4.0f);
            glTexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, u);
        }
        if (unit < coords) {
            glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, GL_TRUE);
            const GLenum gens[] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q};
            const GLenum coordNames[] = {GL_S, GL_T, GL_R, GL_Q};
            for (int c = 0; c < 4; ++c) {
                glEnable(gens[c]);
                glTexGeni(coordNames[c], GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
                // GL multiplies an eye plane by the inverse of the modelview matrix at the time of
                // the call. On a new context that is still the identity here, because the
                // modelview is changed further down.
                const GLfloat plane[4] = {u, 2 * u, 3 * u, 4 * u};
                glTexGenfv(coordNames[c], GL_OBJECT_PLANE, plane);
                glTexGenfv(coordNames[c], GL_EYE_PLANE, plane);
            }
            glMatrixMode(GL_TEXTURE);
            // Pushed before scaling, which changes two items at once: the stack is one deeper, and
            // the matrix on top is no longer the identity that was saved.
            glPushMatrix();
            glScalef(u, 2, 3);
            glMultiTexCoord4f(GL_TEXTURE0 + static_cast<GLenum>(unit), u, u, u, u);
            // The client's unit is selected separately from the active one, and the array calls
            // below follow it.
            glClientActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_SHORT, 4, pointerBase + 4);
        }
    }
    glActiveTexture(GL_TEXTURE0);

    // Transformation and the raster position.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glOrtho(-1, 1, -1, 1, -k, 10);
    glMatrixMode(GL_MODELVIEW);
    // Two pushes here against one for the projection, so the two depths differ from each other as
    // well as from 1.
    glPushMatrix();
    glPushMatrix();
    glTranslatef(k, 0.5f, -0.25f);
    glRotatef(30, 0, 0, 1);
    // These come before the raster position, which copies the current colours and texture
    // coordinates when it is set.
    glColor4f(k, 0.5f, 0.75f, 0.5f);
    glSecondaryColor3f(k, 0.5f, 0.25f);
    glNormal3f(k, 1, 0);
    glFogCoordf(k);
    glIndexf(3 + k);
    glEdgeFlag(GL_FALSE);
    // On a new context this point lands inside the view volume, near x 0.24 and y 0.72 in round 0,
    // so position, colour and distance are stored. The next call could not do that, as it fails
    // the clip test.
    glRasterPos4f(0.1f, 0.2f, 0.3f, 1.0f);
    glRasterPos4f(5, 5, 5, 1);  // outside: the position is no longer valid, the rest stays
    // The sizes depend on the round and match neither of the test's windows, whose sizes are the
    // initial viewport and scissor box.
    glViewport(1, 2, 30 + round, 20);
    glDepthRange(k, 0.75);
    glScissor(3, 4, 5 + round, 6);

    // Switches: every one flipped.
    for (GLenum cap : kEnables)
        glIsEnabled(cap) ? glDisable(cap) : glEnable(cap);
    for (GLenum array : kClientArrays)
        glEnableClientState(array);
    for (GLint light = 0; light < Integer(GL_MAX_LIGHTS); ++light) {
        const GLenum l = GL_LIGHT0 + static_cast<GLenum>(light);
        glEnable(l);
        // One array for parameters of any length: colours and position take all four values, the
        // spot direction three, and the exponent and attenuations the first, k.
        const GLfloat v[4] = {k, 0.5f, 0.125f, 0.5f};
        for (const TQuery& q : kLight)
            glLightfv(l, q.name, v);
        glLightf(l, GL_SPOT_CUTOFF, 45);
    }
    // While colour material is on, the material properties it tracks follow the current colour and
    // glMaterial has no effect on them. It is therefore off during the loop.
    glDisable(GL_COLOR_MATERIAL);
    for (const TQuery& q : kMaterial) {
        // Front and back get different values, so a reset of one face cannot pass for a reset of
        // both.
        const GLfloat v[4] = {k, 0.5f, 0.125f, 0.5f};
        glMaterialfv(GL_FRONT, q.name, v);
        const GLfloat w[4] = {0.5f, k, 0.25f, 0.75f};
        glMaterialfv(GL_BACK, q.name, w);
    }
    // Chosen before the switch is turned on, because enabling copies the current colour into the
    // tracked property at once. The initial choice would overwrite the ambient and diffuse values
    // of both faces just set; this one gives up the back face's specular alone.
    glColorMaterial(GL_BACK, GL_SPECULAR);
    glEnable(GL_COLOR_MATERIAL);
    const GLfloat ambient[4] = {k, k, k, k};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    for (GLint plane = 0; plane < Integer(GL_MAX_CLIP_PLANES); ++plane) {
        const GLdouble equation[4] = {k, 1, 2, 3};
        glClipPlane(GL_CLIP_PLANE0 + static_cast<GLenum>(plane), equation);
        glEnable(GL_CLIP_PLANE0 + static_cast<GLenum>(plane));
    }

    // Fog, rasterization, pixel operations, the framebuffer's controls.
    const GLfloat fog[4] = {k, 0.5f, 0.5f, 1};
    glFogfv(GL_FOG_COLOR, fog);
    glFogf(GL_FOG_INDEX, 2);
    glFogf(GL_FOG_DENSITY, k);
    glFogf(GL_FOG_START, k);
    glFogf(GL_FOG_END, 5);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogi(GL_FOG_COORD_SRC, GL_FOG_COORD);
    glShadeModel(GL_FLAT);
    glPointSize(2 + k);
    glPointParameterf(GL_POINT_SIZE_MIN, k);
    glPointParameterf(GL_POINT_SIZE_MAX, 9 + k);
    glPointParameterf(GL_POINT_FADE_THRESHOLD_SIZE, 3 + k);
    const GLfloat attenuation[3] = {k, 1, 2};
    glPointParameterfv(GL_POINT_DISTANCE_ATTENUATION, attenuation);
    glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT);
    glLineWidth(3 + k);
    glLineStipple(3 + round, 0x0f0f);
    glCullFace(GL_FRONT);
    glFrontFace(GL_CW);
    // One query returns both faces' modes, and each begins as GL_FILL; two calls with different
    // modes move both numbers.
    glPolygonMode(GL_FRONT, GL_LINE);
    glPolygonMode(GL_BACK, GL_POINT);
    glPolygonOffset(k, 2);
    glSampleCoverage(k, GL_TRUE);
    GLubyte stipple[128];
    std::memset(stipple, 0x55 + round, sizeof stipple);
    glPolygonStipple(stipple);
    glAlphaFunc(GL_GREATER, k);
    // The separate calls set the front and the back face to different values, each away from the
    // initial ones.
    glStencilFuncSeparate(GL_FRONT, GL_LESS, 3 + round, 0x0f);
    glStencilFuncSeparate(GL_BACK, GL_GREATER, 5, 0xf0);
    glStencilOpSeparate(GL_FRONT, GL_INCR, GL_DECR, GL_INVERT);
    glStencilOpSeparate(GL_BACK, GL_REPLACE, GL_INCR_WRAP, GL_DECR_WRAP);
    glStencilMaskSeparate(GL_FRONT, 0x3c);
    glStencilMaskSeparate(GL_BACK, 0xc3);
    // With GL_BACK active, the three plain stencil calls below write the two-sided extension's
    // back face. With the front face active they would overwrite the values set just above. The
    // face stays at GL_BACK, which changes the item "active stencil face" too.
    const auto activeStencilFace = ActiveStencilFace();
    activeStencilFace(GL_BACK);
    glStencilFunc(GL_NOTEQUAL, 9, 0x77);
    glStencilOp(GL_ZERO, GL_INVERT, GL_INCR);
    glStencilMask(0x11);
    glDepthFunc(GL_GEQUAL);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_COLOR, GL_ONE);
    glBlendEquationSeparate(GL_FUNC_SUBTRACT, GL_MAX);
    glBlendColor(k, 0.5f, 0.25f, 1);
    glLogicOp(GL_XOR);
    // A context with two buffers draws to and reads from the back one at first.
    glDrawBuffer(GL_FRONT_LEFT);
    glReadBuffer(GL_FRONT_LEFT);
    glIndexMask(0x0f);
    glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_TRUE);
    glDepthMask(GL_FALSE);
    glClearColor(k, 0.5f, 0.25f, 1);
    glClearIndex(2);
    glClearDepth(k);
    glClearStencil(7 + round);
    glClearAccum(k, k, k, k);

    // Pixel store and transfer, maps, evaluators, hints.
    for (GLenum name : {GL_PACK_SWAP_BYTES, GL_PACK_LSB_FIRST, GL_UNPACK_SWAP_BYTES, GL_UNPACK_LSB_FIRST})
        glPixelStorei(name, GL_TRUE);
    for (GLenum name : {GL_PACK_ROW_LENGTH, GL_PACK_IMAGE_HEIGHT, GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS,
                        GL_PACK_SKIP_IMAGES, GL_UNPACK_ROW_LENGTH, GL_UNPACK_IMAGE_HEIGHT, GL_UNPACK_SKIP_ROWS,
                        GL_UNPACK_SKIP_PIXELS, GL_UNPACK_SKIP_IMAGES})
        glPixelStorei(name, 3 + round);
    // The alignments begin at 4 and accept 1, 2, 4 and 8. Packing and unpacking get different
    // ones.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    glPixelTransferi(GL_MAP_COLOR, GL_TRUE);
    glPixelTransferi(GL_MAP_STENCIL, GL_TRUE);
    glPixelTransferi(GL_INDEX_SHIFT, 2);
    glPixelTransferi(GL_INDEX_OFFSET, 3);
    // Scales begin at 1 and biases at 0, so the same k changes both kinds.
    for (GLenum name : {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE, GL_DEPTH_SCALE, GL_RED_BIAS,
                        GL_GREEN_BIAS, GL_BLUE_BIAS, GL_ALPHA_BIAS, GL_DEPTH_BIAS})
        glPixelTransferf(name, k);
    glPixelZoom(2, k);
    const GLfloat mapValues[2] = {k, 1};
    for (GLenum map : kPixelMaps)
        glPixelMapfv(map, 2, mapValues);
    // 16 floats are just enough for the two-dimensional maps: two by two control points, 4 floats
    // apart in u and 8 in v, so the last one covers elements 12 to 15. The one-dimensional maps
    // use the first 8. Maps with fewer components skip the rest of each group of four.
    const GLfloat points[2 * 2 * 4] = {k, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    for (GLenum map : kMaps) {
        // GL_MAP2_COLOR_4 has the lowest value of the two-dimensional maps, and all the
        // one-dimensional ones lie below it.
        const bool two = map >= GL_MAP2_COLOR_4;
        if (two)
            glMap2f(map, -1, 2, 4, 2, -1, 3, 8, 2, points);
        else
            glMap1f(map, -1, 2, 4, 2, points);
    }
    // The number of segments begins at 1 and the domain at 0 to 1, for both grids.
    glMapGrid1f(4 + round, -1, 2);
    glMapGrid2f(5 + round, -1, 2, 6, -2, 3);
    for (GLenum hint : {GL_PERSPECTIVE_CORRECTION_HINT, GL_POINT_SMOOTH_HINT, GL_LINE_SMOOTH_HINT,
                        GL_POLYGON_SMOOTH_HINT, GL_FOG_HINT, GL_GENERATE_MIPMAP_HINT, GL_TEXTURE_COMPRESSION_HINT,
                        GL_FRAGMENT_SHADER_DERIVATIVE_HINT})
        glHint(hint, GL_NICEST);

    // Client arrays, into the array buffer, and generic attributes.
    glBindBuffer(GL_ARRAY_BUFFER, buffers[4]);
    glBufferData(GL_ARRAY_BUFFER, 256, nullptr, GL_STATIC_DRAW);
    // Each array has its own stride, equal to its offset into pointerBase: 8, 12, 16 and so on up
    // to 36 for the generic attributes. A pointer call also records the array buffer bound at that
    // moment, here buffers[4].
    glVertexPointer(2, GL_SHORT, 8, pointerBase + 8);
    glNormalPointer(GL_BYTE, 12, pointerBase + 12);
    glColorPointer(3, GL_UNSIGNED_BYTE, 16, pointerBase + 16);
    glSecondaryColorPointer(4, GL_UNSIGNED_BYTE, 20, pointerBase + 20);
    glIndexPointer(GL_SHORT, 24, pointerBase + 24);
    glFogCoordPointer(GL_DOUBLE, 28, pointerBase + 28);
    glEdgeFlagPointer(32, pointerBase + 32);
    for (GLint attribute = 0; attribute < Integer(GL_MAX_VERTEX_ATTRIBS); ++attribute) {
        const auto index = static_cast<GLuint>(attribute);
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, 2, GL_UNSIGNED_SHORT, GL_TRUE, 36, pointerBase + 36);
        // Attribute 0 is the vertex itself and has no current value to set, which is why Snapshot
        // does not read one.
        if (attribute > 0)
            glVertexAttrib4f(index, k, 1, 2, 3);
    }
    // Another buffer than the arrays recorded, so the binding point and the arrays' own bindings
    // have to be reset separately.
    glBindBuffer(GL_ARRAY_BUFFER, buffers[5]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);

    // Selection and feedback buffers given, a query running, stacks pushed
    // and errors queued.
    static GLuint selection[64];
    static GLfloat feedback[64];
    glSelectBuffer(64, selection);
    glFeedbackBuffer(64, GL_3D_COLOR, feedback);
    glListBase(5 + round);
    glBeginQuery(GL_SAMPLES_PASSED, queries[1]);
    // The pushes come after the changes, so what lies on the stacks is changed state as well. The
    // two kinds end at different depths, 2 and 1.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushAttrib(GL_CURRENT_BIT);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    // Units and modes away from the first, errors queued.
    glActiveTexture(GL_TEXTURE3);
    glClientActiveTexture(GL_TEXTURE2);
    glMatrixMode(GL_TEXTURE);
    // Neither value is an enum the call accepts. The calls change no state and queue an error,
    // which gives the item "errors" something to show.
    glEnable(0xdead);
    glMatrixMode(0xbeef);
}

// What a context can be in the middle of when it is deleted, which Snapshot
// cannot read through (its calls would be compiled into the list, or fail
// inside glBegin): selection mode with names pushed and a list being
// compiled (round 0), feedback mode with glBegin (round 1) or with a list
// compiled and executed inside glBegin (round 2). Returns the items it
// changed, as Snapshot names them, read with the calls executed at once.
// In selection or feedback mode softpipe compiles its vertex pipeline for the
// whole state this test sets (eight lights, clip planes, generation on every
// unit) at the next call that validates it, and its compiler crashes or runs
// for minutes there: softpipe stays in render mode.
bool RenderModesUsable()
{
    // Needs a current context: without one glGetString returns null, which counts as not usable.
    // The name is searched for the word, since the renderer string can hold more than that.
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return renderer != nullptr && std::strstr(renderer, "softpipe") == nullptr;
}

// To be called after ChangeEverything, and followed by nothing but the deletion of the context.
// Round 0 ends inside a list, round 1 inside glBegin, round 2 inside both. The result uses
// Snapshot's item names, so a test can lay it over a full snapshot.
TState LeaveOpen(int round)
{
    const GLuint list = glGenLists(1);
    // GL refuses these modes until a buffer has been given for them; ChangeEverything has done
    // that.
    if (RenderModesUsable())
        glRenderMode(round == 0 ? GL_SELECT : GL_FEEDBACK);
    // GL ignores the name stack outside selection mode. In round 0 the depth becomes 2, otherwise
    // it stays 0.
    glPushName(3);
    glPushName(4);
    TState open;
    CReader read(open);
    // Read before glBegin, where queries are errors.
    read.Get("", GL_RENDER_MODE, 1);
    read.Get("", GL_NAME_STACK_DEPTH, 1);
    if (round != 1) {
        glNewList(list, round == 0 ? GL_COMPILE : GL_COMPILE_AND_EXECUTE);
        // Queries are executed at once even while a list is being compiled, so these two report
        // the open list.
        read.Get("", GL_LIST_INDEX, 1);
        read.Get("", GL_LIST_MODE, 1);
        glColor3f(0, 0, 0);
    }
    // No glEnd follows. In round 2 the list is compiled and executed, so the glBegin takes effect
    // as well as being stored.
    if (round != 0) {
        glBegin(GL_TRIANGLES);
        glVertex2f(0, 0);
    }
    return open;
}

// Owns a window and its device context for one test. The destructor releases both, so it is handed
// on by reference; a copy would release them twice.
struct CPoolWindow {
    HWND window = nullptr;
    HDC dc = nullptr;

    CPoolWindow(int width, int height, BYTE depth)
    {
        window = CreateOffscreenWindow(width, height);
        dc = GetDC(window);
        PIXELFORMATDESCRIPTOR pfd{};
        pfd.nSize = sizeof pfd;
        pfd.nVersion = 1;
        pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
        pfd.cColorBits = 32;
        pfd.cDepthBits = depth;
        pfd.cStencilBits = 8;
        // A window's pixel format can be set once and must be there before a context is created on
        // it. ChoosePixelFormat picks the nearest format the system has, so the depth bits decide
        // which windows can share a kept context.
        SetPixelFormat(dc, ChoosePixelFormat(dc, &pfd), &pfd);
    }
    ~CPoolWindow()
    {
        // The device context belongs to the window and has to go first.
        ReleaseDC(window, dc);
        DestroyWindow(window);
    }

    // A state of a context just made here, the pool off.
    TState Fresh() const
    {
        // Being made current for the first time gives a context its viewport and scissor box from
        // the window, so the result holds for windows of this size. Afterwards no context is
        // current on the thread.
        HGLRC context = wglCreateContext(dc);
        EXPECT_TRUE(wglMakeCurrent(dc, context));
        TState state = Snapshot();
        wglDeleteContext(context);
        return state;
    }
};

// Items no change here can reach, or reached in another round or case.
bool Unchangeable(const std::string& name, int round)
{
    // Decides which items may stay at their initial value after a change; the comparison of the
    // recycled context still covers all of them. Level items are matched by their parts, for
    // example "texture 0xde1 level 0 0x1000", the rest by the full name.
    const std::string rectangle = "texture " + Hex(GL_TEXTURE_RECTANGLE_ARB) + " ";
    return name == "errors of the reading" ||                        // none in either
           name == "get " + Hex(GL_CURRENT_RASTER_INDEX) ||          // not kept in RGBA mode
           name == rectangle + Hex(GL_TEXTURE_BASE_LEVEL) ||        // a rectangle has one level
           name == rectangle + Hex(GL_TEXTURE_MAX_LEVEL) ||
           (name.rfind("texture ", 0) == 0 && name.find(" level ") != std::string::npos) ||  // images: not kept
           // Round 1 leaves glBegin open without a list (rounds 0 and 2 compile one).
           (round == 1 && (name == "get " + Hex(GL_LIST_INDEX) || name == "get " + Hex(GL_LIST_MODE))) ||
           // Names are pushed in selection mode only (round 0, not on softpipe).
           ((round != 0 || !RenderModesUsable()) && name == "get " + Hex(GL_NAME_STACK_DEPTH)) ||
           (!RenderModesUsable() && name == "get " + Hex(GL_RENDER_MODE));
}

class ContextPool : public ::testing::Test {
protected:
    // The pool setting outlives a test, and TearDown runs even if an ASSERT left the test early.
    // The next test therefore starts with the pool off.
    void TearDown() override { SetContextPool(0); }
};

TEST_F(ContextPool, RecycledContextHoldsWhatANewOneHolds)
{
    // Two windows of one pixel format and two sizes: a context made on one
    // goes back to the other, whose size the viewport and scissor box take.
    CPoolWindow large(64, 48, 24), small(32, 16, 24);
    // Off before the reference states are read: a recycled context among them would be compared
    // with itself.
    SetContextPool(0);
    const TState freshLarge = large.Fresh();
    const TState freshSmall = small.Fresh();
    // Makes sure that the two references really differ in size, since the rounds that change
    // windows depend on it.
    ASSERT_EQ(freshLarge.at("get " + Hex(GL_VIEWPORT)), (std::vector<double>{0, 0, 64, 48}));
    ASSERT_EQ(freshSmall.at("get " + Hex(GL_VIEWPORT)), (std::vector<double>{0, 0, 32, 16}));

    // A number far above the four contexts created here, so none of them comes to the turn at
    // which the pool makes a new one.
    SetContextPool(1000);
    HGLRC context = wglCreateContext(large.dc);
    ASSERT_TRUE(wglMakeCurrent(large.dc, context));
    // One life of the context: current on `from` when it is changed, then deleted and created
    // again on `to`. The reference is the one of `to`, whose size the new life must have.
    struct Round {
        const CPoolWindow& from;
        const CPoolWindow& to;
        const TState& fresh;
    };
    // The `to` of a round is the `from` of the next, as the context stays current there. The order
    // covers the same window, a larger to a smaller one, and back.
    const Round rounds[] = {{large, large, freshLarge}, {large, small, freshSmall}, {small, large, freshLarge}};
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const Round& r = rounds[round];
        // The order matters: change, read, then open the list or glBegin, inside which Snapshot
        // could not work.
        ChangeEverything(round);
        TState changed = Snapshot();
        ChangeEverything(round);  // the errors again, which Snapshot took
        // Replaces the few items LeaveOpen moved, such as the render mode, so that `changed`
        // describes the context at the moment it is deleted.
        for (auto& [name, values] : LeaveOpen(round))
            changed[name] = values;

        // The context is still current, in the middle of whatever LeaveOpen began.
        ASSERT_TRUE(wglDeleteContext(context));
        EXPECT_FALSE(wglMakeCurrent(r.from.dc, context)) << "the deleted handle is gone";
        // Counters are compared as differences, because they run on from round to round.
        const ContextPoolRecord before = GetContextPoolRecord();
        context = wglCreateContext(r.to.dc);
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(GetContextPoolRecord().recycled, before.recycled + 1) << "the context was not the kept one";
        ASSERT_TRUE(wglMakeCurrent(r.to.dc, context));
        const TState recycled = Snapshot();

        // The reference goes first, which makes it the left value in the printed lines.
        const std::vector<std::string> differences = Differences(r.fresh, recycled);
        EXPECT_TRUE(differences.empty()) << differences.size() << " items differ (new | recycled):\n"
                                         << [&] {
                                                std::string all;
                                                for (const std::string& line : differences)
                                                    all += "  " + line + "\n";
                                                return all;
                                            }();
        // Every item the reset must put back was away from its initial value.
        std::string list;
        // Without this check an item that ChangeEverything forgets would agree in both contexts
        // and look properly reset. The names are listed, so a new query in Snapshot that lacks its
        // change is easy to find.
        std::size_t unchangedCount = 0;
        for (const std::string& name : Same(r.fresh, changed))
            if (!Unchangeable(name, round)) {
                list += "  " + name + "\n";
                ++unchangedCount;
            }
        EXPECT_EQ(unchangedCount, 0u) << "items the change left at their initial value:\n"
                                       << list;
        // Guards against a snapshot that reads next to nothing, for which the comparison would
        // succeed with no items to disagree on.
        EXPECT_GT(r.fresh.size(), 1500u) << "items read";
        RecordProperty("items_compared", static_cast<int>(r.fresh.size()));
    }
    wglDeleteContext(context);
}

TEST_F(ContextPool, KeepsHandsBackAndMakesNewAsAsked)
{
    CPoolWindow window(16, 8, 24), other(16, 8, 16);  // 16 depth bits: another pixel format
    // With 3, the third create is made new even if a context is waiting. The comments on the
    // creates below count them.
    SetContextPool(3);
    EXPECT_EQ(GetContextPoolRecord().waiting, 0u);

    HGLRC first = wglCreateContext(window.dc);  // create 1: nothing kept yet, made
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(wglMakeCurrent(window.dc, first));
    ASSERT_TRUE(wglDeleteContext(first));
    EXPECT_EQ(wglGetCurrentContext(), nullptr) << "deleting the current context releases it";
    EXPECT_FALSE(wglMakeCurrent(window.dc, first)) << "the deleted handle is gone";
    EXPECT_FALSE(wglDeleteContext(first));
    HGLRC second = wglCreateContext(window.dc);  // create 2: the kept one
    EXPECT_NE(second, first);
    // The one kept context went to `second`, so nothing is waiting when the third is created.
    HGLRC third = wglCreateContext(window.dc);   // create 3: made new, the third of three
    HGLRC fourth = wglCreateContext(other.dc);   // create 4: none kept of that format
    ContextPoolRecord record = GetContextPoolRecord();
    // Kept once: `first`. Recycled once: `second`. Made three times: `first`, `third` and
    // `fourth`.
    EXPECT_EQ(record.kept, 1u);
    EXPECT_EQ(record.recycled, 1u);
    EXPECT_EQ(record.made, 3u);
    EXPECT_EQ(record.waiting, 0u);

    // Never made current, a context is kept and handed back as it is.
    ASSERT_TRUE(wglDeleteContext(fourth));
    HGLRC fifth = wglCreateContext(other.dc);    // create 5
    // The fifth create is not a turn for a new context, the sixth would be. The window it is for
    // has the format `fourth` was kept with.
    EXPECT_EQ(GetContextPoolRecord().recycled, 2u);
    ASSERT_TRUE(wglMakeCurrent(other.dc, fifth));
    EXPECT_EQ(Integer(GL_VIEWPORT), 0);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The window's size, taken when the context is made current for the first time, although it
    // has been through the pool before.
    EXPECT_EQ(viewport[2], 16);
    EXPECT_EQ(viewport[3], 8);

    ASSERT_TRUE(wglDeleteContext(third));
    EXPECT_EQ(GetContextPoolRecord().waiting, 0u) << "made new on its turn, a context is used once";
    // `fifth` is current and `second` has not been current at all; both ways of deleting lead into
    // the pool. They have different formats and wait side by side.
    for (HGLRC context : {second, fifth})
        EXPECT_TRUE(wglDeleteContext(context));
    EXPECT_EQ(GetContextPoolRecord().waiting, 2u);
    SetContextPool(0);
    record = GetContextPoolRecord();
    EXPECT_EQ(record.waiting, 0u) << "turned off, the pool lets its contexts go";
    EXPECT_EQ(record.kept, 0u);
    // Off, a deleted context is destroyed: nothing is kept.
    HGLRC plain = wglCreateContext(window.dc);
    ASSERT_TRUE(wglDeleteContext(plain));
    EXPECT_EQ(GetContextPoolRecord().waiting, 0u);
}

// A context deleted while another one is current on the thread is cleaned
// without disturbing that one.
TEST_F(ContextPool, DeletingAContextNotCurrentLeavesTheCurrentOneAlone)
{
    CPoolWindow window(16, 8, 24);
    SetContextPool(100);
    HGLRC used = wglCreateContext(window.dc), current = wglCreateContext(window.dc);
    // Two values set in the context that is about to be deleted, looked for again in its next life
    // at the end.
    ASSERT_TRUE(wglMakeCurrent(window.dc, used));
    glClearColor(0.5f, 0.5f, 0.5f, 0.5f);
    glEnable(GL_LIGHTING);
    ASSERT_TRUE(wglMakeCurrent(window.dc, current));
    glClearColor(0.25f, 0.75f, 0.25f, 1.0f);
    // `current` stays the thread's context during this call, from the caller's point of view. The
    // checks below look at the handle, the device context, its state and its drawing.
    ASSERT_TRUE(wglDeleteContext(used));
    EXPECT_EQ(GetContextPoolRecord().kept, 1u);
    EXPECT_EQ(wglGetCurrentContext(), current);
    EXPECT_EQ(wglGetCurrentDC(), window.dc);
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    // 0.75 is exact as a float, so equality is right here. It is also a value `used` did not have,
    // whose green was 0.5.
    EXPECT_EQ(clear[1], 0.75f);
    glClear(GL_COLOR_BUFFER_BIT);
    GLubyte pixel[4] = {};
    // The clear colour's green of 0.75 times 255 is 191.25, which is stored as 191.
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[1], 191) << "the current context still draws into its window";
    // The kept one comes back clean.
    HGLRC back = wglCreateContext(window.dc);
    ASSERT_TRUE(wglMakeCurrent(window.dc, back));
    // Lighting and the grey clear colour belonged to the earlier life of this context and must be
    // gone, without errors left by the cleaning.
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0], 0.0f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    wglDeleteContext(back);
    wglDeleteContext(current);
}

// No call takes an image away from a default texture object (name 0): a
// context whose default texture holds one, even an empty one, is destroyed
// instead of kept, and the next context is a new one without it.
TEST_F(ContextPool, ContextWithAnImageInADefaultTextureIsNotKept)
{
    // Each case puts one image into a default texture. `image` is the target to ask for levels
    // afterwards, for the cube map a single face.
    struct Case {
        const char* what;
        std::function<void()> define;
        GLenum image;  // the image the next context must not hold
    };
    // 256 bytes, more than any of the uploads reads; the 3D one takes 32. It is static so that the
    // lambdas can use it without capturing.
    static const std::uint8_t pixels[4 * 4 * 4 * 4] = {};
    const Case cases[] = {
        {"1D", [] { glTexImage1D(GL_TEXTURE_1D, 0, GL_RGBA, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels); }, GL_TEXTURE_1D},
        {"2D level 2",
         [] { glTexImage2D(GL_TEXTURE_2D, 2, GL_ALPHA, 1, 1, 0, GL_ALPHA, GL_UNSIGNED_BYTE, pixels); }, GL_TEXTURE_2D},
        {"2D empty", [] { glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, 0, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr); },
         GL_TEXTURE_2D},
        {"3D", [] { glTexImage3D(GL_TEXTURE_3D, 0, GL_LUMINANCE, 2, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels); },
         GL_TEXTURE_3D},
        {"cube map",
         [] {
             // The six faces are consecutive values, from positive x to negative z, the last of
             // which is the one checked.
             for (GLenum face = GL_TEXTURE_CUBE_MAP_POSITIVE_X; face <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z; ++face)
                 glTexImage2D(face, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
         },
         GL_TEXTURE_CUBE_MAP_NEGATIVE_Z},
        {"rectangle",
         [] { glTexImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, GL_DEPTH_COMPONENT, 3, 2, 0, GL_DEPTH_COMPONENT, GL_FLOAT, pixels); },
         GL_TEXTURE_RECTANGLE_ARB},
    };
    CPoolWindow window(16, 8, 24);
    SetContextPool(100);
    HGLRC context = wglCreateContext(window.dc);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(wglMakeCurrent(window.dc, context));
        c.define();
        // An upload that failed would leave no image, and the context would then be kept for good
        // reason.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        const ContextPoolRecord before = GetContextPoolRecord();
        ASSERT_TRUE(wglDeleteContext(context));
        const ContextPoolRecord after = GetContextPoolRecord();
        // Refused and kept are counted separately: the deletion moves the first and not the
        // second, and nothing waits for the next create.
        EXPECT_EQ(after.refused, before.refused + 1);
        EXPECT_EQ(after.kept, before.kept);
        EXPECT_EQ(after.waiting, 0u);
        // The new context is checked here and then serves the next case, which again starts
        // without an image.
        context = wglCreateContext(window.dc);
        EXPECT_EQ(GetContextPoolRecord().made, after.made + 1) << "a new context, not a kept one";
        ASSERT_TRUE(wglMakeCurrent(window.dc, context));
        // Levels 0 to 2, so the case that defines level 2 alone is covered. A rectangle has level
        // 0 only, and asking for more would be an error.
        for (GLint level = 0; level < (c.image == GL_TEXTURE_RECTANGLE_ARB ? 1 : 3); ++level) {
            // -1 is not an answer GL gives, so a query that failed does not pass for an empty
            // level.
            GLint width = -1, red = -1;
            glGetTexLevelParameteriv(c.image, level, GL_TEXTURE_WIDTH, &width);
            glGetTexLevelParameteriv(c.image, level, GL_TEXTURE_RED_SIZE, &red);
            EXPECT_EQ(width, 0);
            EXPECT_EQ(red, 0);
        }
    }
    // Without an image the same context is kept.
    ASSERT_TRUE(wglDeleteContext(context));
    EXPECT_EQ(GetContextPoolRecord().waiting, 1u);
}

// The driver applies state changed since the last draw at the next one: a
// context deleted after changes it never drew with must not draw the next
// life's first primitive with them (it did: lit, after lighting was turned
// off and the context recycled).
TEST_F(ContextPool, FirstDrawOfARecycledContextUsesTheResetState)
{
    CPoolWindow window(16, 8, 24);
    SetContextPool(100);
    HGLRC context = wglCreateContext(window.dc);
    // With the identity matrices of a reset context these corners fill the window. The normal
    // faces the viewer, which matters for the lit draw.
    auto quad = [] {
        glBegin(GL_QUADS);
        glNormal3f(0, 0, 1);
        glVertex2f(-1, -1);
        glVertex2f(1, -1);
        glVertex2f(1, 1);
        glVertex2f(-1, 1);
        glEnd();
    };
    // The first round draws in a context just made, the second and third in one recycled from the
    // round before.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(wglMakeCurrent(window.dc, context));
        // Cleared to black first, so that the 255 read below can come from the quad and from
        // nothing else.
        glClear(GL_COLOR_BUFFER_BIT);
        quad();  // the reset state: unlit, current colour white
        GLubyte pixel[4] = {};
        glReadPixels(8, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        // If lighting were left over from the last life, the default light and material would give
        // 0.84, about 214, instead of 255.
        EXPECT_EQ(pixel[0], 255);
        EXPECT_EQ(pixel[1], 255);
        // A lit draw, then lighting off and other changes, not drawn with.
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glColor3f(0.25f, 0.5f, 0.75f);
        quad();
        // These three changes follow the last draw and so are still waiting to be applied when the
        // context is deleted. They end with lighting on, the opposite of what the next life's
        // first quad needs.
        glDisable(GL_LIGHTING);
        glColor3f(1, 1, 1);
        glEnable(GL_LIGHTING);
        ASSERT_TRUE(wglDeleteContext(context));
        context = wglCreateContext(window.dc);
        // One more per round: the context goes round through the pool, and nothing else is created
        // meanwhile.
        EXPECT_EQ(GetContextPoolRecord().recycled, static_cast<unsigned>(round + 1));
    }
    wglDeleteContext(context);
}

// Through the renderer: CreateContext on a recycled context leaves what it
// leaves on a new one, after a host that changed everything.
class ContextPoolRenderer : public velk_test::RendererTest {
protected:
    void TearDown() override
    {
        // The fixture's own teardown goes first, while the pool is still on. A context it deletes
        // can then be kept, and turning the pool off lets that one go too.
        RendererTest::TearDown();
        SetContextPool(0);
    }
};

TEST_F(ContextPoolRenderer, CreateContextOnARecycledContextLeavesWhatANewOneLeaves)
{
    // Taken with the pool still off, before anything has changed. It holds the renderer's initial
    // settings as well as GL's, so it is the reference for CreateContext and not for a bare
    // context.
    const TState fresh = Snapshot();  // after the fixture's CreateContext on a new context
    SetContextPool(64);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Some state is changed through the renderer itself and the rest directly in GL, so
        // CreateContext has to start afresh from both.
        R().SetDepthBias(2.0f);
        R().EnableLighting(true);
        R().SetTexture(1, nullptr);
        ChangeEverything(round);
        // The open list or glBegin is left in the renderer's current context, and CreateContext is
        // called in that situation. The returned items are not needed, as nothing here checks what
        // was changed.
        LeaveOpen(round);
        // CreateContext makes its new context before it lets the old one go
        // (all or nothing): a context deleted beforehand is the one kept.
        const HGLRC spare = wglCreateContext(m_dc);
        ASSERT_NE(spare, nullptr);
        // Deleted without having been current. The context CreateContext lets go in round 0 goes
        // to the pool in turn, so the spare of round 1 can be the one changed before.
        wglDeleteContext(spare);
        const ContextPoolRecord before = GetContextPoolRecord();
        HDC dc = m_dc;
        ASSERT_TRUE(R().CreateContext(dc, 1));
        // Shows that the renderer really got a kept context; with a new one the comparison below
        // would prove nothing about recycling.
        EXPECT_EQ(GetContextPoolRecord().recycled, before.recycled + 1);
        const std::vector<std::string> differences = Differences(fresh, Snapshot());
        std::string list;
        for (const std::string& line : differences)
            list += "  " + line + "\n";
        EXPECT_TRUE(differences.empty()) << differences.size() << " items differ (new | recycled):\n" << list;
    }
}

} // namespace
