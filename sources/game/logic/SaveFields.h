#pragma once
// The field-by-field writer and reader of a game object's saved payload:
// each transfer names its field, the first one that fails logs the owner's
// prefix with "save context write error (field)", "save context write flag
// error (field)", "load context read error (field)" or "load context read
// flag error (field)", and every later transfer does nothing. A matrix, vector
// or float read that is not finite fails like a short read: stored poses go
// into the scene and the physics as they stand.
#include "core/math/TMatrix.h"
#include "core/system/TSystemLog.h"
#include "qgame/savegame/TGameSaveContext.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace SaveFields {

inline bool Finite(const TVector& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

inline bool Finite(const TMatrix& matrix)
{
    return std::all_of(std::begin(matrix.m), std::end(matrix.m), [](float value) { return std::isfinite(value); });
}

class TWriter
{
public:
    TWriter(TGameSaveContext& context, const char* prefix) : context(context), prefix(prefix) {}

    void Int(int32_t value, const char* field) { _Check(!failed && context.WriteInt(value), "", field); }
    void Float(float value, const char* field) { _Check(!failed && context.WriteFloat(value), "", field); }
    void Vector(const TVector& value, const char* field) { _Check(!failed && context.WriteVector(value), "", field); }
    void Matrix(const TMatrix& value, const char* field) { _Check(!failed && context.WriteMatrix(value), "", field); }
    void Flag(bool value, const char* field) { _Check(!failed && context.WriteFlag(value ? 1 : 0), "flag ", field); }

    // 0, or 1 once a transfer failed.
    int Failed() const { return failed ? 1 : 0; }

private:
    void _Check(bool failure, const char* kind, const char* field)
    {
        if (!failure)
            return;
        failed = true;
        LOG_ERROR(prefix, "save context write %serror (%s)", kind, field);
    }

    TGameSaveContext& context;
    const char* prefix;
    bool failed = false;
};

class TReader
{
public:
    TReader(TGameSaveContext& context, const char* prefix) : context(context), prefix(prefix) {}

    void Int(int32_t& value, const char* field)
    {
        int32_t read = 0;
        if (_Check(!failed && context.ReadInt(read), "", field))
            value = read;
    }
    void Float(float& value, const char* field)
    {
        float read = 0.0f;
        if (_Check(!failed && (context.ReadFloat(read) || !std::isfinite(read)), "", field))
            value = read;
    }
    // A float as stored, finite or not: for a field its owner checks.
    void RawFloat(float& value, const char* field)
    {
        float read = 0.0f;
        if (_Check(!failed && context.ReadFloat(read), "", field))
            value = read;
    }
    void Vector(TVector& value, const char* field)
    {
        TVector read{};
        if (_Check(!failed && (context.ReadVector(read) || !Finite(read)), "", field))
            value = read;
    }
    void Matrix(TMatrix& value, const char* field)
    {
        TMatrix read(1.0f);
        if (_Check(!failed && (context.ReadMatrix(read) || !Finite(read)), "", field))
            value = read;
    }
    // The stored byte as 0 or 1; 0 once a transfer failed.
    int32_t Flag(const char* field)
    {
        int32_t read = 0;
        if (!_Check(!failed && context.ReadFlag(read), "flag ", field))
            return 0;
        return read ? 1 : 0;
    }

    int Failed() const { return failed ? 1 : 0; }

private:
    // True while nothing failed.
    bool _Check(bool failure, const char* kind, const char* field)
    {
        if (failed)
            return false;
        if (!failure)
            return true;
        failed = true;
        LOG_ERROR(prefix, "load context read %serror (%s)", kind, field);
        return false;
    }

    TGameSaveContext& context;
    const char* prefix;
    bool failed = false;
};

// A stored tree index names one of the level's trees, or none (-1). A
// level without trees keeps the record's starting 0 for none, unlogged;
// any other index outside the array loads as none with the owner's prefix
// and "invalid tree N (field)".
inline int32_t CheckedTree(int32_t index, int treeCount, const char* prefix, const char* field)
{
    if (index == -1 || (index >= 0 && index < treeCount))
        return index;
    if (index == 0)
        return -1;
    LOG_ERROR(prefix, "invalid tree %d (%s)", index, field);
    return -1;
}

} // namespace SaveFields
