#pragma once
// A byte stream the SDK reads cooked meshes from and writes them to. Values
// move in the machine's byte order (little-endian here).

#include "platform/physx/NxFoundation.h"

class NxStream
{
public:
    virtual ~NxStream() = default;
    virtual NxU8 readByte() const = 0;
    virtual NxU16 readWord() const = 0;
    virtual NxU32 readDword() const = 0;
    virtual NxF32 readFloat() const = 0;
    virtual NxF64 readDouble() const = 0;
    virtual void readBuffer(void* buffer, NxU32 size) const = 0;
    virtual NxStream& storeByte(NxU8 value) = 0;
    virtual NxStream& storeWord(NxU16 value) = 0;
    virtual NxStream& storeDword(NxU32 value) = 0;
    virtual NxStream& storeFloat(NxF32 value) = 0;
    virtual NxStream& storeDouble(NxF64 value) = 0;
    virtual NxStream& storeBuffer(const void* buffer, NxU32 size) = 0;
};
