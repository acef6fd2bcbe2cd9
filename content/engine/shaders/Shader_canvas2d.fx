// The 2-D triangle batch: textured, blended by alpha.
// Canvas vertex: POSITION0 (x, y, z), TEXCOORD0, COLOR0.
//! vertex canvas
//! textures 0 1

parameter shared float4 CanvasColor = 1, 1, 1, 1
// Written at every draw: the image's rectangle and texture mapping.
parameter float4 TScreenMatrix[3]
{
    string plugin = "yes"
}
parameter shared texture Color0

technique defaultshader
{
    pass p0
    {
        state CullMode = 1
        state ZEnable = 0
        state ZWriteEnable = false
        state AlphaBlendEnable = true
        state SrcBlend = 5
        state DestBlend = 6
        vertex <<<
            in vec4 POSITION0;
            in vec2 TEXCOORD0;
            in vec4 COLOR0;
            out vec2 uv;
            out vec4 color;
            void main()
            {
                // Vector 0 maps the position into half clip space, vector 1
                // the texture coordinates.
                vec4 place = TScreenMatrix(0);
                vec4 mapping = TScreenMatrix(1);
                gl_Position = vec4((POSITION0.x * place.x + place.y) * 2.0, (POSITION0.y * place.z + place.w) * 2.0,
                                   POSITION0.z, 1.0);
                uv = vec2(TEXCOORD0.x * mapping.x + mapping.y, TEXCOORD0.y * mapping.z + mapping.w);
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
