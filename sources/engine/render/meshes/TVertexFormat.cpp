/*
 * Turns a list of vertex elements into a layout record: the elements copied in order, their byte
 * sizes summed into a stride, and a key built as text and interned, so layouts that agree in
 * transform names and elements get the same key. Set does the work, and both the default format
 * and the position, texture coordinate and colour format go through it. It reads the transform
 * names already in the record, so these must be filled in before the call.
 */
#include "engine/render/meshes/TVertexFormat.h"

#include "core/system/Abort.h"
#include "core/system/Format.h"

#include <cassert>

namespace {

// Type 14 (dec3n) packs three signed 10-bit components into one 32-bit word.
constexpr int TypeSizes[] = {0, 4, 8, 12, 16, 4, 4, 4, 8, 4, 4, 8, 4, 8, 4, 4, 8};
static_assert(sizeof(TypeSizes) / sizeof(TypeSizes[0]) == TVertexFormat::TypeCount, "one size per element type");

constexpr const char* TransformNames[] = {
    "_transform_normal",    "_transform_instance",  "_transform_blendshape", "_transform_softbind1",
    "_transform_softbind2", "_transform_softbind3", "_transform_softbind4",
};

// The comma expression runs InternNames during static initialization and leaves 0 as the value.
[[maybe_unused]] const int s_NamesInterned = (TVertexFormat::InternNames(), 0);

} // namespace

int TVertexFormat::TypeSize(int type)
{
    // The back end's declaration gives such an element no room either.
    if (type < 0 || type >= TypeCount)
        return 0;
    return TypeSizes[type];
}

void TVertexFormat::InternNames()
{
    for (const char* text : TransformNames)
        TName(text, 1);
}

const TVertexFormat& TVertexFormat::GetDefault()
{
    static const TVertexFormat format = [] {
        TVertexFormat made;
        made.aTransform[0] = TName(TransformNames[0], 1);
        Set(&made, 0, nullptr);
        return made;
    }();
    return format;
}

void TVertexFormat::Set(TVertexFormat* format, int count, const TVertexElement* elements)
{
    assert(count >= 0);
    if (count > MaxElements)
        ABORT("TVertexFormat::Set", "count too big");
    format->stride = 0;
    format->count = 0;
    // With a count of 0 the elements pointer is not read, so it may be null, as GetDefault passes
    // it.
    for (int i = 0; i < count; ++i)
    {
        format->aElement[format->count++] = elements[i];
        format->stride += TypeSize(elements[i].type);
    }

    const TName* transform = format->aTransform;
    TName key(__Format("%s.%s.%s.%s|", transform[0].asChar(), transform[1].asChar(), transform[2].asChar(),
                       transform[3].asChar()),
              1);
    for (int i = 0; i < format->count; ++i)
    {
        const TVertexElement& element = format->aElement[i];
        // The codes print as two-digit hex: the colour element, with usage 11, type 5 and index 0,
        // adds "__Color:0b0500|".
        key = TName(__Format("%s%s:%02x%02x%02x|", key.asChar(), element.name.asChar(), element.usage, element.type,
                             element.usageIndex),
                    1);
    }
    format->key = key;
}

void TVertexFormat::SetPosTexCoordColor(TVertexFormat* format)
{
    using E = TVertexElement;
    // The stride comes to 12 + 8 + 4 = 24, the size of TPosTexColorVertex.
    const TVertexElement elements[] = {
        {TName("__Pos", 1), E::UsagePosition, E::TypeFloat3, 0},
        {TName("__TexCoord", 1), E::UsageTexCoord, E::TypeFloat2, 0},
        {TName("__Color", 1), E::UsageColor, E::TypeColor, 0},
    };
    Set(format, 3, elements);
}
