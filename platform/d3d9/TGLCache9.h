#pragma once
// The GL bindings a device last made, so that binding the same object again
// makes no GL call. Every bind of the device's context goes through here;
// deleting an object forgets it, as GL unbinds it.

#include "platform/d3d9/GLHeaders.h"

class TGLCache9
{
public:
    static constexpr GLuint Units = 32;

    void UseProgram(GLuint program);
    void BindArrayBuffer(GLuint buffer);
    // GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP or GL_TEXTURE_3D on a unit, which
    // is left active.
    void BindTexture(GLuint unit, GLenum target, GLuint texture);
    void BindSampler(GLuint unit, GLuint sampler);

    void ForgetProgram(GLuint program);
    void ForgetBuffer(GLuint buffer);
    void ForgetTexture(GLuint texture);

private:
    static int TargetIndex(GLenum target);

    GLuint program = 0;
    GLuint arrayBuffer = 0;
    GLuint activeUnit = 0;
    GLuint textures[Units][3] = {};
    GLuint samplers[Units] = {};
};
