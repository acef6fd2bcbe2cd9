#pragma once
// TNxStream: the physics SDK's stream interface over an engine stream, so
// that the SDK reads cooked meshes from (and writes to) any TStream. Values
// move in the machine's byte order. A short transfer is logged and the
// transfer goes on: a read answers the bytes that arrived, the rest zero.

#include "platform/physx/NxStream.h"

class TStream;

class TNxStream : public NxStream
{
public:
    // The engine stream is not owned.
    explicit TNxStream(TStream* stream) : pStream(stream) {}

    NxU8 readByte() const override { return _Read<NxU8>(); }
    NxU16 readWord() const override { return _Read<NxU16>(); }
    NxU32 readDword() const override { return _Read<NxU32>(); }
    NxF32 readFloat() const override { return _Read<NxF32>(); }
    NxF64 readDouble() const override { return _Read<NxF64>(); }
    void readBuffer(void* buffer, NxU32 size) const override;

    NxStream& storeByte(NxU8 value) override { return _Write(value); }
    NxStream& storeWord(NxU16 value) override { return _Write(value); }
    NxStream& storeDword(NxU32 value) override { return _Write(value); }
    NxStream& storeFloat(NxF32 value) override { return _Write(value); }
    NxStream& storeDouble(NxF64 value) override { return _Write(value); }
    NxStream& storeBuffer(const void* buffer, NxU32 size) override;

private:
    // Reads size bytes; logs a short read under the operation's name and
    // zeroes what did not arrive.
    void _ReadBytes(void* data, int size, const char* prefix) const;
    void _WriteBytes(const void* data, int size, const char* prefix);

    template <class T>
    T _Read() const
    {
        T value{};
        _ReadBytes(&value, int(sizeof(T)), "TNxStream::_Read(): error: ");
        return value;
    }
    template <class T>
    NxStream& _Write(T value)
    {
        _WriteBytes(&value, int(sizeof(T)), "TNxStream::_Write(): error: ");
        return *this;
    }

    TStream* pStream;
};
