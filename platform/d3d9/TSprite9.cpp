/*
 * Queues textured screen rectangles and draws them in batches through the Direct3D device. Begin
 * stores the flags, Draw turns each request into four corners in a list, and Flush or End sends
 * the list through one dynamic vertex buffer. _DrawQuads expands the corners to triangles and
 * issues one draw for each run of equal textures, normally with the caller's device state saved
 * around it. The flags given to Begin hold until End, since they decide texture references, state
 * changes and sorting alike. OnLostDevice and OnResetDevice drop and remake the vertex buffer
 * around a device reset.
 */
#include "platform/d3d9/TSprite9.h"

#include "platform/d3d9/D3D9Log.h"
#include "platform/d3d9/D3D9ShaderBlob.h"

#include <algorithm>
#include <cstring>

namespace {

// Quads drawn from one fill of the vertex buffer.
constexpr UINT QuadsPerFill = 512;
// Two separate triangles with no index buffer. A full fill is 512 * 6 = 3072 vertices of 24 bytes,
// or 73728 bytes.
constexpr UINT VerticesPerQuad = 6;

// Screen positions to clip space: vc[0] holds 2 / width, 2 / height and the
// viewport's origin. Edges lie half a pixel before the pixel centres, so a
// quad at a whole position shows its texels one a pixel.
const char* const VertexProgramText = R"(
in vec4 POSITION0;
in vec4 COLOR0;
in vec2 TEXCOORD0;
uniform vec4 vc[1];
out vec4 colour;
out vec2 uv;
void main()
{
    vec2 screen = POSITION0.xy - vc[0].zw - vec2(0.5);
    gl_Position = vec4(screen.x * vc[0].x - 1.0, 1.0 - screen.y * vc[0].y, POSITION0.z, 1.0);
    colour = COLOR0;
    uv = TEXCOORD0;
}
)";

// The vertex colour multiplies the texel, so opaque white leaves the texture unchanged and the
// colour's alpha fades the whole quad.
const char* const PixelProgramText = R"(
uniform sampler2D s0;
in vec4 colour;
in vec2 uv;
out vec4 COLOR0;
void main()
{
    COLOR0 = colour * texture(s0, uv);
}
)";

// Must name every render state that _SetState sets: one set there but missing here would stay
// changed for the caller after a flush. The same holds for the sampler list below.
const D3DRENDERSTATETYPE SavedRenderStates[] = {
    D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND,        D3DRS_DESTBLEND,         D3DRS_BLENDOP,
    D3DRS_SEPARATEALPHABLENDENABLE, D3DRS_ALPHATESTENABLE, D3DRS_ZENABLE,    D3DRS_ZWRITEENABLE,
    D3DRS_CULLMODE,         D3DRS_STENCILENABLE,  D3DRS_FILLMODE,          D3DRS_COLORWRITEENABLE,
    D3DRS_SCISSORTESTENABLE, D3DRS_SRGBWRITEENABLE,
};
const D3DSAMPLERSTATETYPE SavedSamplerStates[] = {
    D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV, D3DSAMP_MAGFILTER, D3DSAMP_MINFILTER, D3DSAMP_MIPFILTER, D3DSAMP_SRGBTEXTURE,
};
// Derived from the lists, so TSavedState's arrays and loops follow when an entry is added.
constexpr size_t RenderStateCount = sizeof(SavedRenderStates) / sizeof(SavedRenderStates[0]);
constexpr size_t SamplerStateCount = sizeof(SavedSamplerStates) / sizeof(SavedSamplerStates[0]);

} // namespace

// Reads the device state when constructed and puts it back when destroyed, so Flush restores it on
// every way out of the drawing, failed draws included.
struct TSprite9::TSavedState
{
    explicit TSavedState(IDirect3DDevice9* device) : device(device)
    {
        for (size_t i = 0; i < RenderStateCount; ++i)
            device->GetRenderState(SavedRenderStates[i], &renderStates[i]);
        for (size_t i = 0; i < SamplerStateCount; ++i)
            device->GetSamplerState(0, SavedSamplerStates[i], &samplerStates[i]);
        // These getters and the texture and stream ones below add a reference to what they return;
        // the destructor gives it back.
        device->GetVertexDeclaration(&declaration);
        device->GetVertexShader(&vertexProgram);
        device->GetPixelShader(&pixelProgram);
        device->GetVertexShaderConstantF(0, constant, 1);
        device->GetTexture(0, &texture);
        device->GetStreamSource(0, &stream, &streamOffset, &streamStride);
    }
    ~TSavedState()
    {
        for (size_t i = 0; i < RenderStateCount; ++i)
            device->SetRenderState(SavedRenderStates[i], renderStates[i]);
        for (size_t i = 0; i < SamplerStateCount; ++i)
            device->SetSamplerState(0, SavedSamplerStates[i], samplerStates[i]);
        device->SetVertexDeclaration(declaration);
        device->SetVertexShader(vertexProgram);
        device->SetPixelShader(pixelProgram);
        device->SetVertexShaderConstantF(0, constant, 1);
        device->SetTexture(0, texture);
        device->SetStreamSource(0, stream, streamOffset, streamStride);
        // Released only after being set on the device again, so each object is still alive when it
        // is bound. Slots that were empty came back null and are skipped.
        for (IUnknown* held : {static_cast<IUnknown*>(declaration), static_cast<IUnknown*>(vertexProgram),
                               static_cast<IUnknown*>(pixelProgram), static_cast<IUnknown*>(texture),
                               static_cast<IUnknown*>(stream)})
            if (held)
                held->Release();
    }
    // A copy would release the held objects a second time.
    TSavedState(const TSavedState&) = delete;
    TSavedState& operator=(const TSavedState&) = delete;

    // Not referenced here: the sprite's own reference outlasts this object, which lives only
    // inside Flush.
    IDirect3DDevice9* device;
    DWORD renderStates[RenderStateCount] = {};
    DWORD samplerStates[SamplerStateCount] = {};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    IDirect3DVertexShader9* vertexProgram = nullptr;
    IDirect3DPixelShader9* pixelProgram = nullptr;
    // Only the first constant register is kept, the one _SetState overwrites with the viewport
    // scale.
    float constant[4] = {};
    IDirect3DBaseTexture9* texture = nullptr;
    IDirect3DVertexBuffer9* stream = nullptr;
    UINT streamOffset = 0;
    UINT streamStride = 0;
};

HRESULT D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite)
{
    if (!device || !sprite)
    {
        D3D9_ERROR("a device and a place for the sprite are required");
        return D3DERR_INVALIDCALL;
    }
    *sprite = nullptr;
    // The first creation goes through the same call as a reset. On failure the sprite is released,
    // which also frees whatever objects were made before the failing one.
    TSprite9* made = new TSprite9(device);
    if (FAILED(made->OnResetDevice()))
    {
        made->Release();
        return E_FAIL;
    }
    *sprite = made;
    return D3D_OK;
}

TSprite9::TSprite9(IDirect3DDevice9* device) : device(device)
{
    device->AddRef();
}

TSprite9::~TSprite9()
{
    // Quads still queued may hold texture references, so they go first. The device goes last,
    // after the objects made from it.
    _ReleaseQuads();
    for (IUnknown* object : {static_cast<IUnknown*>(buffer), static_cast<IUnknown*>(declaration),
                             static_cast<IUnknown*>(vertexProgram), static_cast<IUnknown*>(pixelProgram)})
        if (object)
            object->Release();
    device->Release();
}

HRESULT TSprite9::QueryInterface(REFIID riid, void** object)
{
    return _Answer(riid, object, {IID_IDirect3DUnknown9, IID_ID3DXSprite});
}

HRESULT TSprite9::GetDevice(IDirect3DDevice9** result)
{
    if (!result)
        return D3DERR_INVALIDCALL;
    device->AddRef();
    *result = device;
    return D3D_OK;
}

// Makes only what is missing, so it serves the first creation, a reset (where just the buffer is
// gone) and a retry after a partial failure. The buffer comes last, so a non-null buffer means the
// declaration and both programs exist too; Flush relies on that.
HRESULT TSprite9::_CreateObjects()
{
    if (!declaration)
    {
        // Must match TVertex: position at byte 0, colour at 12, texture coordinates at 16.
        const D3DVERTEXELEMENT9 elements[] = {
            {0, offsetof(TVertex, x), D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
            {0, offsetof(TVertex, color), D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
            {0, offsetof(TVertex, u), D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
            D3DDECL_END()};
        if (FAILED(device->CreateVertexDeclaration(elements, &declaration)))
            return E_FAIL;
    }
    if (!vertexProgram)
    {
        const std::vector<DWORD> blob = D3D9ShaderBlob::Build(D3D9ShaderBlob::Vertex, VertexProgramText);
        if (FAILED(device->CreateVertexShader(blob.data(), &vertexProgram)))
            return E_FAIL;
    }
    if (!pixelProgram)
    {
        const std::vector<DWORD> blob = D3D9ShaderBlob::Build(D3D9ShaderBlob::Pixel, PixelProgramText);
        if (FAILED(device->CreatePixelShader(blob.data(), &pixelProgram)))
            return E_FAIL;
    }
    // The dynamic usage is what permits the discarding locks in _DrawQuads.
    if (!buffer && FAILED(device->CreateVertexBuffer(QuadsPerFill * VerticesPerQuad * sizeof(TVertex),
                                                      D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT,
                                                      &buffer, nullptr)))
    {
        buffer = nullptr;
        return E_FAIL;
    }
    return D3D_OK;
}

HRESULT TSprite9::OnLostDevice()
{
    // End comes before the buffer is released because it flushes the queue, and a flush needs the
    // buffer. The device cannot be reset while a default-pool buffer is still held.
    if (begun)
        End();
    if (buffer)
    {
        buffer->Release();
        buffer = nullptr;
    }
    lost = true;
    return D3D_OK;
}

HRESULT TSprite9::OnResetDevice()
{
    // Cleared even if creation then fails; Flush still refuses to draw because the buffer is null.
    lost = false;
    const HRESULT hr = _CreateObjects();
    if (FAILED(hr))
        D3D9_ERROR("the sprite's device objects cannot be made");
    return hr;
}

HRESULT TSprite9::Begin(DWORD newFlags)
{
    if (begun)
    {
        D3D9_ERROR("the sprite is already begun");
        return D3DERR_INVALIDCALL;
    }
    // No device state changes here; that waits for the flush. The queue is empty at this point, so
    // no quad was queued under different flags.
    flags = newFlags;
    begun = true;
    return D3D_OK;
}

HRESULT TSprite9::Draw(IDirect3DTexture9* texture, const RECT* sourceRect, const D3DXVECTOR3* center,
                       const D3DXVECTOR3* position, D3DCOLOR color)
{
    if (!begun || !texture)
    {
        D3D9_ERROR(!begun ? "draws happen between Begin and End" : "a texture is required");
        return D3DERR_INVALIDCALL;
    }
    D3DSURFACE_DESC desc{};
    // The size divides the texture coordinates below, so a zero width or height is turned away.
    if (FAILED(texture->GetLevelDesc(0, &desc)) || desc.Width == 0 || desc.Height == 0)
        return D3DERR_INVALIDCALL;
    RECT source = {0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
    if (sourceRect)
        source = *sourceRect;
    // The centre is only subtracted. With position (100, 50), centre (10, 0) and source {64, 0,
    // 128, 32} of a 256 by 128 texture, the quad spans x 90 to 154 and y 50 to 82, with u 0.25 to
    // 0.5 and v 0 to 0.25.
    const float x = (position ? position->x : 0.0f) - (center ? center->x : 0.0f);
    const float y = (position ? position->y : 0.0f) - (center ? center->y : 0.0f);
    const float z = position ? position->z : 0.0f;
    const float right = x + static_cast<float>(source.right - source.left);
    const float bottom = y + static_cast<float>(source.bottom - source.top);
    const float u0 = static_cast<float>(source.left) / desc.Width;
    const float v0 = static_cast<float>(source.top) / desc.Height;
    const float u1 = static_cast<float>(source.right) / desc.Width;
    const float v1 = static_cast<float>(source.bottom) / desc.Height;
    // Corners run top left, top right, bottom left, bottom right; the order table in _DrawQuads
    // depends on this.
    TQuad quad{texture, {{x, y, z, color, u0, v0}, {right, y, z, color, u1, v0},
                         {x, bottom, z, color, u0, v1}, {right, bottom, z, color, u1, v1}}};
    // The reference keeps the texture alive until _ReleaseQuads. With the flag set, the caller
    // must keep it alive until the flush.
    if (!(flags & D3DXSPRITE_DO_NOT_ADDREF_TEXTURE))
        texture->AddRef();
    quads.push_back(quad);
    return D3D_OK;
}

void TSprite9::_ReleaseQuads()
{
    // Tests the same flag as Draw, so references taken and given back stay balanced.
    if (!(flags & D3DXSPRITE_DO_NOT_ADDREF_TEXTURE))
        for (TQuad& quad : quads)
            quad.texture->Release();
    quads.clear();
}

void TSprite9::_SetState()
{
    // The flag spares only the render and sampler states. The constant, declaration, programs and
    // stream below are set regardless, since the quads cannot be drawn without them.
    if (!(flags & D3DXSPRITE_DONOTMODIFY_RENDERSTATE))
    {
        const bool blend = (flags & D3DXSPRITE_ALPHABLEND) != 0;
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, blend ? TRUE : FALSE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
        device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
        device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
        device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
        device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
        device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
        device->SetRenderState(D3DRS_SRGBWRITEENABLE, FALSE);
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
        device->SetSamplerState(0, D3DSAMP_SRGBTEXTURE, FALSE);
    }
    D3DVIEWPORT9 viewport{};
    device->GetViewport(&viewport);
    // For an 800 by 600 viewport at the origin the x scale is 2 / 800 = 0.0025, so the program
    // takes x = 400.5 to (400.5 - 0.5) * 0.0025 - 1 = 0, the middle. The lower limit of 1 avoids a
    // division by zero.
    const float scale[4] = {2.0f / std::max<DWORD>(viewport.Width, 1), 2.0f / std::max<DWORD>(viewport.Height, 1),
                            static_cast<float>(viewport.X), static_cast<float>(viewport.Y)};
    device->SetVertexShaderConstantF(0, scale, 1);
    device->SetVertexDeclaration(declaration);
    device->SetVertexShader(vertexProgram);
    device->SetPixelShader(pixelProgram);
    device->SetStreamSource(0, buffer, 0, sizeof(TVertex));
}

HRESULT TSprite9::_DrawQuads()
{
    // Sorting by texture address gathers equal textures into one run: A, B, A takes three draws
    // unsorted and two sorted. The stable sort keeps the queued order within each texture, but
    // quads of different textures may change places.
    if (flags & D3DXSPRITE_SORT_TEXTURE)
        std::stable_sort(quads.begin(), quads.end(),
                         [](const TQuad& a, const TQuad& b) { return a.texture < b.texture; });
    _SetState();
    HRESULT result = D3D_OK;
    size_t start = 0;
    while (start < quads.size() && SUCCEEDED(result))
    {
        // 1200 quads go out in fills of 512, 512 and 176.
        const size_t count = std::min<size_t>(QuadsPerFill, quads.size() - start);
        void* data = nullptr;
        // Discarding gives the fill fresh memory, so earlier draws that still read the previous
        // contents are not disturbed.
        if (FAILED(buffer->Lock(0, static_cast<UINT>(count * VerticesPerQuad * sizeof(TVertex)), &data,
                                D3DLOCK_DISCARD)))
            return E_FAIL;
        TVertex* vertices = static_cast<TVertex*>(data);
        for (size_t i = 0; i < count; ++i)
        {
            const TVertex* corner = quads[start + i].corners;
            // Two triangles: top left, top right, bottom left; top right,
            // bottom right, bottom left.
            const int order[VerticesPerQuad] = {0, 1, 2, 1, 3, 2};
            for (UINT k = 0; k < VerticesPerQuad; ++k)
                vertices[i * VerticesPerQuad + k] = corner[order[k]];
        }
        // The buffer must be unlocked before the draws below read from it.
        buffer->Unlock();
        // One draw per run of quads with the same texture.
        size_t run = 0;
        while (run < count && SUCCEEDED(result))
        {
            IDirect3DTexture9* texture = quads[start + run].texture;
            size_t end = run + 1;
            while (end < count && quads[start + end].texture == texture)
                ++end;
            device->SetTexture(0, texture);
            // Vertices count from the start of this fill, not of the queue. A run with run = 3 and
            // end = 5 starts at vertex 18 and draws 4 triangles. A failed draw ends both loops.
            result = device->DrawPrimitive(D3DPT_TRIANGLELIST, static_cast<UINT>(run * VerticesPerQuad),
                                           static_cast<UINT>((end - run) * 2));
            run = end;
        }
        start += count;
    }
    return result;
}

HRESULT TSprite9::Flush()
{
    if (!begun)
    {
        D3D9_ERROR("flushes happen between Begin and End");
        return D3DERR_INVALIDCALL;
    }
    // An empty flush returns before any state is saved or set, and succeeds even while the device
    // is lost.
    if (quads.empty())
        return D3D_OK;
    HRESULT result = D3D_OK;
    if (lost || !buffer)
    {
        D3D9_ERROR("the sprite has lost its device objects; OnResetDevice makes them again");
        result = D3DERR_INVALIDCALL;
    }
    else if (flags & D3DXSPRITE_DONOTSAVESTATE)
        result = _DrawQuads();
    else
    {
        // Goes out of scope before _ReleaseQuads, so the caller's texture is bound again before
        // the quads' references are dropped.
        TSavedState saved(device);
        result = _DrawQuads();
    }
    // The queue is emptied whether or not drawing succeeded, so failed quads are not tried again.
    _ReleaseQuads();
    return result;
}

HRESULT TSprite9::End()
{
    if (!begun)
    {
        D3D9_ERROR("the sprite is not begun");
        return D3DERR_INVALIDCALL;
    }
    // Flush refuses to run once begun is false, so the flag is cleared afterwards, and even when
    // the flush fails.
    const HRESULT result = Flush();
    begun = false;
    return result;
}
