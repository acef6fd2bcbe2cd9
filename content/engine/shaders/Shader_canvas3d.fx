// The 3-D triangle batch: textured, depth-tested, through the camera.
// Canvas vertex: POSITION0 (x, y, z), TEXCOORD0, COLOR0.
//! vertex canvas
//! textures 0 1

parameter shared float4 CanvasColor = 1, 1, 1, 1
// The camera's view-projection, written for the viewport being drawn.
parameter shared float4x4 TFinalMatrix
parameter shared texture Color0

technique defaultshader
{
    pass p0
    {
        state CullMode = 1
        state ZEnable = 1
        state ZFunc = 4
        state ZWriteEnable = false
        state AlphaBlendEnable = false
        vertex <<<
            in vec4 POSITION0;
            in vec2 TEXCOORD0;
            in vec4 COLOR0;
            out vec2 uv;
            out vec4 color;
            void main()
            {
                gl_Position = TFinalMatrix * vec4(POSITION0.xyz, 1.0);
                uv = TEXCOORD0;
                color = COLOR0 * CanvasColor;
            }
        >>>
        pixel <<<
            in vec2 uv;
            in vec4 color;
            out vec4 COLOR0;
            void main() { COLOR0 = texture(Color0, uv) * color; }
        >>>
    }
}
