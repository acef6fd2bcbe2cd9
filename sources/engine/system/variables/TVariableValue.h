#pragma once
// TVariableValue: the value of a console variable or of a script argument,
// seven 32-bit words: the type, a scalar (integer or float by type), four
// floats and a name. A 64-bit integer shares the words of x and y. The type
// says which words hold the value; the others stay 0.

#include "core/system/TName.h"

#include <cstdint>
#include <cstring>

struct TVariableValue
{
    enum TType : int32_t
    {
        TypeNone = 0,
        TypeInt = 1,
        TypeInt64 = 2,
        TypeFloat = 3,
        TypeFloat4 = 4,
        TypeName = 5,
        TypeHex = 6,
    };

    int32_t type = TypeNone;
    union
    {
        int32_t integer;
        float real;
    } scalar = {0};
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
    TName name;

    static TVariableValue Int(int value);
    static TVariableValue Hex(int value);
    static TVariableValue Int64(int64_t value);
    static TVariableValue Float(float value);
    static TVariableValue Float4(float x, float y, float z, float w);
    // A width and height as the device's size variables hold them.
    static TVariableValue Size(float width, float height) { return Float4(width, height, 0.0f, 1.0f); }
    static TVariableValue Name(TName value);

    int64_t GetInt64() const
    {
        int64_t value;
        memcpy(&value, &x, sizeof(value));
        return value;
    }
    void SetInt64(int64_t value) { memcpy(&x, &value, sizeof(value)); }

    // The integer of types 1 and 6, the truncated float of type 3, the name
    // value of type 5; -1 otherwise.
    int ToInt() const;
    // Types 1, 2 and 3 as a float; -1 otherwise.
    float ToFloat() const;

    // The text form ("%d", "%lld", "%f", "%f,%f,%f,%f", the name's text,
    // "%X"). The result lives in a rotating format buffer.
    const char* ToString() const;
    // The form a script reads back with `set`: numbers with their trailing
    // zeros trimmed, four floats as four numbers, names in double quotes;
    // empty for the types `set` cannot write. Rotating buffer as above.
    const char* ToScriptText() const;
};

static_assert(sizeof(TVariableValue) == 28, "a value is seven 32-bit words");
