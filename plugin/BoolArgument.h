// How the renderer reads a bool argument of the host. The host passes a bool
// as one byte through the slot, and that byte may hold any value: a C host,
// or one that reads its flags from memory, passes 2 as readily as 1. The
// compiler takes every bool for 0 or 1 and uses the byte as it comes
// (readOnly ? GL_FALSE : GL_TRUE becomes byte ^ 1, so 2 gives glDepthMask(3)),
// so the byte is read as a byte, where the compiler can assume nothing of it.
// Every operation that takes a bool reads it through these two, and only once.
#pragma once

#include <cstring>

namespace CorvaleNS {

// The byte the host passed, whatever it holds.
inline unsigned char ArgumentByte(bool argument)
{
    unsigned char byte = 0;
    std::memcpy(&byte, &argument, 1);
#if defined(__GNUC__)
    // An empty statement that may have changed the byte: what the compiler
    // knew of the bool's range does not carry over to it. No instruction.
    __asm__("" : "+r"(byte));
#else
    byte = *static_cast<volatile unsigned char*>(&byte);
#endif
    return byte;
}

// A bool argument counts as true when its byte is not zero.
inline bool IsTrue(bool argument)
{
    return ArgumentByte(argument) != 0;
}

// EnableLineSmooth's test, the one exception: true only for a byte of exactly 1.
inline bool IsExactlyOne(bool argument)
{
    return ArgumentByte(argument) == 1;
}

} // namespace CorvaleNS
