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
}
