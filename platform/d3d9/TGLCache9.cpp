#include "platform/d3d9/TGLCache9.h"

int TGLCache9::TargetIndex(GLenum target)
{
    return target == GL_TEXTURE_CUBE_MAP ? 1 : target == GL_TEXTURE_3D ? 2 : 0;
}

void TGLCache9::UseProgram(GLuint value)
{
    if (program != value)
    {
        program = value;
        glUseProgram(value);
    }
}

void TGLCache9::BindArrayBuffer(GLuint value)
{
    if (arrayBuffer != value)
    {
        arrayBuffer = value;
        glBindBuffer(GL_ARRAY_BUFFER, value);
    }
}

void TGLCache9::BindTexture(GLuint unit, GLenum target, GLuint texture)
{
    // Callers go on to work on the unit's texture, so the unit is made active
    // even when the texture is bound already.
    if (activeUnit != unit)
    {
        activeUnit = unit;
        glActiveTexture(GL_TEXTURE0 + unit);
    }
    GLuint& bound = textures[unit][TargetIndex(target)];
    if (bound != texture)
    {
        bound = texture;
        glBindTexture(target, texture);
    }
}

void TGLCache9::BindSampler(GLuint unit, GLuint sampler)
{
    if (samplers[unit] != sampler)
    {
        samplers[unit] = sampler;
        glBindSampler(unit, sampler);
    }
}

void TGLCache9::AttachColour(GLuint point, GLenum target, GLuint texture, GLint level)
{
    TAttached& attached = colours[point];
    if (attached.Is(target, texture, level, false))
        return;
    attached = TAttached{true, target, texture, level, false};
    if (target == GL_TEXTURE_3D)
        glFramebufferTextureLayer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + point, texture, level, 0);
    else
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + point, target, texture, level);
}

void TGLCache9::AttachDepth(GLenum target, GLuint texture, GLint level, bool stencil)
{
    if (depth.Is(target, texture, level, stencil))
        return;
    depth = TAttached{true, target, texture, level, stencil};
    // Off both points first: a depth buffer without stencil leaves none.
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    if (texture)
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                               target, texture, level);
}

void TGLCache9::ForgetProgram(GLuint value)
{
    if (program == value)
        program = 0;
}

void TGLCache9::ForgetBuffer(GLuint value)
{
    if (arrayBuffer == value)
        arrayBuffer = 0;
}

void TGLCache9::ForgetTexture(GLuint texture)
{
    for (GLuint (&unit)[3] : textures)
        for (GLuint& bound : unit)
            if (bound == texture)
                bound = 0;
    // GL detaches a deleted texture only from a bound framebuffer, and its
    // name may come back for another: the point is attached again next time.
    for (TAttached& attached : colours)
        if (attached.texture == texture)
            attached.known = false;
    if (depth.texture == texture)
        depth.known = false;
}
