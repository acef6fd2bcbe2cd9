/*
 * Copies and fills surfaces along two routes. UpdateSurface, UpdateTexture and GetRenderTargetData
 * copy bytes between the stores' CPU copies, while StretchRect and ColorFill work on the GPU
 * through scratchFramebuffers. Every method checks its arguments before MakeCurrent, so a refused
 * call changes nothing. The GPU methods change framebuffer and scissor state behind the _Apply
 * methods, so they set the matching dirty bits before they return.
 */
#include "platform/d3d9/D3D9Log.h"
#include "platform/d3d9/TDevice9.h"
#include "platform/d3d9/TFormat9.h"
#include "platform/d3d9/TSurface9.h"
#include "platform/d3d9/TTexture9.h"

#include <cstring>

namespace {

bool InSystemMemory(const TTextureStore9& store)
{
    return store.Desc().pool == D3DPOOL_SYSTEMMEM || store.Desc().pool == D3DPOOL_SCRATCH;
}

} // namespace

// Copies a rectangle without scaling or conversion. A null rectangle means the whole source, and a
// null point the top left corner.
HRESULT TDevice9::UpdateSurface(IDirect3DSurface9* sourceSurface, const RECT* sourceRect,
                                IDirect3DSurface9* destSurface, const POINT* destPoint)
{
    TSurface9* source = SurfaceOf(sourceSurface);
    TSurface9* dest = SurfaceOf(destSurface);
    if (!source || !dest || !InSystemMemory(source->Store()) || dest->Store().Desc().pool != D3DPOOL_DEFAULT ||
        source->Format() != dest->Format())
    {
        D3D9_ERROR("copies go from system memory to the default pool, in one format");
        return D3DERR_INVALIDCALL;
    }
    const RECT from = sourceRect ? *sourceRect
                                 : RECT{0, 0, static_cast<LONG>(source->Width()), static_cast<LONG>(source->Height())};
    const POINT to = destPoint ? *destPoint : POINT{0, 0};
    const LONG width = from.right - from.left, height = from.bottom - from.top;
    const TFormat9& format = source->Store().Format();
    // Compressed formats are stored in blocks of 4 by 4, so corners must be multiples of 4.
    // Joining the coordinates with OR tests them together: 4 and 8 leave no low bits, while 6
    // leaves 2 and is refused.
    if (from.left < 0 || from.top < 0 || width <= 0 || height <= 0 || from.right > static_cast<LONG>(source->Width()) ||
        from.bottom > static_cast<LONG>(source->Height()) || to.x < 0 || to.y < 0 ||
        to.x + width > static_cast<LONG>(dest->Width()) || to.y + height > static_cast<LONG>(dest->Height()) ||
        (format.IsCompressed() && ((from.left | from.top | to.x | to.y) & 3)))
    {
        D3D9_ERROR("the rectangle lies outside a surface");
        return D3DERR_INVALIDCALL;
    }
    MakeCurrent();
    const BYTE* from0 = source->Store().CpuCopy(source->Face(), source->Level());
    BYTE* to0 = dest->Store().CpuCopy(dest->Face(), dest->Level());
    // Pitches come from the full width of each surface and step from row to row; rowBytes comes
    // from the rectangle and is what gets copied.
    const UINT sourcePitch = format.RowPitch(source->Width());
    const UINT destPitch = format.RowPitch(dest->Width());
    const UINT block = format.IsCompressed() ? 4 : 1;
    const UINT rowBytes = format.RowPitch(static_cast<UINT>(width));
    // Rows and columns count blocks when compressed: y 8 is block row 2, and x 16 is block 4, at 4
    // * format.bytes into the row. With block 1 the same sums work on pixels.
    for (UINT row = 0; row < format.RowCount(static_cast<UINT>(height)); ++row)
        std::memcpy(to0 + (to.y / block + row) * destPitch + to.x / block * format.bytes,
                    from0 + (from.top / block + row) * sourcePitch + from.left / block * format.bytes, rowBytes);
    // Tells the store that this level's CPU copy has changed, once all rows are in place.
    dest->Store().CpuWritten(dest->Face(), dest->Level());
    return D3D_OK;
}

HRESULT TDevice9::UpdateTexture(IDirect3DBaseTexture9* sourceTexture, IDirect3DBaseTexture9* destTexture)
{
    TBaseTexture9* source = sourceTexture ? TextureOf(sourceTexture) : nullptr;
    TBaseTexture9* dest = destTexture ? TextureOf(destTexture) : nullptr;
    if (!source || !dest || !InSystemMemory(source->Store()) || dest->Store().Desc().pool != D3DPOOL_DEFAULT)
    {
        D3D9_ERROR("copies go from a system-memory texture to a default-pool one");
        return D3DERR_INVALIDCALL;
    }
    const TTextureStore9::TDesc& from = source->Store().Desc();
    const TTextureStore9::TDesc& to = dest->Store().Desc();
    // The source may have more levels than the destination. With 5 against 3, levels 0 to 2 are
    // copied, and equal top sizes make the sizes below match too.
    if (from.type != to.type || from.format != to.format || from.width != to.width || from.height != to.height ||
        from.depth != to.depth || from.levels < to.levels)
    {
        D3D9_ERROR("the textures differ in kind, format, size or levels");
        return D3DERR_INVALIDCALL;
    }
    MakeCurrent();
    for (UINT face = 0; face < source->Store().Faces(); ++face)
        for (UINT level = 0; level < to.levels; ++level)
        {
            // The size covers all slices of a volume level: a depth of 8 has 4 slices at level 1.
            // It is taken from the source and holds for the destination because of the check
            // above.
            const size_t bytes = source->Store().Format().SliceSize(source->Store().Width(level),
                                                                      source->Store().Height(level)) *
                                 source->Store().Depth(level);
            std::memcpy(dest->Store().CpuCopy(face, level), source->Store().CpuCopy(face, level), bytes);
            dest->Store().CpuWritten(face, level);
        }
    return D3D_OK;
}

// Reads a whole render target back. Format, width and height have to match, so a single copy of
// one slice is enough.
HRESULT TDevice9::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destSurface)
{
    TSurface9* source = SurfaceOf(renderTarget);
    TSurface9* dest = SurfaceOf(destSurface);
    if (!source || !dest || !source->IsRenderTarget() || dest->Store().Desc().pool != D3DPOOL_SYSTEMMEM ||
        source->Format() != dest->Format() || source->Width() != dest->Width() || source->Height() != dest->Height())
    {
        D3D9_ERROR("read-backs go from a render target to a system-memory surface of its format and size");
        return D3DERR_INVALIDCALL;
    }
    MakeCurrent();
    const size_t bytes = source->Store().Format().SliceSize(source->Width(), source->Height());
    std::memcpy(dest->Store().CpuCopy(0, dest->Level()), source->Store().CpuCopy(source->Face(), source->Level()),
                bytes);
    CheckGL(__func__);
    return D3D_OK;
}

// Copies with scaling by a framebuffer blit, which is why compressed and system-memory surfaces
// are refused.
HRESULT TDevice9::StretchRect(IDirect3DSurface9* sourceSurface, const RECT* sourceRect, IDirect3DSurface9* destSurface,
                              const RECT* destRect, D3DTEXTUREFILTERTYPE filter)
{
    TSurface9* source = SurfaceOf(sourceSurface);
    TSurface9* dest = SurfaceOf(destSurface);
    if (!source || !dest || source == dest || InSystemMemory(source->Store()) || InSystemMemory(dest->Store()) ||
        source->Store().Format().IsCompressed() || dest->Store().Format().IsCompressed())
    {
        D3D9_ERROR("copies stay in the default pool, between two uncompressed surfaces");
        return D3DERR_INVALIDCALL;
    }
    const bool depth = source->IsDepthStencil();
    // GL blits depth and stencil only between matching formats, so a mixed pair is turned away
    // here.
    if (depth != dest->IsDepthStencil() || (depth && (sourceRect || destRect || source->Format() != dest->Format())))
    {
        D3D9_ERROR("depth buffers copy whole, to a depth buffer of their format");
        return D3DERR_INVALIDCALL;
    }
    if (!depth && !dest->IsRenderTarget() && !(dest->Store().Desc().type == D3DRTYPE_SURFACE))
    {
        D3D9_ERROR("the destination is neither a render target nor a plain surface");
        return D3DERR_INVALIDCALL;
    }
    const RECT from = sourceRect ? *sourceRect
                                 : RECT{0, 0, static_cast<LONG>(source->Width()), static_cast<LONG>(source->Height())};
    const RECT to =
        destRect ? *destRect : RECT{0, 0, static_cast<LONG>(dest->Width()), static_cast<LONG>(dest->Height())};
    // Empty and reversed rectangles are refused, so the blit never mirrors the image.
    if (from.left < 0 || from.top < 0 || from.right > static_cast<LONG>(source->Width()) ||
        from.bottom > static_cast<LONG>(source->Height()) || from.left >= from.right || from.top >= from.bottom ||
        to.left < 0 || to.top < 0 || to.right > static_cast<LONG>(dest->Width()) ||
        to.bottom > static_cast<LONG>(dest->Height()) || to.left >= to.right || to.top >= to.bottom)
    {
        D3D9_ERROR("a rectangle lies outside its surface");
        return D3DERR_INVALIDCALL;
    }
    MakeCurrent();
    // Uploads come before the surfaces are attached, as in _ApplyFramebuffer.
    source->Store().Upload();
    dest->Store().Upload();
    // The attachment point has to suit the format: a combined depth-stencil texture goes on the
    // joint point, and the mask below then copies both parts.
    const GLenum attachment = !depth ? GL_COLOR_ATTACHMENT0
                              : source->Store().Format().kind == TFormat9::DepthStencil ? GL_DEPTH_STENCIL_ATTACHMENT
                                                                                         : GL_DEPTH_ATTACHMENT;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scratchFramebuffers[0]);
    source->Attach(GL_READ_FRAMEBUFFER, attachment);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scratchFramebuffers[1]);
    dest->Attach(GL_DRAW_FRAMEBUFFER, attachment);
    if (!depth)
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
    // The scissor test clips blits, so a rectangle left from drawing would cut the copy. The
    // colour mask does not affect blits and can stay.
    glDisable(GL_SCISSOR_TEST);
    const GLbitfield mask = !depth ? GL_COLOR_BUFFER_BIT
                            : attachment == GL_DEPTH_STENCIL_ATTACHMENT ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT
                                                                        : GL_DEPTH_BUFFER_BIT;
    // GL refuses linear filtering when depth or stencil is in the mask, so those always use
    // GL_NEAREST. So does colour with any filter other than D3DTEXF_LINEAR.
    glBlitFramebuffer(from.left, from.top, from.right, from.bottom, to.left, to.top, to.right, to.bottom, mask,
                      filter == D3DTEXF_LINEAR && !depth ? GL_LINEAR : GL_NEAREST);
    // The scratch framebuffers keep nothing attached.
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, attachment, GL_TEXTURE_2D, 0, 0);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, attachment, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    dest->GpuWritten();
    // The draw framebuffer binding and the scissor test were changed above; these bits make the
    // next draw set them again.
    dirty |= DirtyFramebuffer | DirtyScissor;
    CheckGL(__func__);
    return D3D_OK;
}

// Fills by clearing a scratch framebuffer, with the scissor rectangle limiting the clear to the
// area.
HRESULT TDevice9::ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color)
{
    TSurface9* target = SurfaceOf(surface);
    if (!target || target->Store().Desc().pool != D3DPOOL_DEFAULT || target->IsDepthStencil() ||
        target->Store().Format().IsCompressed())
    {
        D3D9_ERROR("fills reach default-pool colour surfaces only");
        return D3DERR_INVALIDCALL;
    }
    const RECT area =
        rect ? *rect : RECT{0, 0, static_cast<LONG>(target->Width()), static_cast<LONG>(target->Height())};
    if (area.left < 0 || area.top < 0 || area.right > static_cast<LONG>(target->Width()) ||
        area.bottom > static_cast<LONG>(target->Height()) || area.left >= area.right || area.top >= area.bottom)
    {
        D3D9_ERROR("the rectangle lies outside the surface");
        return D3DERR_INVALIDCALL;
    }
    MakeCurrent();
    target->Store().Upload();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scratchFramebuffers[1]);
    target->Attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glEnable(GL_SCISSOR_TEST);
    glScissor(area.left, area.top, area.right - area.left, area.bottom - area.top);
    // Clears obey the colour mask, so a mask left from drawing could keep a channel from being
    // filled. Only buffer 0 is written, so only its mask is opened.
    glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // D3DCOLOR is packed as ARGB: 0xFF336699 gives 0.2, 0.4, 0.6 and an alpha of 1.
    const float value[4] = {((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
                            ((color >> 24) & 0xFF) / 255.0f};
    glClearBufferfv(GL_COLOR, 0, value);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    target->GpuWritten();
    // Unlike StretchRect, this also changed a colour mask, so that bit is set as well.
    dirty |= DirtyFramebuffer | DirtyScissor | DirtyColourMask;
    CheckGL(__func__);
    return D3D_OK;
}
