/*
 * Carries out Direct3D 9 scenes, clears and draws with OpenGL. Pending state is held as bits in
 * dirty: a draw has _PrepareDraw choose the linked program and apply what the bits mark, then
 * _BindVertexInput points that program's inputs at the streams, and after the GL call
 * _TargetsWritten marks the surfaces. The order matters, because the inputs are read from the
 * program just chosen. Clear sets the scissor and write masks directly and marks their bits, so
 * that the next draw applies its own again. On a lost device, clears and draws that pass their
 * first checks report success and do nothing.
 */
#include "platform/d3d9/D3D9Log.h"
#include "platform/d3d9/TBuffer9.h"
#include "platform/d3d9/TDevice9.h"
#include "platform/d3d9/TFormat9.h"
#include "platform/d3d9/TProgram9.h"
#include "platform/d3d9/TShader9.h"
#include "platform/d3d9/TSurface9.h"
#include "platform/d3d9/TVertexDeclaration9.h"

#include <algorithm>

namespace {

// One row per primitive type. Four triangles take 3 x 4 + 0 = 12 vertices as a list and 1 x 4 + 2
// = 6 as a strip.
struct TPrimitive
{
    GLenum mode;
    UINT perPrimitive;
    UINT extra;
};

// Vertices of count primitives: perPrimitive x count + extra.
const TPrimitive primitives[] = {
    {GL_POINTS, 1, 0},         // POINTLIST
    {GL_LINES, 2, 0},          // LINELIST
    {GL_LINE_STRIP, 1, 1},     // LINESTRIP
    {GL_TRIANGLES, 3, 0},      // TRIANGLELIST
    {GL_TRIANGLE_STRIP, 1, 2}, // TRIANGLESTRIP
    {GL_TRIANGLE_FAN, 1, 2},   // TRIANGLEFAN
};
// The enumeration starts at 1 and ends with TRIANGLEFAN, so that value equals the number of rows.
// The check covers the count only; the rows must also stay in enumeration order.
static_assert(std::size(primitives) == D3DPT_TRIANGLEFAN, "one row per D3DPRIMITIVETYPE");

// Gives null for a value outside the enumeration, which callers must test before use. TRIANGLELIST
// is 4 and so takes row 3.
const TPrimitive* PrimitiveOf(D3DPRIMITIVETYPE type)
{
    return type >= D3DPT_POINTLIST && type <= D3DPT_TRIANGLEFAN ? &primitives[type - 1] : nullptr;
}

} // namespace

// A scene is no more than the inScene flag, which _PrepareDraw demands of a draw. A second begin
// fails and leaves the open scene as it is.
HRESULT TDevice9::BeginScene()
{
    if (inScene)
    {
        D3D9_ERROR("a scene has already begun");
        return D3DERR_INVALIDCALL;
    }
    inScene = true;
    return D3D_OK;
}

// Scenes do not nest, so one end closes the one open scene. Without one, the call fails and
// changes nothing.
HRESULT TDevice9::EndScene()
{
    if (!inScene)
    {
        D3D9_ERROR("no scene has begun");
        return D3DERR_INVALIDCALL;
    }
    // Nothing is sent to the driver here: a frame's scenes often draw into
    // the same target, and a software rasteriser that is flushed between them
    // rasterises each on its own. A change of target, a read-back, a
    // flushing query poll or the present sends the work.
    inScene = false;
    return D3D_OK;
}

// Checks the arguments, clips the area, drops depth or stencil parts that already hold the asked
// value, then clears rectangle by rectangle. No open scene is needed. A bad call is refused even
// on a lost device, because the checks come before that test.
HRESULT TDevice9::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    if ((count && !rects) || !(flags & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)))
    {
        D3D9_ERROR("rectangles are missing, or nothing is to be cleared");
        return D3DERR_INVALIDCALL;
    }
    // The call fails as a whole: when colour and depth are asked for together without a depth
    // buffer, the colour is not cleared either.
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depthStencil)
    {
        D3D9_ERROR("no depth-stencil buffer to clear");
        return D3DERR_INVALIDCALL;
    }
    if ((flags & D3DCLEAR_STENCIL) && !depthStencil->Store().Format().HasStencil())
    {
        D3D9_ERROR("the depth buffer has no stencil");
        return D3DERR_INVALIDCALL;
    }
    if (lost)
        return D3D_OK;

    // Within the viewport, the scissor rectangle when it is on, and each rectangle.
    RECT area = {static_cast<LONG>(viewport.X), static_cast<LONG>(viewport.Y),
                 static_cast<LONG>(viewport.X + viewport.Width), static_cast<LONG>(viewport.Y + viewport.Height)};
    // Edges only move inwards here. A scissor that misses the viewport leaves left >= right or top
    // >= bottom, and clearRect drops such an area.
    if (renderStates[D3DRS_SCISSORTESTENABLE])
        area = {std::max(area.left, scissor.left), std::max(area.top, scissor.top),
                std::min(area.right, scissor.right), std::min(area.bottom, scissor.bottom)};

    // A whole depth-stencil buffer cleared to the values it holds since its
    // last whole clear stays as it is: a frame often clears it at its start
    // and again before the first drawing into it, with nothing drawn between.
    const DWORD asked = flags;
    // Clamped before the comparison, so that the value looked up is the one cleared and recorded:
    // z = 1.5 counts as 1.0 throughout.
    const float depth = std::clamp(z, 0.0f, 1.0f);
    const DWORD stencilValue = stencil & 0xFF;
    bool wholeDepthStencil = false;
    if (depthStencil && (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)))
    {
        TTextureStore9& store = depthStencil->Store();
        const UINT face = depthStencil->Face(), level = depthStencil->Level();
        // A 640 x 480 surface needs an area reaching at least 640 and 480 from a corner at or
        // before 0, 0. A call with a rectangle list does not count as whole, even if its
        // rectangles cover the surface.
        wholeDepthStencil = count == 0 && area.left <= 0 && area.top <= 0 &&
                            area.right >= static_cast<LONG>(depthStencil->Width()) &&
                            area.bottom >= static_cast<LONG>(depthStencil->Height());
        if (wholeDepthStencil)
        {
            // Depth and stencil are judged apart, so one can be skipped while the other is still
            // cleared.
            if (store.HoldsDepth(face, level, depth))
                flags &= ~D3DCLEAR_ZBUFFER;
            if (store.HoldsStencil(face, level, stencilValue))
                flags &= ~D3DCLEAR_STENCIL;
        }
        if (!(flags & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)))
            return D3D_OK;
    }

    MakeCurrent();
    // A clear needs the current targets attached now, not at the next draw, where _PrepareDraw
    // would otherwise apply a pending change.
    dirty |= DirtyFramebuffer;
    _ApplyFramebuffer();

    // Clears reach every channel and every depth and stencil bit.
    for (GLuint i = 0; i < MaxTargets; ++i)
        glColorMaski(i, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // glClear obeys the write masks. If the last draw had depth writes off, the depth clear would
    // do nothing without this.
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    // D3DCOLOR holds alpha, red, green and blue from the top byte down: 0xFF804000 gives red
    // 128/255, green 64/255, blue 0 and alpha 1.
    glClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
                 ((color >> 24) & 0xFF) / 255.0f);
    glClearDepth(depth);
    glClearStencil(static_cast<GLint>(stencilValue));
    const GLbitfield mask = ((flags & D3DCLEAR_TARGET) ? GL_COLOR_BUFFER_BIT : 0) |
                            ((flags & D3DCLEAR_ZBUFFER) ? GL_DEPTH_BUFFER_BIT : 0) |
                            ((flags & D3DCLEAR_STENCIL) ? GL_STENCIL_BUFFER_BIT : 0);

    // glClear ignores the viewport but obeys the scissor, so the scissor box has to carry the
    // viewport's limits as well as each rectangle.
    glEnable(GL_SCISSOR_TEST);
    auto clearRect = [&](LONG left, LONG top, LONG right, LONG bottom) {
        left = std::max(left, area.left);
        top = std::max(top, area.top);
        right = std::min(right, area.right);
        bottom = std::min(bottom, area.bottom);
        // A negative width or height makes glScissor fail and keep its former box, and the clear
        // would then hit the wrong pixels.
        if (left >= right || top >= bottom)
            return;
        glScissor(left, top, right - left, bottom - top);
        glClear(mask);
    };
    // With a count of 0 the whole clipped area is cleared and rects is not read.
    if (count == 0)
        clearRect(area.left, area.top, area.right, area.bottom);
    for (DWORD i = 0; i < count; ++i)
        clearRect(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
    // The scissor, colour masks and depth and stencil write masks no longer match the render
    // states, so the next draw must apply them again.
    dirty |= DirtyScissor | DirtyColourMask | DirtyDepthStencil;
    if (flags & D3DCLEAR_TARGET)
        for (TSurface9* target : targets)
            if (target)
                target->GpuWritten();
    // A skipped part is gone from flags, so a depth-stencil buffer left wholly alone is not marked
    // as written. The record below goes by asked instead: if depth 1.0 was already held and only
    // the stencil was cleared, both values are passed on.
    if (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL))
    {
        depthStencil->GpuWritten();
        // A part left out above holds the asked value already.
        if (wholeDepthStencil)
            depthStencil->Store().Cleared(depthStencil->Face(), depthStencil->Level(),
                                          (asked & D3DCLEAR_ZBUFFER) ? &depth : nullptr,
                                          (asked & D3DCLEAR_STENCIL) ? &stencilValue : nullptr);
    }
    CheckGL(__func__);
    return D3D_OK;
}

HRESULT TDevice9::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    const TPrimitive* primitive = PrimitiveOf(type);
    if (!primitive)
    {
        D3D9_ERROR("primitive type %u does not exist", static_cast<unsigned>(type));
        return D3DERR_INVALIDCALL;
    }
    // Zero primitives succeed here, before the scene and the shaders are checked.
    if (primitiveCount == 0)
        return D3D_OK;
    // Counted in 64 bits, since a list of 2,000,000,000 triangles has 6,000,000,000 vertices and
    // would wrap in 32.
    const UINT64 vertices = static_cast<UINT64>(primitive->perPrimitive) * primitiveCount + primitive->extra;
    if (lost)
        return D3D_OK;
    HRESULT hr = _PrepareDraw(__func__);
    if (FAILED(hr))
        return hr;
    // The last vertex is inclusive: start 10 with 6 vertices ends at 15. At least one vertex is
    // drawn by this point, so the subtraction cannot wrap.
    const UINT64 last = startVertex + vertices - 1;
    if (last > 0xFFFFFFFFull || !_BindVertexInput(static_cast<UINT>(last), __func__))
        return D3DERR_INVALIDCALL;
    glDrawArrays(primitive->mode, static_cast<GLint>(startVertex), static_cast<GLsizei>(vertices));
    _TargetsWritten();
    CheckGL(__func__);
    return D3D_OK;
}

// The two unnamed arguments, the caller's vertex range, are not used. The range is found from the
// indices themselves, so the bounds check does not depend on what the caller states.
HRESULT TDevice9::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT, UINT, UINT startIndex,
                                       UINT primitiveCount)
{
    const TPrimitive* primitive = PrimitiveOf(type);
    if (!primitive)
    {
        D3D9_ERROR("primitive type %u does not exist", static_cast<unsigned>(type));
        return D3DERR_INVALIDCALL;
    }
    if (!indices)
    {
        D3D9_ERROR("no index buffer");
        return D3DERR_INVALIDCALL;
    }
    if (primitiveCount == 0)
        return D3D_OK;
    const UINT64 count = static_cast<UINT64>(primitive->perPrimitive) * primitiveCount + primitive->extra;
    const UINT indexSize = indices->IndexSize();
    const UINT64 available = indices->store.Size() / indexSize;
    // The first test keeps the subtraction from wrapping. A 100-byte buffer of 16-bit indices
    // holds 50; from index 48 only 2 are left, so a triangle is refused.
    if (startIndex > available || count > available - startIndex)
    {
        D3D9_ERROR("indices %u to %llu lie outside the index buffer of %llu", startIndex,
                   static_cast<unsigned long long>(startIndex + count - 1), static_cast<unsigned long long>(available));
        return D3DERR_INVALIDCALL;
    }
    if (lost)
        return D3D_OK;
    HRESULT hr = _PrepareDraw(__func__);
    if (FAILED(hr))
        return hr;

    // The vertices the indices name, checked against every stream read.
    const auto [lowest, highest] = indices->store.IndexRange(startIndex, static_cast<UINT>(count), indexSize);
    // Signed 64-bit sums, because the base may be negative: base -10 with indices 12 to 20 reads
    // vertices 2 to 10, while index 5 would give -5 and fail.
    const int64_t first = static_cast<int64_t>(baseVertexIndex) + lowest;
    const int64_t last = static_cast<int64_t>(baseVertexIndex) + highest;
    if (first < 0 || last > 0xFFFFFFFFll)
    {
        D3D9_ERROR("the base vertex %d takes index %u below vertex 0", baseVertexIndex, lowest);
        return D3DERR_INVALIDCALL;
    }
    if (!_BindVertexInput(static_cast<UINT>(last), __func__))
        return D3DERR_INVALIDCALL;
    // Upload takes an end in bytes: start 6 and 3 indices of 2 bytes give (6 + 3) x 2 = 18. The
    // earlier range check keeps this within the buffer's size.
    const UINT indexEnd = static_cast<UINT>((startIndex + count) * indexSize);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices->store.Upload(indexEnd));
    glDrawElementsBaseVertex(primitive->mode, static_cast<GLsizei>(count),
                             indexSize == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                             reinterpret_cast<const void*>(static_cast<uintptr_t>(startIndex) * indexSize),
                             baseVertexIndex);
    _TargetsWritten();
    CheckGL(__func__);
    return D3D_OK;
}

// Refuses a draw that lacks a scene, shader or declaration, then applies only the state whose bit
// is set. On success program is valid for _BindVertexInput.
HRESULT TDevice9::_PrepareDraw(const char* caller)
{
    if (!inScene)
    {
        D3D9Log::Write(D3D9Log::Error, caller, "draws happen between BeginScene and EndScene");
        return D3DERR_INVALIDCALL;
    }
    if (!vertexShader || !pixelShader)
    {
        D3D9Log::Write(D3D9Log::Error, caller, "a draw needs a vertex program and a pixel program");
        return D3DERR_INVALIDCALL;
    }
    if (!declaration)
    {
        D3D9Log::Write(D3D9Log::Error, caller, "a draw needs a vertex declaration");
        return D3DERR_INVALIDCALL;
    }
    MakeCurrent();
    // An alpha test that passes every pixel is no test.
    const bool alphaTested = renderStates[D3DRS_ALPHATESTENABLE] && renderStates[D3DRS_ALPHAFUNC] != D3DCMP_ALWAYS;
    // The alpha test is part of the program's key, so turning it on or off selects another program
    // even when both shaders stay the same.
    if (program && program->alphaTested != alphaTested)
        dirty |= DirtyProgram;
    if (dirty & DirtyProgram)
    {
        const auto key = std::make_tuple(vertexShader, pixelShader, alphaTested);
        auto& linked = programs[key];
        if (!linked)
        {
            std::string log;
            linked.reset(TProgram9::Link(vertexShader, pixelShader, alphaTested, cache, log));
            if (!linked)
            {
                // The lookup above made an empty entry. It is removed, and DirtyProgram stays set,
                // so the next draw tries to link again.
                programs.erase(key);
                D3D9Log::Write(D3D9Log::Error, caller, "the programs did not link: %s", log.c_str());
                return D3DERR_INVALIDCALL;
            }
        }
        program = linked.get();
        cache.UseProgram(program->Name());
        dirty &= ~DirtyProgram;
        // Uniform values belong to each GL program object. The one just selected may hold older
        // constants, so they are sent again.
        dirty |= DirtyVertexConstants | DirtyPixelConstants | DirtyAlphaTest | DirtyViewport | DirtyTextures;
    }
    if (dirty & DirtyFramebuffer)
        _ApplyFramebuffer();
    if (dirty & DirtyViewport)
        _ApplyViewport();
    if (dirty & DirtyScissor)
        _ApplyScissor();
    if (dirty & DirtyBlend)
        _ApplyBlend();
    if (dirty & DirtyDepthStencil)
        _ApplyDepthStencil();
    if (dirty & DirtyRasterizer)
        _ApplyRasterizer();
    if (dirty & DirtyColourMask)
        _ApplyColourMask();
    if (dirty & DirtyVertexConstants)
        _ApplyConstants(true);
    if (dirty & DirtyPixelConstants)
        _ApplyConstants(false);
    if (dirty & DirtyAlphaTest)
    {
        dirty &= ~DirtyAlphaTest;
        // A negative location means there is no uniform to set. Only the low eight bits of the
        // reference count, so 0x1FF is sent as 0xFF.
        if (program->alphaTest >= 0)
            glUniform2i(program->alphaTest,
                        renderStates[D3DRS_ALPHATESTENABLE] ? static_cast<GLint>(renderStates[D3DRS_ALPHAFUNC]) : 8,
                        static_cast<GLint>(renderStates[D3DRS_ALPHAREF] & 0xFF));
    }
    // Textures are checked every draw: a texture's levels may have changed.
    _ApplyTextures();
    return D3D_OK;
}

// Matches each program input to a declaration element by usage and usage index, checks that
// lastVertex lies inside its stream, and sets the GL array. Needs program and declaration, which
// _PrepareDraw has checked.
bool TDevice9::_BindVertexInput(UINT lastVertex, const char* caller)
{
    uint32_t enabled = 0;
    for (const TProgram9::TInput& input : program->Inputs())
    {
        const D3DVERTEXELEMENT9* element = nullptr;
        // The search does not stop at a match, so the last of several equal elements is used.
        for (const D3DVERTEXELEMENT9& candidate : declaration->Elements())
            if (candidate.Usage == input.usage && candidate.UsageIndex == input.usageIndex)
                element = &candidate;
        const GLuint location = static_cast<GLuint>(input.location);
        if (!element)
        {
            // With its array off, an input reads the constant set here, so the program sees 0, 0,
            // 0, 1 for every vertex.
            glDisableVertexAttribArray(location);
            glVertexAttrib4f(location, 0.0f, 0.0f, 0.0f, 1.0f);
            continue;
        }
        const TStream& stream = streams[element->Stream];
        const TDeclType9* type = TVertexDeclaration9::Type(element->Type);
        if (!stream.buffer || stream.stride == 0)
        {
            D3D9Log::Write(D3D9Log::Error, caller, "stream %u has no buffer or no stride", element->Stream);
            return false;
        }
        // Last vertex 15, stride 32, element offset 12 and 12 bytes give 15 x 32 + 12 + 12 = 504
        // from stream offset 0, which fits a 512-byte buffer.
        const UINT64 end =
            stream.offset + static_cast<UINT64>(lastVertex) * stream.stride + element->Offset + type->bytes;
        if (end > stream.buffer->store.Size())
        {
            D3D9Log::Write(D3D9Log::Error, caller, "vertex %u reads past the end of stream %u (%llu of %u bytes)",
                           lastVertex, element->Stream, static_cast<unsigned long long>(end),
                           stream.buffer->store.Size());
            return false;
        }
        // The bytes up to the end of the last vertex's stride are brought up
        // to date, whichever element reads them.
        const UINT64 readEnd = std::min<UINT64>(stream.offset + (static_cast<UINT64>(lastVertex) + 1) * stream.stride,
                                                stream.buffer->store.Size());
        cache.BindArrayBuffer(stream.buffer->store.Upload(static_cast<UINT>(std::max(readEnd, end))));
        // GL records the array buffer bound at this moment, so the bind has to come first. The
        // pointer argument is a byte offset into that buffer.
        glVertexAttribPointer(location, type->size, type->type, type->normalised, static_cast<GLsizei>(stream.stride),
                              reinterpret_cast<const void*>(static_cast<uintptr_t>(stream.offset + element->Offset)));
        glEnableVertexAttribArray(location);
        enabled |= 1u << location;
    }
    // Arrays an earlier program read are switched off.
    for (GLuint location = 0; location < 32; ++location)
        if ((enabledAttributes & ~enabled) & (1u << location))
            glDisableVertexAttribArray(location);
    // Kept for the next draw's comparison: going from locations 0, 1, 2 to 0 and 2 switches off
    // location 1.
    enabledAttributes = enabled;
    return true;
}

// Runs after the GL draw call. Colour write masks are not consulted, so a bound target counts as
// written even when its channels are masked.
void TDevice9::_TargetsWritten()
{
    for (TSurface9* target : targets)
        if (target)
            target->GpuWritten();
    // Depth is written only under the depth test; the stencil whenever its
    // test is on.
    if (depthStencil && ((renderStates[D3DRS_ZENABLE] && renderStates[D3DRS_ZWRITEENABLE]) ||
                         renderStates[D3DRS_STENCILENABLE]))
        depthStencil->GpuWritten();
}
