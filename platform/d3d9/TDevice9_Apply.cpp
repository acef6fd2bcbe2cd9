/*
 * Turns Direct3D 9 device state into OpenGL calls. Tables map Direct3D enumerators to GL ones, and
 * the _Apply methods read stored state such as renderStates, viewport and targets; those that own
 * a bit in dirty clear it before making their GL calls. _ApplyFramebuffer sets DirtyDepthStencil
 * again, so it has to run before _ApplyDepthStencil. _ApplyConstants and _ApplyTextures need
 * program to be set, and _ApplyTextures hands sampler states to _ApplySampler when they have
 * changed.
 */
#include "platform/d3d9/TDevice9.h"
#include "platform/d3d9/TFormat9.h"
#include "platform/d3d9/TProgram9.h"
#include "platform/d3d9/TSurface9.h"
#include "platform/d3d9/TTexture9.h"
#include "platform/d3d9/TTextureStore9.h"

#include <algorithm>
#include <cstring>

namespace {

GLenum Comparison(DWORD function)
{
    // Rows follow D3DCMPFUNC, which starts at 1: D3DCMP_LESSEQUAL is 4 and reads table[3],
    // GL_LEQUAL. A value out of range becomes GL_ALWAYS, so the test rejects nothing.
    static const GLenum table[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                   GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return function >= D3DCMP_NEVER && function <= D3DCMP_ALWAYS ? table[function - 1] : GL_ALWAYS;
}

GLenum BlendFactor(DWORD blend)
{
    // Rows follow D3DBLEND from 1 up. Rows 12 and 13 are the BOTH values; BlendPair catches them
    // as a source, so here they only serve a destination. They also keep D3DBLEND_BLENDFACTOR, 14,
    // on GL_CONSTANT_COLOR.
    static const GLenum table[] = {
        GL_ZERO,           GL_ONE,       GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA,
        GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR,
        GL_SRC_ALPHA_SATURATE, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_CONSTANT_COLOR, GL_ONE_MINUS_CONSTANT_COLOR};
    static_assert(std::size(table) == D3DBLEND_INVBLENDFACTOR, "one row per D3DBLEND");
    return blend >= D3DBLEND_ZERO && blend <= D3DBLEND_INVBLENDFACTOR ? table[blend - 1] : GL_ONE;
}

GLenum BlendOperation(DWORD operation)
{
    static const GLenum table[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
    return operation >= D3DBLENDOP_ADD && operation <= D3DBLENDOP_MAX ? table[operation - 1] : GL_FUNC_ADD;
}

GLenum StencilOperation(DWORD operation)
{
    // Direct3D's INCRSAT and DECRSAT stop at the ends, as GL_INCR and GL_DECR do, while its plain
    // INCR and DECR wrap round and need the _WRAP forms.
    static const GLenum table[] = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                                   GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return operation >= D3DSTENCILOP_KEEP && operation <= D3DSTENCILOP_DECR ? table[operation - 1] : GL_KEEP;
}

// D3DTADDRESS_WRAP and unknown values both take the default and repeat.
GLenum Wrap(DWORD address)
{
    switch (address)
    {
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE:
        return GL_MIRROR_CLAMP_TO_EDGE;
    default:
        return GL_REPEAT;
    }
}

// Direct3D passes float states as the bits of a DWORD, so a numeric cast would be wrong:
// 0x3F800000 has to give 1.0, not 1065353216. Copying the bytes avoids breaking the aliasing
// rules.
float FloatOf(DWORD bits)
{
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// BOTHSRCALPHA and BOTHINVSRCALPHA set both factors from the source factor.
void BlendPair(DWORD source, DWORD dest, GLenum& glSource, GLenum& glDest)
{
    if (source == D3DBLEND_BOTHSRCALPHA)
    {
        glSource = GL_SRC_ALPHA;
        glDest = GL_ONE_MINUS_SRC_ALPHA;
        return;
    }
    if (source == D3DBLEND_BOTHINVSRCALPHA)
    {
        glSource = GL_ONE_MINUS_SRC_ALPHA;
        glDest = GL_SRC_ALPHA;
        return;
    }
    glSource = BlendFactor(source);
    glDest = BlendFactor(dest);
}

} // namespace

// Attaches the current targets and depth surface to drawFramebuffer. Each store's Upload gives the
// texture name to attach, and the attachments go through cache.
void TDevice9::_ApplyFramebuffer()
{
    dirty &= ~DirtyFramebuffer;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer);
    static_assert(MaxTargets <= TGLCache9::ColourPoints, "a colour target without an attachment point");
    GLenum buffers[MaxTargets];
    for (UINT i = 0; i < MaxTargets; ++i)
    {
        if (targets[i])
        {
            TTextureStore9& store = targets[i]->Store();
            const GLuint texture = store.Upload();
            cache.AttachColour(i, store.FaceTarget(targets[i]->Face()), texture,
                               static_cast<GLint>(targets[i]->Level()));
            buffers[i] = GL_COLOR_ATTACHMENT0 + i;
        }
        else
        {
            // Texture 0 detaches whatever the slot held before. GL_NONE keeps the slot's place in
            // the list: with only targets 0 and 2 set, shader output 2 still reaches attachment 2
            // and output 1 is dropped.
            cache.AttachColour(i, GL_TEXTURE_2D, 0, 0);
            buffers[i] = GL_NONE;
        }
    }
    glDrawBuffers(MaxTargets, buffers);
    if (depthStencil)
    {
        TTextureStore9& store = depthStencil->Store();
        const GLuint texture = store.Upload();
        // The last argument says whether the format holds stencil as well as depth.
        cache.AttachDepth(store.FaceTarget(depthStencil->Face()), texture, static_cast<GLint>(depthStencil->Level()),
                          store.Format().kind == TFormat9::DepthStencil);
    }
    else
        cache.AttachDepth(GL_TEXTURE_2D, 0, 0, false);
    // Depth and stencil tests depend on what is attached.
    dirty |= DirtyDepthStencil;
}

// Y goes to GL unflipped because rows are stored top first. The offset uniform goes to the program
// in use, so program has to be bound by then. At a width of 800, clip space spans 2 units, a pixel
// is 0.0025 and half a pixel is 1/800 = 0.00125.
void TDevice9::_ApplyViewport()
{
    dirty &= ~DirtyViewport;
    glViewport(static_cast<GLint>(viewport.X), static_cast<GLint>(viewport.Y), static_cast<GLsizei>(viewport.Width),
               static_cast<GLsizei>(viewport.Height));
    glDepthRange(viewport.MinZ, viewport.MaxZ);
    // Half a pixel of this viewport, in clip units.
    if (program && program->pixelOffset >= 0)
        glUniform4f(program->pixelOffset, 1.0f / static_cast<float>(viewport.Width),
                    1.0f / static_cast<float>(viewport.Height), 0.0f, 0.0f);
}

void TDevice9::_ApplyScissor()
{
    dirty &= ~DirtyScissor;
    if (!renderStates[D3DRS_SCISSORTESTENABLE])
    {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    // GL takes an origin and a size: left 10, right 110 gives x 10, width 100. A negative size is
    // a GL error, so a reversed rectangle becomes an empty one, which clips everything.
    glScissor(scissor.left, scissor.top, std::max(0, scissor.right - scissor.left),
              std::max(0, scissor.bottom - scissor.top));
}

void TDevice9::_ApplyBlend()
{
    dirty &= ~DirtyBlend;
    // Factors and equations have no effect while blending is off, so they are left as they are.
    if (!renderStates[D3DRS_ALPHABLENDENABLE])
    {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    GLenum source, dest, sourceAlpha, destAlpha;
    BlendPair(renderStates[D3DRS_SRCBLEND], renderStates[D3DRS_DESTBLEND], source, dest);
    GLenum operation = BlendOperation(renderStates[D3DRS_BLENDOP]), operationAlpha = operation;
    if (renderStates[D3DRS_SEPARATEALPHABLENDENABLE])
    {
        // Alpha gets its own pair and operation here; otherwise it follows the colour ones, since
        // GL is always given both.
        BlendPair(renderStates[D3DRS_SRCBLENDALPHA], renderStates[D3DRS_DESTBLENDALPHA], sourceAlpha, destAlpha);
        operationAlpha = BlendOperation(renderStates[D3DRS_BLENDOPALPHA]);
    }
    else
    {
        sourceAlpha = source;
        destAlpha = dest;
    }
    glBlendFuncSeparate(source, dest, sourceAlpha, destAlpha);
    glBlendEquationSeparate(operation, operationAlpha);
    // The factor is packed as ARGB, while GL takes red, green, blue, alpha: 0x80FF0000 gives 1, 0,
    // 0 and 128/255, about 0.5.
    const DWORD factor = renderStates[D3DRS_BLENDFACTOR];
    glBlendColor(((factor >> 16) & 0xFF) / 255.0f, ((factor >> 8) & 0xFF) / 255.0f, (factor & 0xFF) / 255.0f,
                 ((factor >> 24) & 0xFF) / 255.0f);
}

void TDevice9::_ApplyDepthStencil()
{
    dirty &= ~DirtyDepthStencil;
    // Without a depth surface the test stays off whatever the render state says. Any value but
    // D3DZB_FALSE turns it on, D3DZB_USEW included.
    const bool depth = depthStencil && renderStates[D3DRS_ZENABLE] != D3DZB_FALSE;
    // GL writes no depth while the depth test is off, so the other branch need not touch the depth
    // mask.
    if (depth)
    {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(Comparison(renderStates[D3DRS_ZFUNC]));
        glDepthMask(renderStates[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    }
    else
        glDisable(GL_DEPTH_TEST);
    // The null test comes first because the format is read through depthStencil.
    const bool stencil =
        depthStencil && depthStencil->Store().Format().HasStencil() && renderStates[D3DRS_STENCILENABLE];
    if (!stencil)
    {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    glEnable(GL_STENCIL_TEST);
    // Direct3D's clockwise faces are GL's front faces once rows run top first.
    const GLint reference = static_cast<GLint>(renderStates[D3DRS_STENCILREF] & 0xFF);
    const GLuint readMask = renderStates[D3DRS_STENCILMASK] & 0xFF;
    // Sets the write mask for both faces at once; Direct3D has a single one, as it has a single
    // reference and read mask.
    glStencilMask(renderStates[D3DRS_STENCILWRITEMASK] & 0xFF);
    glStencilFuncSeparate(GL_FRONT, Comparison(renderStates[D3DRS_STENCILFUNC]), reference, readMask);
    glStencilOpSeparate(GL_FRONT, StencilOperation(renderStates[D3DRS_STENCILFAIL]),
                        StencilOperation(renderStates[D3DRS_STENCILZFAIL]),
                        StencilOperation(renderStates[D3DRS_STENCILPASS]));
    // GL keeps separate stencil state for back faces, so it is written in either mode. Without
    // two-sided stencil the back faces repeat the front's settings; with it they take the CCW
    // states.
    const bool twoSided = renderStates[D3DRS_TWOSIDEDSTENCILMODE] != 0;
    glStencilFuncSeparate(GL_BACK, Comparison(renderStates[twoSided ? D3DRS_CCW_STENCILFUNC : D3DRS_STENCILFUNC]),
                          reference, readMask);
    glStencilOpSeparate(GL_BACK, StencilOperation(renderStates[twoSided ? D3DRS_CCW_STENCILFAIL : D3DRS_STENCILFAIL]),
                        StencilOperation(renderStates[twoSided ? D3DRS_CCW_STENCILZFAIL : D3DRS_STENCILZFAIL]),
                        StencilOperation(renderStates[twoSided ? D3DRS_CCW_STENCILPASS : D3DRS_STENCILPASS]));
}

void TDevice9::_ApplyRasterizer()
{
    dirty &= ~DirtyRasterizer;
    // With rows stored top first, a triangle clockwise on Direct3D's screen is
    // counter-clockwise in GL's window coordinates: GL's front face.
    glFrontFace(GL_CCW);
    // The cull mode names the faces to drop. Clockwise ones are GL's front faces, so D3DCULL_CW
    // culls GL_FRONT and D3DCULL_CCW culls GL_BACK.
    switch (renderStates[D3DRS_CULLMODE])
    {
    case D3DCULL_CW:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        break;
    case D3DCULL_CCW:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        break;
    default:
        glDisable(GL_CULL_FACE);
        break;
    }
    // Points are as large as the render state says; programs do not size them.
    glPointSize(std::clamp(FloatOf(renderStates[D3DRS_POINTSIZE]), 1.0f, 256.0f));
    const DWORD fill = renderStates[D3DRS_FILLMODE];
    glPolygonMode(GL_FRONT_AND_BACK, fill == D3DFILL_POINT ? GL_POINT : fill == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL);
    // Direct3D's bias is in depth units; GL's in steps of the 24-bit buffer.
    const float bias = FloatOf(renderStates[D3DRS_DEPTHBIAS]);
    const float slope = FloatOf(renderStates[D3DRS_SLOPESCALEDEPTHBIAS]);
    if (bias != 0.0f || slope != 0.0f)
    {
        glEnable(GL_POLYGON_OFFSET_FILL);
        // The factor 16777215 is 2^24 - 1, so a bias of 0.00001 becomes about 168 steps. The slope
        // scale multiplies the depth slope in both interfaces and passes unchanged.
        glPolygonOffset(slope, bias * 16777215.0f);
    }
    else
        glDisable(GL_POLYGON_OFFSET_FILL);
}

void TDevice9::_ApplyColourMask()
{
    dirty &= ~DirtyColourMask;
    // The four enumerators are not consecutive, so they are listed instead of computed from the
    // first. MaxTargets must not exceed this list.
    const D3DRENDERSTATETYPE states[] = {D3DRS_COLORWRITEENABLE, D3DRS_COLORWRITEENABLE1, D3DRS_COLORWRITEENABLE2,
                                         D3DRS_COLORWRITEENABLE3};
    for (GLuint i = 0; i < MaxTargets; ++i)
    {
        const DWORD mask = renderStates[states[i]];
        // Bits 1, 2, 4 and 8 are red, green, blue and alpha: a mask of 7 writes colour and leaves
        // alpha alone.
        glColorMaski(i, (mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
    }
}

// Sends one stage's registers to the program in use and clears only that stage's bit. A negative
// location means the program has no such array, and it is skipped.
void TDevice9::_ApplyConstants(bool vertex)
{
    dirty &= vertex ? ~DirtyVertexConstants : ~DirtyPixelConstants;
    const TProgram9::TArray& floats = vertex ? program->vertexF : program->pixelF;
    const TProgram9::TArray& ints = vertex ? program->vertexI : program->pixelI;
    const TProgram9::TArray& bools = vertex ? program->vertexB : program->pixelB;
    const UINT floatRegisters = vertex ? VertexFloatConstants : PixelFloatConstants;
    // The smaller of the program's array size and the register file is sent, so GL never reads
    // past the end of vertexF or pixelF. An array of 20 takes registers 0 to 19.
    if (floats.location >= 0)
        glUniform4fv(floats.location, std::min<GLint>(floats.count, static_cast<GLint>(floatRegisters)),
                     vertex ? vertexF[0] : pixelF[0]);
    if (ints.location >= 0)
        glUniform4iv(ints.location, std::min<GLint>(ints.count, 16), vertex ? vertexI[0] : pixelI[0]);
    // BOOL is a 32-bit integer, so the registers can go to GL as they are, one value each.
    if (bools.location >= 0)
        glUniform1iv(bools.location, std::min<GLint>(bools.count, 16), vertex ? vertexB : pixelB);
}

void TDevice9::_ApplyTextures()
{
    // Read before the bit is cleared. It only decides whether sampler parameters are sent again;
    // textures are uploaded and bound on every call.
    const bool statesChanged = (dirty & DirtyTextures) != 0;
    dirty &= ~DirtyTextures;
    for (UINT slot = 0; slot < SamplerSlots; ++slot)
    {
        // Bit n stands for slot n: a mask of 5 visits slots 0 and 2. Other slots keep their
        // bindings.
        if (!(program->samplers & (1u << slot)))
            continue;
        TBaseTexture9* texture = textures[slot] ? dynamic_cast<TBaseTexture9*>(textures[slot]) : nullptr;
        // Uploads bind on a unit of their own, so they come first.
        const GLenum target = texture ? texture->Store().Target() : 0;
        // An empty slot has target 0, which matches none of the targets below, so all of them are
        // unbound.
        const GLuint name = texture ? texture->Store().Upload() : 0;
        // One target per unit: the others are unbound.
        for (GLenum each : {GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_3D})
            cache.BindTexture(slot, each, each == target ? name : 0);
        // A bound sampler object overrides the texture's own parameters, so one texture can be
        // sampled differently in two slots.
        cache.BindSampler(slot, samplers[slot]);
        if (statesChanged)
            _ApplySampler(slot);
    }
}

// Writes one slot's states into its sampler object. No texture or unit needs to be bound for this.
void TDevice9::_ApplySampler(UINT slot)
{
    const DWORD* states = samplerStates[slot];
    const GLuint sampler = samplers[slot];
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, static_cast<GLint>(Wrap(states[D3DSAMP_ADDRESSU])));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, static_cast<GLint>(Wrap(states[D3DSAMP_ADDRESSV])));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, static_cast<GLint>(Wrap(states[D3DSAMP_ADDRESSW])));
    // Packed as ARGB and reordered to RGBA; it shows only where an address mode is
    // GL_CLAMP_TO_BORDER.
    const DWORD border = states[D3DSAMP_BORDERCOLOR];
    const float colour[4] = {((border >> 16) & 0xFF) / 255.0f, ((border >> 8) & 0xFF) / 255.0f,
                             (border & 0xFF) / 255.0f, ((border >> 24) & 0xFF) / 255.0f};
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, colour);
    // Anisotropic ranks above linear in D3DTEXTUREFILTERTYPE and counts as linear here; the degree
    // is set separately below.
    const bool magLinear = states[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR;
    const bool minLinear = states[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
    // Without a mip filter only the top level is read.
    GLenum minFilter;
    // GL folds both filters into one value: the first word filters within a level, the last
    // between levels. Linear min with point mip gives GL_LINEAR_MIPMAP_NEAREST.
    switch (states[D3DSAMP_MIPFILTER])
    {
    case D3DTEXF_NONE:
        minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
        break;
    case D3DTEXF_POINT:
        minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        break;
    default:
        minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        break;
    }
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
    const bool anisotropic =
        states[D3DSAMP_MINFILTER] == D3DTEXF_ANISOTROPIC || states[D3DSAMP_MAGFILTER] == D3DTEXF_ANISOTROPIC;
    // A degree of 1 means no anisotropy. Values below 1 are a GL error, hence the maximum.
    glSamplerParameterf(sampler, 0x84FE /* GL_TEXTURE_MAX_ANISOTROPY */,
                        anisotropic ? static_cast<float>(std::max<DWORD>(1, states[D3DSAMP_MAXANISOTROPY])) : 1.0f);
    glGetError(); // a driver without anisotropic filtering refuses the line above
    // The bias is stored as float bits and needs FloatOf, while the level below is a plain integer
    // and is converted by value: 2 becomes 2.0.
    glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, FloatOf(states[D3DSAMP_MIPMAPLODBIAS]));
    // MAXMIPLEVEL names the largest level that may be read.
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, static_cast<float>(states[D3DSAMP_MAXMIPLEVEL]));
}
