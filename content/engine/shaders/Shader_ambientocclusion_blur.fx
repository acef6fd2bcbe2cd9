// The occlusion (slot 0, "AORT") smoothed over its neighbours and laid
// onto the bound target by multiplication; slot 1 holds the positions.
// Canvas vertex: POSITION0 (x, y, z), TEXCOORD0, COLOR0.
//! vertex canvas
//! textures 0 1 2 3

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
        state AlphaBlendEnable = true
        state SrcBlend = 9
        state DestBlend = 1
        // Taps beyond the picture's edge read the edge pixel, not the opposite side.
        texture 0 = Color0
        sampler 0 MinFilter = 2
        sampler 0 MagFilter = 2
        sampler 0 AddressU = 3
        sampler 0 AddressV = 3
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
//! if Color0
                vec2 texel = vec2(1.0) / vec2(textureSize(Color0, 0));
                vec4 sum = texture(Color0, uv) * 4.0;
                sum += texture(Color0, uv + vec2(texel.x, 0.0)) + texture(Color0, uv - vec2(texel.x, 0.0));
                sum += texture(Color0, uv + vec2(0.0, texel.y)) + texture(Color0, uv - vec2(0.0, texel.y));
                COLOR0 = sum / 8.0;
//! else
                COLOR0 = vec4(1.0);
//! endif
            }
        >>>
    }
}
