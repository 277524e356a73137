#!/usr/bin/env python3
"""Writes the seed programs of the host_program fuzz target into
corpus/host_program/ (seed-* files; crash-* files found by fuzzing are kept).

Each operation is one byte (its number in fuzz_host_program.cpp's Step),
followed by its arguments in the order the target takes them."""
import os
import random
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "host_program")

(CLEAR_COLOR, GET_PIXEL, DEPTH_TEST, DEPTH_RO, CULLING, LINE_SMOOTH, LINE_WIDTH, POINT_SIZE, STENCIL_TEST,
 LIGHT, LIGHTING, SMOOTH, SET_COLOR, _, STIPPLE, FILL, DEPTH_BIAS, OFFSET, OFFSET_FACTORS, OFFSET_UNIFORM,
 CLEAR_STENCIL, PRESET, VIEWPORT, DESCRIPTION, CLEAR, PRESENT, SET_VB, _, SET_IB, SET_DECL, DRAW, _,
 IMMEDIATE, DRAW_INDEXED, _, IMMEDIATE_INDEXED, USER_VERTICES, MATRIX, GET_MATRIX, CONVERT, SET_TEXTURE, _,
 CREATE_TEXTURE, UPDATE, DELETE_TEXTURE, BLEND, COMBINE, RENDER_STATE, CAPS, CREATE_BUFFER, LOCK, _, UNLOCK,
 DELETE_BUFFER, CREATE_DECL, DELETE_DECL, CAPTURE, NEW_CONTEXT, CHECK_COLOUR, _, CHECK_INDEX, _, HEADER,
 ARRAYS) = range(64)


def u8(*values):
    return bytes(v & 0xff for v in values)


def u32(v):
    return struct.pack("<I", v & 0xffffffff)


def create_buffer(slot, index_kind, large=True, stride_choice=2, index_content=True):
    shape = stride_choice | (0 if large else 0x80)
    return u8(CREATE_BUFFER, slot, index_kind, shape, 0, index_content)


def lock_write(slot, seed, offset_choice=0, flags=2):
    return u8(LOCK, slot, flags, offset_choice) + u32(seed)


def unlock(slot):
    return u8(UNLOCK, slot)


def declaration(slot, elements):
    # element byte: bit 7 stream 8, bit 6 stream 1, bits 0-2 usage, bits 3-5 type
    return u8(CREATE_DECL, slot, len(elements), *elements)


POSITION_FLOAT3 = 0 | (2 << 3)
NORMAL_FLOAT3 = 1 | (2 << 3)
COLOR_UBYTE4 = 2 | (4 << 3)
TEXCOORD_FLOAT2 = 3 | (1 << 3)
COLOR_FLOAT1 = 2 | (0 << 3)      # a colour array OpenGL cannot take
NORMAL_UBYTE4 = 1 | (4 << 3)     # a normal type OpenGL cannot take


def seeds():
    s = {}
    # A new context's first colour is black; then the other colours.
    s["seed-colour-first-black"] = u8(CHECK_COLOUR) + u32(0xff000000) + u8(10) + u8(CHECK_COLOUR) + u32(0xffffffff) + u8(3)
    s["seed-colour-after-context"] = (u8(SET_COLOR) + u32(0xff000000) + u8(NEW_CONTEXT, 1, 1)
                                      + u8(CHECK_COLOUR) + u32(0xff000000) + u8(40))
    s["seed-colour-after-user-vertices"] = (u8(SET_COLOR) + u32(0xff102030) + u8(USER_VERTICES, 0, 2, 1, 2, 3)
                                            + u8(CHECK_COLOUR) + u32(0xff102030) + u8(20)
                                            + u8(LIGHTING, 1) + u8(SET_COLOR) + u32(0xff405060)
                                            + u8(CHECK_COLOUR) + u32(0xff405060) + u8(30))
    # The index buffer set while another is locked; both filled first.
    s["seed-unlock-keeps-index-buffer"] = (create_buffer(0, 1) + create_buffer(1, 1)
                                           + lock_write(0, 7) + unlock(0) + lock_write(1, 99) + unlock(1)
                                           + lock_write(0, 7) + u8(SET_IB, 1, 1) + unlock(0)
                                           + u8(CHECK_INDEX, 3) + u8(SET_IB, 0, 0) + u8(CHECK_INDEX, 2))
    s["seed-index-sizes"] = (create_buffer(2, 0) + lock_write(2, 5) + unlock(2)
                             + u8(SET_IB, 2, 0) + u8(CHECK_INDEX, 3) + u8(SET_IB, 2, 1) + u8(CHECK_INDEX, 3)
                             + u8(SET_IB, 2, 4) + u8(CHECK_INDEX, 1))
    # Buffered draws through declarations, then resources deleted while current.
    draw = (declaration(0, [POSITION_FLOAT3, COLOR_UBYTE4, TEXCOORD_FLOAT2]) + u8(SET_DECL, 0, 1)
            + create_buffer(1, 0, index_content=False) + lock_write(1, 3) + unlock(1)
            + create_buffer(2, 1) + lock_write(2, 11) + unlock(2)
            + u8(SET_VB, 0, 1, 3, 2) + u8(SET_IB, 2, 0)
            + u8(DRAW, 0, 1, 4, 0) + u8(DRAW_INDEXED, 0, 3, 5))
    s["seed-buffered-draws"] = draw + u8(CHECK_COLOUR) + u32(0xff00ff00) + u8(8)
    s["seed-delete-declaration-while-current"] = draw + u8(DELETE_DECL, 0) + u8(SET_VB, 0, 1, 3, 2) + u8(DRAW, 0, 1, 4, 0)
    s["seed-delete-vertex-buffer-while-current"] = draw + u8(DELETE_BUFFER, 1) + u8(DRAW, 0, 1, 4, 0) + u8(DRAW_INDEXED, 0, 3, 5, 0)
    s["seed-delete-index-buffer-while-current"] = draw + u8(DELETE_BUFFER, 2) + u8(DRAW_INDEXED, 0, 3, 5, 0)
    s["seed-pointers-opengl-refuses"] = (declaration(0, [POSITION_FLOAT3]) + declaration(1, [COLOR_FLOAT1, NORMAL_UBYTE4])
                                         + create_buffer(0, 0, index_content=False) + lock_write(0, 1) + unlock(0)
                                         + create_buffer(1, 0, index_content=False) + lock_write(1, 2) + unlock(1)
                                         + u8(SET_DECL, 0, 1) + u8(SET_VB, 0, 0, 1, 0)
                                         + u8(SET_DECL, 1, 1) + u8(SET_VB, 0, 1, 1, 0)
                                         + u8(DELETE_BUFFER, 0) + u8(DRAW, 0, 0, 3, 0))
    # A position of one component: OpenGL refuses the pointer, so no array
    # may be switched on (softpipe read address 0); the others it refuses.
    refused = b""
    for element in (0 | (0 << 3), 0 | (4 << 3), COLOR_FLOAT1, 2 | (1 << 3), NORMAL_UBYTE4, 3 | (4 << 3)):
        refused += (declaration(1, [element] if element & 7 == 0 else [POSITION_FLOAT3, element])
                    + u8(SET_DECL, 1, 1) + u8(SET_VB, 0, 1, 1, 0) + u8(DRAW, 0, 0, 3, 0) + u8(DELETE_DECL, 1))
    s["seed-arrays-opengl-refuses"] = (create_buffer(1, 0, index_content=False) + lock_write(1, 2) + unlock(1)
                                       + refused + u8(CHECK_COLOUR) + u32(0xff336699) + u8(12))
    # Resources kept across Shutdown and a new context, deleted in it.
    s["seed-texture-across-contexts"] = (u8(CREATE_TEXTURE, 0, 5, 8, 8, 0) + u8(NEW_CONTEXT, 1, 1)
                                         + u8(CREATE_TEXTURE, 1, 4, 4, 4, 0) + u8(DELETE_TEXTURE, 0)
                                         + u8(SET_TEXTURE, 0, 0, 1, 0) + u8(DELETE_TEXTURE, 1))
    s["seed-buffer-across-contexts"] = (create_buffer(0, 0) + lock_write(0, 1) + u8(NEW_CONTEXT, 2, 0)
                                        + create_buffer(1, 1) + lock_write(1, 4) + unlock(1) + u8(DELETE_BUFFER, 0)
                                        + u8(SET_IB, 1, 0) + u8(CHECK_INDEX, 2) + u8(NEW_CONTEXT, 3, 2))
    s["seed-lock-across-contexts"] = (create_buffer(0, 0) + lock_write(0, 1) + unlock(0) + u8(NEW_CONTEXT, 1, 1)
                                      + create_buffer(1, 1, stride_choice=0) + u8(LOCK, 0) + u8(LOCK, 1, 2, 0) + u32(5)
                                      + unlock(1) + u8(SET_IB, 1, 1) + u8(CHECK_INDEX, 4))
    # Every format created, updated by rectangles, bound and deleted.
    textures = b""
    for fmt in range(10):
        slot = fmt % 4
        textures += u8(CREATE_TEXTURE, slot, fmt, 4 + fmt * 3, 8 + fmt, fmt % 4)
        textures += u8(UPDATE, slot, 1, 2, 5, 5, fmt) + u8(UPDATE, slot, 0xf0, 0xf0, 30, 30, 1)
        textures += u8(SET_TEXTURE, 0, slot, slot, 0) + u8(SET_TEXTURE, 1, 1, slot, 0)
        textures += u8(DRAW, 0, 0, 0, 0) + u8(IMMEDIATE, 2, 0, 6) + bytes(18)
        textures += u8(DELETE_TEXTURE, slot)
    s["seed-texture-formats"] = textures
    # Captures of viewports smaller, larger and empty, into a folder that
    # exists and one that does not.
    s["seed-captures"] = (u8(CAPTURE, 1, 1) + u8(CAPTURE, 0, 1) + u8(VIEWPORT, 92, 72) + u8(CAPTURE, 0, 1)
                          + u8(CAPTURE, 1, 1) + u8(VIEWPORT, 2, 2) + u8(CAPTURE, 1, 3) + u8(VIEWPORT, 35, 19)
                          + u8(CAPTURE, 1, 5) + u8(CAPTURE, 0, 0) + u8(CAPTURE, 1, 8) + u8(HEADER, 3, 7))
    # The glBegin draws, indexed ones past their vertices among them.
    s["seed-immediate"] = (u8(IMMEDIATE, 0, 0, 6) + bytes(range(18)) + u8(IMMEDIATE, 1, 3, 4) + bytes(range(12))
                           + u8(IMMEDIATE_INDEXED, 0, 0, 4) + bytes(range(12)) + u8(6, 0, 1, 2, 2, 3, 5, 0)
                           + u8(IMMEDIATE_INDEXED, 1, 2, 3) + bytes(range(9)) + u8(3, 0, 1, 2, 1)
                           + u8(IMMEDIATE_INDEXED, 2, 9, 2) + bytes(range(6)) + u8(4, 0, 1, 2, 3, 0)
                           + u8(USER_VERTICES, 1, 0) + u8(USER_VERTICES, 1, 4, 1, 2, 3, 4, 5, 6)
                           + u8(ARRAYS, 5) + bytes(range(25)) + u8(0) + u8(ARRAYS, 3) + bytes(15) + u8(3))
    # State, presets, matrices, stages, combiners.
    state = b""
    for op in (CLEAR_COLOR, DEPTH_TEST, DEPTH_RO, CULLING, LINE_SMOOTH, LINE_WIDTH, POINT_SIZE, STENCIL_TEST,
               LIGHT, LIGHTING, SMOOTH, STIPPLE, FILL, DEPTH_BIAS, OFFSET, OFFSET_FACTORS, OFFSET_UNIFORM,
               CLEAR_STENCIL, DESCRIPTION, CLEAR, PRESENT, GET_PIXEL, CONVERT, BLEND, RENDER_STATE, CAPS):
        state += u8(op, 1, 2, 3, 4, 5)
    for preset in range(11):
        state += u8(PRESET, preset)
    for kind in range(7):
        state += u8(MATRIX, kind, 0) + u8(MATRIX, kind, 2, 3, 1, 5, 2, 7, 3) + u8(MATRIX, kind, 3, 12, 9, 13, 9, 0, 0)
        state += u8(GET_MATRIX, kind) + u8(MATRIX, kind, 1)
    for stage in range(4):
        state += u8(COMBINE, stage, stage, stage % 4, (stage + 1) % 4) + u32(0x80402010)
    s["seed-state"] = state + u8(CHECK_COLOUR) + u32(0xff804020) + u8(32)
    rng = random.Random(16)
    for i in range(4):
        s["seed-random-%d" % i] = bytes(rng.randrange(256) for _ in range(600))
    return s


def main():
    os.makedirs(OUT, exist_ok=True)
    for name in os.listdir(OUT):
        if name.startswith("seed-"):
            os.remove(os.path.join(OUT, name))
    for name, data in seeds().items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
