#pragma once
// TVertexFormat: the layout of one vertex, as mesh data and dynamic mesh data
// carry it: the stride, up to 16 elements (name, usage, type, usage index)
// and a key naming the layout together with four transform names. The back
// end builds its vertex declaration from the elements, in order, each
// advancing the offset by its type's size, and picks shader variants by the
// key.
//
// Element types 1 to 16 are float1 to float4, colour, ubyte4, short2,
// short4, ubyte4n, short2n, short4n, ushort2n, ushort4n, dec3n, half2 and
// half4 (dec3n is one 32-bit word); a type outside 0..16 has size 0.

#include "core/system/TName.h"

#include <cstddef>
#include <cstdint>

struct TVertexElement
{
    TName name;
    int32_t usage = 0;
    int32_t type = 0;
    int32_t usageIndex = 0;

    // The codes layouts are written with: usages are the declaration usages
    // plus one, types as listed above.
    static constexpr int UsagePosition = 1;
    static constexpr int UsageNormal = 4;
    static constexpr int UsageTexCoord = 6;
    static constexpr int UsageColor = 11;
    static constexpr int TypeFloat2 = 2;
    static constexpr int TypeFloat3 = 3;
    static constexpr int TypeColor = 5;
    static constexpr int TypeShort2 = 7;
    static constexpr int TypeHalf4 = 8;
};

static_assert(sizeof(TVertexElement) == 16, "an element is four 32-bit words");

struct TVertexFormat
{
    static constexpr int MaxElements = 16;
    static constexpr int TypeCount = 17;
    static constexpr int TransformCount = 4;

    // Bytes of an element type; 0 outside 0..16.
    static int TypeSize(int type);
    // Interns the seven transform names.
    static void InternNames();
    // The format with "_transform_normal" as its first transform name and no
    // elements.
    static const TVertexFormat& GetDefault();

    // Replaces the elements with count records, sums the stride and makes the
    // key; more than 16 elements are fatal ("count too big").
    static void Set(TVertexFormat* format, int count, const TVertexElement* elements);
    // The layout of TPosTexColorVertex: "__Pos" three floats, "__TexCoord"
    // two floats and "__Color" a packed colour.
    static void SetPosTexCoordColor(TVertexFormat* format);

    int32_t stride = 0;
    int32_t count = 0;
    TVertexElement aElement[MaxElements] = {};
    // "t0.t1.t2.t3|" then "name:uutttii|" per element, as a name.
    TName key;
    TName aTransform[TransformCount] = {};
};

// The back end reads the record word by word: stride, count, the elements,
// then the key and the transform names.
static_assert(sizeof(TVertexFormat) == 8 + TVertexFormat::MaxElements * 16 + 5 * 4, "the vertex format's words");
static_assert(offsetof(TVertexFormat, aElement) == 8 && offsetof(TVertexFormat, key) == 264,
              "the elements follow the stride and count, the key follows the elements");
