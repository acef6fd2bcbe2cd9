/*
 * Turns an application's list of vertex elements into a declaration object, and maps each Direct3D
 * element type to the values GL needs to read it. Create copies the list up to its end marker and
 * checks each element on the way. The object is made only when they all pass, so its elements have
 * types with a row in the table. The end marker is not stored; GetDeclaration adds it back.
 */
#include "platform/d3d9/TVertexDeclaration9.h"

#include "platform/d3d9/D3D9Log.h"
#include "platform/d3d9/TDevice9.h"

namespace {

// Programs read every input as floats, so UBYTE4 and SHORT2/4 are converted
// unnormalised and D3DCOLOR is read as BGRA, normalised. UDEC3 and DEC3N fill
// the fourth component from the top two bits, where Direct3D gives 1.
const TDeclType9 declTypes[] = {
    {1, GL_FLOAT, GL_FALSE, 4},                           // FLOAT1
    {2, GL_FLOAT, GL_FALSE, 8},                           // FLOAT2
    {3, GL_FLOAT, GL_FALSE, 12},                          // FLOAT3
    {4, GL_FLOAT, GL_FALSE, 16},                          // FLOAT4
    {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4},              // D3DCOLOR
    {4, GL_UNSIGNED_BYTE, GL_FALSE, 4},                   // UBYTE4
    {2, GL_SHORT, GL_FALSE, 4},                           // SHORT2
    {4, GL_SHORT, GL_FALSE, 8},                           // SHORT4
    {4, GL_UNSIGNED_BYTE, GL_TRUE, 4},                    // UBYTE4N
    {2, GL_SHORT, GL_TRUE, 4},                            // SHORT2N
    {4, GL_SHORT, GL_TRUE, 8},                            // SHORT4N
    {2, GL_UNSIGNED_SHORT, GL_TRUE, 4},                   // USHORT2N
    {4, GL_UNSIGNED_SHORT, GL_TRUE, 8},                   // USHORT4N
    {4, GL_UNSIGNED_INT_2_10_10_10_REV, GL_FALSE, 4},     // UDEC3
    {4, GL_INT_2_10_10_10_REV, GL_TRUE, 4},               // DEC3N
    {2, GL_HALF_FLOAT, GL_FALSE, 4},                      // FLOAT16_2
    {4, GL_HALF_FLOAT, GL_FALSE, 8},                      // FLOAT16_4
};
// Type() uses the D3DDECLTYPE value as the index, so the rows must follow the enum's order. This
// checks their number, not their order.
static_assert(std::size(declTypes) == D3DDECLTYPE_UNUSED, "one row per D3DDECLTYPE");

constexpr UINT MaxElements = MAXD3DDECLLENGTH;

} // namespace

const TDeclType9* TVertexDeclaration9::Type(BYTE type)
{
    // The 17 rows answer to types 0 to 16; D3DDECLTYPE_UNUSED, which is 17, gives null like
    // anything above it.
    return type < std::size(declTypes) ? &declTypes[type] : nullptr;
}

TVertexDeclaration9* TVertexDeclaration9::Create(TDevice9* device, const D3DVERTEXELEMENT9* given)
{
    if (!given)
    {
        D3D9Log::Write(D3D9Log::Error, "CreateVertexDeclaration", "no elements");
        return nullptr;
    }
    std::vector<D3DVERTEXELEMENT9> elements;
    // A list that starts with the end marker is accepted and gives a declaration without elements.
    for (UINT i = 0; given[i].Stream != 0xFF; ++i)
    {
        const D3DVERTEXELEMENT9& element = given[i];
        // The index is tested before the element is used. With a limit of 64, elements 0 to 63
        // pass and entry 64 has to be the end marker.
        if (i >= MaxElements)
        {
            D3D9Log::Write(D3D9Log::Error, "CreateVertexDeclaration", "more than %u elements, or no end marker",
                           MaxElements);
            return nullptr;
        }
        if (element.Stream >= TDevice9::MaxStreams)
        {
            D3D9Log::Write(D3D9Log::Error, "CreateVertexDeclaration", "element %u reads stream %u; streams are 0 to 15",
                           i, element.Stream);
            return nullptr;
        }
        if (!Type(element.Type))
        {
            D3D9Log::Write(D3D9Log::Error, "CreateVertexDeclaration", "element %u has type %u, which is no D3DDECLTYPE",
                           i, element.Type);
            return nullptr;
        }
        // D3DDECLUSAGE_SAMPLE is the last usage in the enum, so anything above it is no usage at
        // all.
        if (element.Usage > D3DDECLUSAGE_SAMPLE || element.UsageIndex > 15)
        {
            D3D9Log::Write(D3D9Log::Error, "CreateVertexDeclaration", "element %u has usage %u index %u", i,
                           element.Usage, element.UsageIndex);
            return nullptr;
        }
        if (element.Offset % 4)
        {
            D3D9Log::Write(D3D9Log::Error, "CreateVertexDeclaration",
                           "element %u starts at offset %u, not a multiple of 4", i, element.Offset);
            return nullptr;
        }
        // Usage and index together must be unique across all streams: a second TEXCOORD 0 is
        // refused even if it reads another stream. Only earlier elements need comparing, since
        // each new one is checked as it arrives.
        for (const D3DVERTEXELEMENT9& earlier : elements)
            if (earlier.Usage == element.Usage && earlier.UsageIndex == element.UsageIndex)
            {
                D3D9Log::Write(D3D9Log::Error, "CreateVertexDeclaration", "usage %u index %u appears twice",
                               element.Usage, element.UsageIndex);
                return nullptr;
            }
        elements.push_back(element);
    }
    // Nothing is allocated until the checks are over, so the early returns have nothing to free.
    TVertexDeclaration9* declaration = new TVertexDeclaration9(device);
    declaration->elements = std::move(elements);
    return declaration;
}

HRESULT TVertexDeclaration9::GetDevice(IDirect3DDevice9** result)
{
    if (!result)
        return D3DERR_INVALIDCALL;
    device->AddRef();
    *result = device;
    return D3D_OK;
}

// Call it with a null result to learn the size, then again with a buffer. The buffer must hold
// that many entries, as the incoming *count is not read.
HRESULT TVertexDeclaration9::GetDeclaration(D3DVERTEXELEMENT9* result, UINT* count)
{
    if (!count)
        return D3DERR_INVALIDCALL;
    // Counts the end marker: 3 elements give 4, with the marker written to result[3].
    const UINT total = static_cast<UINT>(elements.size() + 1);
    if (result)
    {
        for (UINT i = 0; i + 1 < total; ++i)
            result[i] = elements[i];
        result[total - 1] = D3DDECL_END();
    }
    *count = total;
    return D3D_OK;
}
