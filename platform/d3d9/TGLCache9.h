#pragma once
// The GL bindings a device last made, so that binding the same object again
// makes no GL call. Every bind of the device's context goes through here;
// deleting an object forgets it, as GL unbinds it. The images attached to the
// device's draw framebuffer are kept the same way: attaching them again would
// make the driver take the framebuffer for a new one and end the work it has
// gathered for it.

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

    // Attaches a level of a texture (0: none) to a colour attachment point of
    // the bound draw framebuffer, which must be the device's own. Target is
    // GL_TEXTURE_2D, a cube face or GL_TEXTURE_3D (its first layer).
    void AttachColour(GLuint point, GLenum target, GLuint texture, GLint level);
    // The same for the depth buffer, with its stencil when it has one.
    void AttachDepth(GLenum target, GLuint texture, GLint level, bool stencil);

    void ForgetProgram(GLuint program);
    void ForgetBuffer(GLuint buffer);
    void ForgetTexture(GLuint texture);

    static constexpr GLuint ColourPoints = 4;

private:
    // An image on an attachment point; unknown until first attached, and
    // again once its texture is deleted.
    struct TAttached
    {
        bool known = false;
        GLenum target = 0;
        GLuint texture = 0;
        GLint level = 0;
        bool stencil = false;

        bool Is(GLenum otherTarget, GLuint otherTexture, GLint otherLevel, bool otherStencil) const
        {
            return known && target == otherTarget && texture == otherTexture && level == otherLevel &&
                   stencil == otherStencil;
        }
    };

    static int TargetIndex(GLenum target);

    GLuint program = 0;
    GLuint arrayBuffer = 0;
    GLuint activeUnit = 0;
    GLuint textures[Units][3] = {};
    GLuint samplers[Units] = {};
    TAttached colours[ColourPoints];
    TAttached depth;
};
