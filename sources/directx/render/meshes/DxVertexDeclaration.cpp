/*
 * Translates an engine vertex format into a Direct3D declaration and tests whether its elements
 * fit the stride. Both functions read the tables below by engine type, so the two tables must stay
 * in step. Check reports a bad element count while Build clamps it, which keeps Build inside its
 * output array even for a format that was not checked.
 */
#include "directx/render/meshes/DxVertexDeclaration.h"

#include <cstdio>

namespace DxVertexDeclaration
{

namespace
{

// Engine element type -> Direct3D declaration type; index 0 is unused.
constexpr BYTE DeclarationType[TVertexFormat::TypeCount] = {
    0,
    D3DDECLTYPE_FLOAT1,
    D3DDECLTYPE_FLOAT2,
    D3DDECLTYPE_FLOAT3,
    D3DDECLTYPE_FLOAT4,
    D3DDECLTYPE_D3DCOLOR,
    D3DDECLTYPE_UBYTE4,
    D3DDECLTYPE_SHORT2,
    D3DDECLTYPE_SHORT4,
    D3DDECLTYPE_UBYTE4N,
    D3DDECLTYPE_SHORT2N,
    D3DDECLTYPE_SHORT4N,
    D3DDECLTYPE_USHORT2N,
    D3DDECLTYPE_USHORT4N,
    D3DDECLTYPE_DEC3N,
    D3DDECLTYPE_FLOAT16_2,
    D3DDECLTYPE_FLOAT16_4,
};

// Bytes of each declaration type above.
constexpr WORD DeclarationSize[TVertexFormat::TypeCount] = {0, 4, 8, 12, 16, 4, 4, 4, 8, 4, 4, 8, 4, 8, 4, 4, 8};

} // namespace

// Types 3, 5 and 2 (12, 4 and 8 bytes) get the offsets 0, 12 and 16, and the result is 4 with the
// end marker.
int Build(const TVertexFormat& format, D3DVERTEXELEMENT9* elements)
{
    int count = format.count;
    if (count < 0)
        count = 0;
    if (count > TVertexFormat::MaxElements)
        count = TVertexFormat::MaxElements;
    WORD offset = 0;
    for (int i = 0; i < count; ++i)
    {
        const TVertexElement& element = format.aElement[i];
        D3DVERTEXELEMENT9& out = elements[i];
        out = {};
        out.Stream = 0;
        out.Offset = offset;
        out.Method = D3DDECLMETHOD_DEFAULT;
        // Engine usages count from 1 and Direct3D's from 0; values outside 1 to 14 become 0, the
        // position usage.
        out.Usage = static_cast<BYTE>(element.usage >= 1 && element.usage <= 14 ? element.usage - 1 : 0);
        out.UsageIndex = static_cast<BYTE>(element.usageIndex & 0xFF);
        if (element.type >= 1 && element.type < TVertexFormat::TypeCount)
        {
            out.Type = DeclarationType[element.type];
            offset = static_cast<WORD>(offset + DeclarationSize[element.type]);
        }
        else
            out.Type = 0;
    }
    elements[count] = D3DDECL_END();
    return count + 1;
}

// The text is written into the caller's buffer and that same pointer is returned, so it lasts as
// long as the buffer.
const char* Check(const TVertexFormat& format, char* reason, size_t room)
{
    if (format.count < 0 || format.count > TVertexFormat::MaxElements)
    {
        snprintf(reason, room, "%d vertex elements, at most %d fit", format.count, TVertexFormat::MaxElements);
        return reason;
    }
    int bytes = 0;
    for (int i = 0; i < format.count; ++i)
    {
        const int type = format.aElement[i].type;
        if (type >= 1 && type < TVertexFormat::TypeCount)
            bytes += DeclarationSize[type];
    }
    // Unused bytes are accepted: 24 bytes pass in a stride of 32.
    if (bytes > format.stride)
    {
        snprintf(reason, room, "vertex elements of %d bytes in a stride of %d", bytes, format.stride);
        return reason;
    }
    return nullptr;
}

} // namespace DxVertexDeclaration
