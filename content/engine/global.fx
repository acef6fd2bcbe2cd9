// The global effect: every parameter here is shared through the shader
// manager's effect pool and is one entry of its global parameter table. A
// parameter annotated "plugin" is written by the shader-parameter plug-in of
// its name each time the global parameters are updated.

// The colour the canvas multiplies everything it draws by.
parameter shared float4 CanvasColor = 1, 1, 1, 1

// Values the engine's plug-ins write: object and instance matrices and
// colours (batches of up to 48 instances), the node's velocity, the camera's
// matrices, the device's and the render target's sizes, noise and random
// vectors.
parameter shared float4x4 TObjectMatrix
{
    string plugin = "yes"
}
parameter shared float4x4 TObjectInstanceMatrix[48]
{
    string plugin = "yes"
}
parameter shared float4 TObjectInstanceColor[48]
{
    string plugin = "yes"
}
parameter shared float4 TMeshVelocity
{
    string plugin = "yes"
}
parameter shared float4x4 TCameraMatrix
{
    string plugin = "yes"
}
parameter shared float4x4 TCameraMatrix2
{
    string plugin = "yes"
}
parameter shared float4x4 TProjectionMatrix
{
    string plugin = "yes"
}
parameter shared float4x4 TFinalMatrix
{
    string plugin = "yes"
}
parameter shared float4x4 TPlayerMatrix
{
    string plugin = "yes"
}
parameter shared float4 TDeviceSize[2]
{
    string plugin = "yes"
}
parameter shared float4 TRenderTargetSize[2]
{
    string plugin = "yes"
}
parameter shared float4 TShaderNoise[4]
{
    string plugin = "yes"
}
parameter shared float4 TShaderRandom[4]
{
    string plugin = "yes"
}

// The shared textures of the 14 texture slots.
parameter shared texture Color0
parameter shared texture Color1
parameter shared texture Normal0
parameter shared texture Mask0
parameter shared texture Env0
parameter shared texture Env1
parameter shared texture User0
parameter shared texture User1
parameter shared texture User2
parameter shared texture User3
parameter shared texture User4
parameter shared texture User5
parameter shared texture User6
parameter shared texture User7

// Nothing draws with the global effect; an effect needs a technique.
technique defaultshader
{
    pass p0
    {
        vertex <<<
        void main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); }
        >>>
        pixel <<<
        out vec4 COLOR0;
        void main() { COLOR0 = CanvasColor; }
        >>>
    }
}
