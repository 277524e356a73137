// The context pool's reset: every piece of state a fixed-function program can
// set, back to the value a new context starts with. The initial values are
// those of the OpenGL state tables; the few the implementation chooses (the
// largest point size, the surface's size, the buffer drawn to) are asked of
// the driver. The order matters in places, each said where it is.
#define GL_GLEXT_PROTOTYPES 1
#include "platform/linux/ContextReset.h"

#include <EGL/egl.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

namespace velk_platform {

namespace {

// The switches of glEnable outside the texture units, each with its initial
// value (only dithering and multisampling start on).
struct TEnableRow {
    GLenum cap;
    bool on;
};

constexpr TEnableRow kEnables[] = {
    {GL_ALPHA_TEST, false}, {GL_AUTO_NORMAL, false}, {GL_BLEND, false},
    {GL_COLOR_LOGIC_OP, false}, {GL_COLOR_MATERIAL, false}, {GL_COLOR_SUM, false},
    {GL_CULL_FACE, false}, {GL_DEPTH_TEST, false}, {GL_DITHER, true},
    {GL_FOG, false}, {GL_INDEX_LOGIC_OP, false}, {GL_LIGHTING, false},
    {GL_LINE_SMOOTH, false}, {GL_LINE_STIPPLE, false},
    {GL_MAP1_COLOR_4, false}, {GL_MAP1_INDEX, false}, {GL_MAP1_NORMAL, false},
    {GL_MAP1_TEXTURE_COORD_1, false}, {GL_MAP1_TEXTURE_COORD_2, false},
    {GL_MAP1_TEXTURE_COORD_3, false}, {GL_MAP1_TEXTURE_COORD_4, false},
    {GL_MAP1_VERTEX_3, false}, {GL_MAP1_VERTEX_4, false},
    {GL_MAP2_COLOR_4, false}, {GL_MAP2_INDEX, false}, {GL_MAP2_NORMAL, false},
    {GL_MAP2_TEXTURE_COORD_1, false}, {GL_MAP2_TEXTURE_COORD_2, false},
    {GL_MAP2_TEXTURE_COORD_3, false}, {GL_MAP2_TEXTURE_COORD_4, false},
    {GL_MAP2_VERTEX_3, false}, {GL_MAP2_VERTEX_4, false},
    {GL_MULTISAMPLE, true}, {GL_NORMALIZE, false}, {GL_POINT_SMOOTH, false},
    {GL_POINT_SPRITE, false}, {GL_POLYGON_OFFSET_FILL, false}, {GL_POLYGON_OFFSET_LINE, false},
    {GL_POLYGON_OFFSET_POINT, false}, {GL_POLYGON_SMOOTH, false}, {GL_POLYGON_STIPPLE, false},
    {GL_RESCALE_NORMAL, false}, {GL_SAMPLE_ALPHA_TO_COVERAGE, false},
    {GL_SAMPLE_ALPHA_TO_ONE, false}, {GL_SAMPLE_COVERAGE, false}, {GL_SCISSOR_TEST, false},
    {GL_STENCIL_TEST, false}, {GL_VERTEX_PROGRAM_POINT_SIZE, false},
    {GL_VERTEX_PROGRAM_TWO_SIDE, false}, {GL_STENCIL_TEST_TWO_SIDE_EXT, false},
};

// The texture targets a fixed-function unit enables and binds.
constexpr GLenum kTextureTargets[] = {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP,
                                      GL_TEXTURE_RECTANGLE_ARB};

// The evaluator maps, each with its number of components and initial value
// (order 1, domain 0 to 1).
struct TMapRow {
    GLenum map1, map2;
    GLint components;
    GLfloat value[4];
};

constexpr TMapRow kMaps[] = {
    {GL_MAP1_VERTEX_3, GL_MAP2_VERTEX_3, 3, {0, 0, 0, 0}},
    {GL_MAP1_VERTEX_4, GL_MAP2_VERTEX_4, 4, {0, 0, 0, 1}},
    {GL_MAP1_INDEX, GL_MAP2_INDEX, 1, {1, 0, 0, 0}},
    {GL_MAP1_COLOR_4, GL_MAP2_COLOR_4, 4, {1, 1, 1, 1}},
    {GL_MAP1_NORMAL, GL_MAP2_NORMAL, 3, {0, 0, 1, 0}},
    {GL_MAP1_TEXTURE_COORD_1, GL_MAP2_TEXTURE_COORD_1, 1, {0, 0, 0, 0}},
    {GL_MAP1_TEXTURE_COORD_2, GL_MAP2_TEXTURE_COORD_2, 2, {0, 0, 0, 0}},
    {GL_MAP1_TEXTURE_COORD_3, GL_MAP2_TEXTURE_COORD_3, 3, {0, 0, 0, 0}},
    {GL_MAP1_TEXTURE_COORD_4, GL_MAP2_TEXTURE_COORD_4, 4, {0, 0, 0, 1}},
};

constexpr GLenum kPixelMaps[] = {GL_PIXEL_MAP_I_TO_I, GL_PIXEL_MAP_S_TO_S, GL_PIXEL_MAP_I_TO_R,
                                 GL_PIXEL_MAP_I_TO_G, GL_PIXEL_MAP_I_TO_B, GL_PIXEL_MAP_I_TO_A,
                                 GL_PIXEL_MAP_R_TO_R, GL_PIXEL_MAP_G_TO_G, GL_PIXEL_MAP_B_TO_B,
                                 GL_PIXEL_MAP_A_TO_A};

constexpr GLenum kHints[] = {GL_PERSPECTIVE_CORRECTION_HINT, GL_POINT_SMOOTH_HINT, GL_LINE_SMOOTH_HINT,
                             GL_POLYGON_SMOOTH_HINT, GL_FOG_HINT, GL_GENERATE_MIPMAP_HINT,
                             GL_TEXTURE_COMPRESSION_HINT, GL_FRAGMENT_SHADER_DERIVATIVE_HINT};

GLint integer(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

void drainErrors()
{
    // Bounded: a context that lost its driver answers an error for ever.
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

// Deletes every name of one kind the context may hold: the driver gives
// names upwards, so a name asked for now is above every one in use, and those
// at or below the mark went in an earlier reset. The name asked for goes too.
template <typename Gen, typename Delete>
void deleteNames(unsigned& mark, Gen gen, Delete del)
{
    GLuint probe = 0;
    gen(1, &probe);
    if (probe == 0)
        return;
    // A driver that gives names again (never seen here) is swept from 1.
    const GLuint from = probe > mark ? mark + 1 : 1;
    const GLuint to = std::max<GLuint>(probe, mark);
    std::vector<GLuint> names;
    names.reserve(to - from + 1);
    for (GLuint name = from; name <= to; ++name)
        names.push_back(name);
    del(static_cast<GLsizei>(names.size()), names.data());
    mark = to;
}

// Ends whatever a deleted context was in the middle of, before any other
// call: inside glBegin most calls fail, and while a list is compiled they
// would go into the list. glEnd first: it ends a glBegin whether executed,
// compiled or both; then glEndList, outside any glBegin by then (ending a
// list inside one makes the driver read past a buffer). The errors of those
// not open are drained (a glEnd compiled into the list goes with the list).
void endWhatIsOpen()
{
    glEnd();
    glEndList();
    drainErrors();
    GLint query = 0;
    glGetQueryiv(GL_SAMPLES_PASSED, GL_CURRENT_QUERY, &query);
    if (query != 0)
        glEndQuery(GL_SAMPLES_PASSED);
    for (GLint depth = integer(GL_ATTRIB_STACK_DEPTH); depth > 0; --depth)
        glPopAttrib();
    for (GLint depth = integer(GL_CLIENT_ATTRIB_STACK_DEPTH); depth > 0; --depth)
        glPopClientAttrib();
}

// Deleting an object also unbinds it everywhere: every texture unit's
// bindings, the buffer bindings and the buffers the arrays read fall to 0,
// and a mapped buffer is unmapped.
void deleteObjects(ResetMarks& marks)
{
    deleteNames(marks.textures, glGenTextures, glDeleteTextures);
    deleteNames(marks.buffers, glGenBuffers, glDeleteBuffers);
    deleteNames(marks.queries, glGenQueries, glDeleteQueries);
    const GLuint list = glGenLists(1);
    if (list != 0) {
        const GLuint from = list > marks.lists ? marks.lists + 1 : 1;
        const GLuint to = std::max<GLuint>(list, marks.lists);
        glDeleteLists(from, static_cast<GLsizei>(to - from + 1));
        marks.lists = to;
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
}

// Whether a level of a default texture holds an image, even an empty one
// (which still has a format, and sizes for its channels).
bool holdsImage(GLenum image, GLint level)
{
    static const GLenum sizes[] = {GL_TEXTURE_WIDTH, GL_TEXTURE_RED_SIZE, GL_TEXTURE_ALPHA_SIZE,
                                   GL_TEXTURE_LUMINANCE_SIZE, GL_TEXTURE_INTENSITY_SIZE, GL_TEXTURE_DEPTH_SIZE};
    for (GLenum size : sizes) {
        GLint value = 0;
        glGetTexLevelParameteriv(image, level, size, &value);
        if (value != 0)
            return true;
    }
    return false;
}

// The parameters of the default texture objects (name 0 of each target, one
// object for all units), which no deletion removes. False when one holds an
// image: no call takes an image away again.
bool resetDefaultTextures()
{
    glActiveTexture(GL_TEXTURE0);
    const GLint levels = 15;  // a side of 16384 texels at most
    for (GLenum target : kTextureTargets) {
        glBindTexture(target, 0);
        const bool rectangle = target == GL_TEXTURE_RECTANGLE_ARB;
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, rectangle ? GL_LINEAR : GL_NEAREST_MIPMAP_LINEAR);
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        const GLint wrap = rectangle ? GL_CLAMP_TO_EDGE : GL_REPEAT;
        glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
        glTexParameteri(target, GL_TEXTURE_WRAP_R, wrap);
        static const GLfloat transparent[4] = {0, 0, 0, 0};
        glTexParameterfv(target, GL_TEXTURE_BORDER_COLOR, transparent);
        glTexParameterf(target, GL_TEXTURE_PRIORITY, 1.0f);
        glTexParameterf(target, GL_TEXTURE_MIN_LOD, -1000.0f);
        glTexParameterf(target, GL_TEXTURE_MAX_LOD, 1000.0f);
        glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, 1000);
        glTexParameterf(target, GL_TEXTURE_LOD_BIAS, 0.0f);
        glTexParameteri(target, GL_DEPTH_TEXTURE_MODE, GL_LUMINANCE);
        glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_NONE);
        glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glTexParameteri(target, GL_GENERATE_MIPMAP, GL_FALSE);
        glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1.0f);

        const GLenum faces[] = {GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
                                GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
                                GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};
        const bool cube = target == GL_TEXTURE_CUBE_MAP;
        for (std::size_t face = 0; face < (cube ? std::size(faces) : 1); ++face) {
            const GLenum image = cube ? faces[face] : target;
            for (GLint level = 0; level < (rectangle ? 1 : levels); ++level)
                if (holdsImage(image, level))
                    return false;
        }
    }
    return true;
}

// Every matrix stack emptied down to one identity matrix; model-view last,
// so that the positions and planes set afterwards are taken as given.
void resetMatrices(GLint coordUnits)
{
    auto reset = [](GLenum mode, GLenum depthName) {
        glMatrixMode(mode);
        for (GLint depth = integer(depthName); depth > 1; --depth)
            glPopMatrix();
        glLoadIdentity();
    };
    for (GLint unit = 0; unit < coordUnits; ++unit) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        reset(GL_TEXTURE, GL_TEXTURE_STACK_DEPTH);
    }
    glActiveTexture(GL_TEXTURE0);
    reset(GL_PROJECTION, GL_PROJECTION_STACK_DEPTH);
    reset(GL_MODELVIEW, GL_MODELVIEW_STACK_DEPTH);
}

void resetTextureUnits(GLint units, GLint coordUnits)
{
    static const GLfloat planes[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    static const GLenum coords[4] = {GL_S, GL_T, GL_R, GL_Q};
    static const GLenum generates[4] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q};
    static const GLfloat black[4] = {0, 0, 0, 0};
    for (GLint unit = 0; unit < std::max(units, coordUnits); ++unit) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        if (unit < units) {
            for (GLenum target : kTextureTargets)
                glDisable(target);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
            glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, black);
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PREVIOUS);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB, GL_CONSTANT);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_TEXTURE);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_PREVIOUS);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_ALPHA, GL_CONSTANT);
            glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
            glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
            glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB, GL_SRC_ALPHA);
            glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
            glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
            glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_ALPHA, GL_SRC_ALPHA);
            glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 1.0f);
            glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, 1.0f);
            glTexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, 0.0f);
        }
        if (unit < coordUnits) {
            glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, GL_FALSE);
            for (int c = 0; c < 4; ++c) {
                glDisable(generates[c]);
                glTexGeni(coords[c], GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
                glTexGenfv(coords[c], GL_OBJECT_PLANE, planes[c]);
                glTexGenfv(coords[c], GL_EYE_PLANE, planes[c]);  // model-view is the identity
            }
            glMultiTexCoord4f(GL_TEXTURE0 + static_cast<GLenum>(unit), 0, 0, 0, 1);
            glClientActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(4, GL_FLOAT, 0, nullptr);
        }
    }
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);
}

// The client arrays, off and pointing at nothing with their initial sizes
// and types (the array buffer is 0 by now, so they read no buffer either).
void resetArrays()
{
    static const GLenum arrays[] = {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_INDEX_ARRAY,
                                    GL_EDGE_FLAG_ARRAY, GL_FOG_COORD_ARRAY, GL_SECONDARY_COLOR_ARRAY};
    for (GLenum array : arrays)
        glDisableClientState(array);
    glVertexPointer(4, GL_FLOAT, 0, nullptr);
    glNormalPointer(GL_FLOAT, 0, nullptr);
    glColorPointer(4, GL_FLOAT, 0, nullptr);
    glIndexPointer(GL_FLOAT, 0, nullptr);
    glEdgeFlagPointer(0, nullptr);
    glFogCoordPointer(GL_FLOAT, 0, nullptr);
    glSecondaryColorPointer(3, GL_FLOAT, 0, nullptr);
    const GLint attributes = integer(GL_MAX_VERTEX_ATTRIBS);
    for (GLint i = 0; i < attributes; ++i) {
        const auto index = static_cast<GLuint>(i);
        glDisableVertexAttribArray(index);
        glVertexAttribPointer(index, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
        if (i > 0)  // attribute 0 is the vertex itself, with no current value
            glVertexAttrib4f(index, 0, 0, 0, 1);
    }
}

void resetLighting()
{
    static const GLfloat ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    static const GLfloat diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    static const GLfloat black[4] = {0, 0, 0, 1};
    static const GLfloat white[4] = {1, 1, 1, 1};
    static const GLfloat position[4] = {0, 0, 1, 0};
    static const GLfloat direction[3] = {0, 0, -1};
    static const GLfloat indexes[3] = {0, 1, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_FALSE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SINGLE_COLOR);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    // Colour material is off by now: these reach the material.
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0.0f);
    glMaterialfv(GL_FRONT_AND_BACK, GL_COLOR_INDEXES, indexes);
    const GLint lights = integer(GL_MAX_LIGHTS);
    for (GLint i = 0; i < lights; ++i) {
        const GLenum light = GL_LIGHT0 + static_cast<GLenum>(i);
        glDisable(light);
        glLightfv(light, GL_AMBIENT, black);
        glLightfv(light, GL_DIFFUSE, i == 0 ? white : black);
        glLightfv(light, GL_SPECULAR, i == 0 ? white : black);
        glLightfv(light, GL_POSITION, position);        // model-view is the identity
        glLightfv(light, GL_SPOT_DIRECTION, direction);
        glLightf(light, GL_SPOT_EXPONENT, 0.0f);
        glLightf(light, GL_SPOT_CUTOFF, 180.0f);
        glLightf(light, GL_CONSTANT_ATTENUATION, 1.0f);
        glLightf(light, GL_LINEAR_ATTENUATION, 0.0f);
        glLightf(light, GL_QUADRATIC_ATTENUATION, 0.0f);
    }
}

void resetPixels()
{
    static const GLenum packStore[] = {GL_PACK_SWAP_BYTES, GL_PACK_LSB_FIRST, GL_PACK_ROW_LENGTH,
                                       GL_PACK_IMAGE_HEIGHT, GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS,
                                       GL_PACK_SKIP_IMAGES};
    static const GLenum unpackStore[] = {GL_UNPACK_SWAP_BYTES, GL_UNPACK_LSB_FIRST, GL_UNPACK_ROW_LENGTH,
                                         GL_UNPACK_IMAGE_HEIGHT, GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS,
                                         GL_UNPACK_SKIP_IMAGES};
    static_assert(std::size(packStore) == std::size(unpackStore), "one pack and one unpack value for each");
    for (std::size_t i = 0; i < std::size(packStore); ++i) {
        glPixelStorei(packStore[i], 0);
        glPixelStorei(unpackStore[i], 0);
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

    glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
    glPixelTransferi(GL_MAP_STENCIL, GL_FALSE);
    glPixelTransferi(GL_INDEX_SHIFT, 0);
    glPixelTransferi(GL_INDEX_OFFSET, 0);
    for (GLenum scale : {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE, GL_DEPTH_SCALE})
        glPixelTransferf(scale, 1.0f);
    for (GLenum bias : {GL_RED_BIAS, GL_GREEN_BIAS, GL_BLUE_BIAS, GL_ALPHA_BIAS, GL_DEPTH_BIAS})
        glPixelTransferf(bias, 0.0f);
    glPixelZoom(1.0f, 1.0f);
    static const GLfloat zero = 0.0f;
    for (GLenum map : kPixelMaps)
        glPixelMapfv(map, 1, &zero);
}

void resetEvaluators()
{
    for (const TMapRow& row : kMaps) {
        glMap1f(row.map1, 0.0f, 1.0f, row.components, 1, row.value);
        glMap2f(row.map2, 0.0f, 1.0f, row.components, 1, 0.0f, 1.0f, row.components, 1, row.value);
    }
    glMapGrid1f(1, 0.0f, 1.0f);
    glMapGrid2f(1, 0.0f, 1.0f, 1, 0.0f, 1.0f);
}

void resetFixedFunction(const InitialValues& initial)
{
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glClearStencil(0);
    glClearAccum(0, 0, 0, 0);
    glClearIndex(0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glIndexMask(~0u);
    glDepthFunc(GL_LESS);
    glDepthRange(0.0, 1.0);
    // The back face of two-sided stencilling first (an extension, so not in
    // the OpenGL library's exports), then both faces of the separate calls
    // with the front one active.
    static const auto activeStencilFace =
        reinterpret_cast<PFNGLACTIVESTENCILFACEEXTPROC>(eglGetProcAddress("glActiveStencilFaceEXT"));
    // The masks start as the driver chose (all the stencil buffer's bits).
    const unsigned* masks = initial.stencilMasks;
    const bool known = initial.known;
    if (activeStencilFace != nullptr) {
        activeStencilFace(GL_BACK);
        glStencilFunc(GL_ALWAYS, 0, known ? masks[1] : ~0u);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        glStencilMask(known ? masks[3] : ~0u);
        activeStencilFace(GL_FRONT);
    }
    glStencilFuncSeparate(GL_FRONT, GL_ALWAYS, 0, known ? masks[0] : ~0u);
    glStencilFuncSeparate(GL_BACK, GL_ALWAYS, 0, known ? masks[1] : ~0u);
    glStencilOpSeparate(GL_FRONT_AND_BACK, GL_KEEP, GL_KEEP, GL_KEEP);
    glStencilMaskSeparate(GL_FRONT, known ? masks[2] : ~0u);
    glStencilMaskSeparate(GL_BACK, known ? masks[3] : ~0u);
    glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    glBlendColor(0, 0, 0, 0);
    glLogicOp(GL_COPY);
    glAlphaFunc(GL_ALWAYS, 0.0f);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glPolygonOffset(0.0f, 0.0f);
    GLubyte stipple[128];
    std::fill(std::begin(stipple), std::end(stipple), GLubyte{0xff});
    glPolygonStipple(stipple);
    glLineWidth(1.0f);
    glLineStipple(1, 0xffff);
    glPointSize(1.0f);
    glPointParameterf(GL_POINT_SIZE_MIN, 0.0f);
    // The largest point size starts as the largest the driver draws.
    GLfloat aliased[2] = {1, 1}, smooth[2] = {1, 1};
    glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, aliased);
    glGetFloatv(GL_SMOOTH_POINT_SIZE_RANGE, smooth);
    glPointParameterf(GL_POINT_SIZE_MAX, std::max(aliased[1], smooth[1]));
    glPointParameterf(GL_POINT_FADE_THRESHOLD_SIZE, 1.0f);
    static const GLfloat attenuation[3] = {1, 0, 0};
    glPointParameterfv(GL_POINT_DISTANCE_ATTENUATION, attenuation);
    glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_UPPER_LEFT);
    glShadeModel(GL_SMOOTH);
    glSampleCoverage(1.0f, GL_FALSE);
    for (GLenum hint : kHints)
        glHint(hint, GL_DONT_CARE);
    glFogi(GL_FOG_MODE, GL_EXP);
    glFogf(GL_FOG_DENSITY, 1.0f);
    glFogf(GL_FOG_START, 0.0f);
    glFogf(GL_FOG_END, 1.0f);
    glFogf(GL_FOG_INDEX, 0.0f);
    static const GLfloat transparent[4] = {0, 0, 0, 0};
    glFogfv(GL_FOG_COLOR, transparent);
    glFogi(GL_FOG_COORD_SRC, GL_FRAGMENT_DEPTH);
    const GLint planes = integer(GL_MAX_CLIP_PLANES);
    static const GLdouble none[4] = {0, 0, 0, 0};
    for (GLint i = 0; i < planes; ++i) {
        glDisable(GL_CLIP_PLANE0 + static_cast<GLenum>(i));
        glClipPlane(GL_CLIP_PLANE0 + static_cast<GLenum>(i), none);
    }
    glListBase(0);
}

// Selection or feedback mode is left once the rest is reset: leaving it makes
// the driver set up its pipeline for the state then (softpipe compiled for
// minutes for eight lights, clip planes and generation on every unit). The
// name stack empties with it; the buffers given are forgotten.
void leaveRenderMode()
{
    if (integer(GL_RENDER_MODE) != GL_RENDER)
        glRenderMode(GL_RENDER);
    glSelectBuffer(0, nullptr);
    glFeedbackBuffer(0, GL_2D, nullptr);
}

// The current vertex values, then the raster position, which takes the
// current colour and texture coordinates (set by now, with lighting off
// and fog from the depth).
void resetCurrentValues()
{
    glColor4f(1, 1, 1, 1);
    glSecondaryColor3f(0, 0, 0);
    glNormal3f(0, 0, 1);
    glFogCoordf(0);
    glIndexf(1);
    glEdgeFlag(GL_TRUE);
    glWindowPos3f(0, 0, 0);
}

// The driver takes some state changed since the last draw into account only
// at the next one, and a context released and made current again has been
// seen to lose that: the first draw of a recycled context came out lit, as
// its earlier life had left it, though every query said lighting was off. A
// draw that writes nothing (no colour, depth or stencil writes, every test
// off by now) at the end of the clean takes the reset state in at once.
void drawNothing()
{
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    glBegin(GL_POINTS);
    glVertex2f(0, 0);
    glEnd();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
}

} // namespace

InitialValues CaptureInitialValues()
{
    InitialValues initial;
    initial.known = true;
    initial.drawBuffer = integer(GL_DRAW_BUFFER);
    initial.readBuffer = integer(GL_READ_BUFFER);
    const GLenum masks[4] = {GL_STENCIL_VALUE_MASK, GL_STENCIL_BACK_VALUE_MASK, GL_STENCIL_WRITEMASK,
                             GL_STENCIL_BACK_WRITEMASK};
    for (int i = 0; i < 4; ++i)
        initial.stencilMasks[i] = static_cast<unsigned>(integer(masks[i]));
    return initial;
}

void FitToSurface(const InitialValues& initial, int width, int height)
{
    glViewport(0, 0, width, height);
    glScissor(0, 0, width, height);
    if (initial.known) {
        glDrawBuffer(static_cast<GLenum>(initial.drawBuffer));
        glReadBuffer(static_cast<GLenum>(initial.readBuffer));
    } else {
        const GLenum buffer = integer(GL_DOUBLEBUFFER) ? GL_BACK : GL_FRONT;
        glDrawBuffer(buffer);
        glReadBuffer(buffer);
    }
    drainErrors();
}

bool CleanForReuse(ResetMarks& marks, const InitialValues& initial)
{
    endWhatIsOpen();
    deleteObjects(marks);
    if (!resetDefaultTextures()) {
        drainErrors();
        return false;
    }
    for (const TEnableRow& row : kEnables)
        row.on ? glEnable(row.cap) : glDisable(row.cap);
    const GLint units = integer(GL_MAX_TEXTURE_UNITS);
    const GLint coordUnits = integer(GL_MAX_TEXTURE_COORDS);
    resetMatrices(coordUnits);
    resetTextureUnits(units, coordUnits);
    resetArrays();
    resetLighting();
    resetPixels();
    resetEvaluators();
    resetFixedFunction(initial);
    leaveRenderMode();  // before the raster position, which would count as a hit
    resetCurrentValues();
    glMatrixMode(GL_MODELVIEW);
    drawNothing();
    drainErrors();
    return true;
}

} // namespace velk_platform
