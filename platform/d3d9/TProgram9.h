#pragma once
// A vertex and a pixel program linked together, with what the device feeds
// it: the inputs by declaration usage and index, the constant-register
// arrays, the samplers' units and the device's own uniforms.

#include "platform/d3d9/GLHeaders.h"
#include "platform/d3d9/TGLCache9.h"

#include <string>
#include <vector>

class TShader9;

class TProgram9
{
public:
    struct TInput
    {
        GLint location;
        unsigned usage;
        unsigned usageIndex;
    };
    struct TArray
    {
        GLint location = -1;
        GLint count = 0;
    };

    ~TProgram9();
    // Null with GL's message in log. Without the alpha test the pixel
    // program's shader that never discards is linked.
    static TProgram9* Link(TShader9* vertex, TShader9* pixel, bool alphaTested, TGLCache9& cache, std::string& log);

    GLuint Name() const { return program; }
    const std::vector<TInput>& Inputs() const { return inputs; }

    TArray vertexF, vertexI, vertexB, pixelF, pixelI, pixelB;
    GLint pixelOffset = -1;
    GLint alphaTest = -1;
    bool alphaTested = true;
    // Bit per device sampler slot that the program samples.
    unsigned samplers = 0;

private:
    GLuint program = 0;
    std::vector<TInput> inputs;
};
