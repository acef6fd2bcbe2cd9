/*
 * Builds console values and turns them into numbers or text, with the type tag deciding which
 * words are read. The factories start from an all-zero value and fill only the words their type
 * uses. The conversions switch on that tag and fall back to -1 or empty text for a type they do
 * not handle, so a caller that must tell a real -1 from a fallback has to check the type first.
 */
#include "engine/system/variables/TVariableValue.h"

#include "core/system/Format.h"

#include <cinttypes>
#include <cstdio>

TVariableValue TVariableValue::Int(int value)
{
    TVariableValue result;
    result.type = TypeInt;
    result.scalar.integer = value;
    return result;
}

// Same storage as Int; the tag changes only how the value is printed and converted. Hex(255)
// prints as FF through ToString, while ToInt still gives 255.
TVariableValue TVariableValue::Hex(int value)
{
    TVariableValue result = Int(value);
    result.type = TypeHex;
    return result;
}

TVariableValue TVariableValue::Int64(int64_t value)
{
    TVariableValue result;
    result.type = TypeInt64;
    result.SetInt64(value);
    return result;
}

TVariableValue TVariableValue::Float(float value)
{
    TVariableValue result;
    result.type = TypeFloat;
    result.scalar.real = value;
    return result;
}

TVariableValue TVariableValue::Float4(float x, float y, float z, float w)
{
    TVariableValue result;
    result.type = TypeFloat4;
    result.x = x;
    result.y = y;
    result.z = z;
    result.w = w;
    return result;
}

TVariableValue TVariableValue::Name(TName value)
{
    TVariableValue result;
    result.type = TypeName;
    result.name = value;
    return result;
}

int TVariableValue::ToInt() const
{
    switch (type)
    {
    case TypeInt:
    case TypeHex:
        return scalar.integer;
    case TypeFloat:
        // The cast drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
        return static_cast<int>(scalar.real);
    case TypeName:
        return static_cast<int>(name.Value());
    default:
        return -1;
    }
}

float TVariableValue::ToFloat() const
{
    switch (type)
    {
    case TypeInt:
        return static_cast<float>(scalar.integer);
    case TypeInt64:
        return static_cast<float>(GetInt64());
    case TypeFloat:
        return scalar.real;
    default:
        return -1.0f;
    }
}

const char* TVariableValue::ToString() const
{
    switch (type)
    {
    case TypeInt:
        return __Format("%d", scalar.integer);
    case TypeInt64:
        return __Format("%" PRId64, GetInt64());
    case TypeFloat:
        return __Format("%f", scalar.real);
    case TypeFloat4:
        return __Format("%f,%f,%f,%f", x, y, z, w);
    case TypeName:
        return __Format("%s", name.asChar());
    case TypeHex:
        // %X takes an unsigned argument, so a negative integer prints as its bit pattern: -1 gives
        // FFFFFFFF.
        return __Format("%X", static_cast<unsigned>(scalar.integer));
    default:
        return "";
    }
}

namespace {

// "%f" without its trailing zeros and then without a trailing point:
// 1.500000 gives 1.5, 2.000000 gives 2.
void TrimmedFloat(char* buffer, size_t size, float value)
{
    snprintf(buffer, size, "%f", value);
    size_t length = strlen(buffer);
    // Without a point the zeros are significant or the text is "inf" or "nan", so it stays as it
    // is. With one, the point also stops the loop below: 100.000000 ends as 100, not 1.
    if (!strchr(buffer, '.'))
        return;
    while (length > 0 && buffer[length - 1] == '0')
        buffer[--length] = 0;
    if (length > 0 && buffer[length - 1] == '.')
        buffer[--length] = 0;
}

} // namespace

const char* TVariableValue::ToScriptText() const
{
    switch (type)
    {
    case TypeInt:
        return __Format("%d", scalar.integer);
    case TypeFloat:
        return __Format("%f", scalar.real);
    case TypeFloat4:
    {
        // All four components, so that `set` reads back the same w.
        char components[4][64];
        // The longest "%f" text of a float is 47 characters (sign, 39 digits, point, six
        // decimals), so 64 bytes hold it whole.
        TrimmedFloat(components[0], sizeof(components[0]), x);
        TrimmedFloat(components[1], sizeof(components[1]), y);
        TrimmedFloat(components[2], sizeof(components[2]), z);
        TrimmedFloat(components[3], sizeof(components[3]), w);
        return __Format("%s %s %s %s", components[0], components[1], components[2], components[3]);
    }
    case TypeName:
        return __Format("\"%s\"", name.asChar());
    default:
        return "";
    }
}
