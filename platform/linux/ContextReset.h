// Puts a context back in the state of a context just made: the context
// pool's reset (SetContextPool in platform/Win32.h), in two halves. The first
// runs when the context is deleted (it is current then, on whatever surface);
// the second when it is next made current, on the surface it is given.
#pragma once

namespace velk_platform {

// The values the driver chose for a context at its first binding, which a
// reset gives back: the buffers it draws to and reads from, and the stencil
// masks (all the stencil buffer's bits).
struct InitialValues {
    bool known = false;
    int drawBuffer = 0;
    int readBuffer = 0;
    unsigned stencilMasks[4] = {};   // value and write masks, front and back
};

// What an earlier reset of a context left: the highest object names it
// deleted. The driver hands out names upwards and never again one it gave,
// so each reset deletes only the names above these.
struct ResetMarks {
    unsigned textures = 0;
    unsigned buffers = 0;
    unsigned lists = 0;
    unsigned queries = 0;
};

// Reads the values of a context made current for the first time.
InitialValues CaptureInitialValues();

// With the context current: ends what was left open (a display list being
// compiled, glBegin, a query, selection or feedback), deletes every texture,
// buffer, display list and query object, empties the attribute and matrix
// stacks, sets every piece of OpenGL 1.5 state (and the few later ones a
// fixed-function program can reach: separate blending and stencil faces,
// generic vertex attributes, point sprites) to its initial value, and clears
// the error flags. False when the context cannot be made as new: a default
// texture object (name 0) holds an image, which nothing can delete.
bool CleanForReuse(ResetMarks& marks, const InitialValues& initial);

// With the context current on its new surface of width x height: the
// viewport, the scissor box and the buffers drawn and read, as the first
// binding sets them.
void FitToSurface(const InitialValues& initial, int width, int height);

} // namespace velk_platform
