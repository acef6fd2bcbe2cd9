// Screen overlay mask: the picture (slot 0) under the preset's overlay
// texture (slot 1), blended by the overlay's alpha.
// Canvas vertex: POSITION0 (x, y, z), TEXCOORD0, COLOR0.
//! vertex canvas
//! textures 1 3

// Written at every draw: the quad's rectangle and texture mapping.
parameter float4 TScreenMatrix[3]
{
    string plugin = "yes"
}
parameter shared texture Color0
parameter shared texture Color1

technique defaultshader
{
    pass p0
    {
        state CullMode = 1
        state ZEnable = 0
        state ZWriteEnable = false
        state AlphaBlendEnable = false
        texture 0 = Color0
        sampler 0 MinFilter = 2
        sampler 0 MagFilter = 2
        texture 1 = Color1
        sampler 1 MinFilter = 2
        sampler 1 MagFilter = 2
        vertex <<<
            in vec4 POSITION0;
            in vec2 TEXCOORD0;
            out vec2 uv;
            void main()
            {
                vec4 place = TScreenMatrix(0);
                vec4 mapping = TScreenMatrix(1);
                gl_Position = vec4((POSITION0.x * place.x + place.y) * 2.0, (POSITION0.y * place.z + place.w) * 2.0,
                                   POSITION0.z, 1.0);
                uv = vec2(TEXCOORD0.x * mapping.x + mapping.y, TEXCOORD0.y * mapping.z + mapping.w);
            }
        >>>
        pixel <<<
            in vec2 uv;
            out vec4 COLOR0;
            void main()
            {
                vec4 picture = texture(Color0, uv);
//! if Color1
                vec4 mask = texture(Color1, uv);
//! else
                vec4 mask = vec4(0.0);
//! endif
                COLOR0 = vec4(mix(picture.rgb, mask.rgb, mask.a), picture.a);
            }
        >>>
    }
}
