// Depth of field: the picture (slot 0) blurred by the distance of each
// pixel's view-space position (slot 1) from a focus band; near pixels stay
// sharp. Slots 7 and 8 hold the preset's focus textures when it has them.
// Canvas vertex: POSITION0 (x, y, z), TEXCOORD0, COLOR0.
//! vertex canvas
//! textures 3 387

// Written at every draw: the quad's rectangle and texture mapping.
parameter float4 TScreenMatrix[3]
{
    string plugin = "yes"
}
parameter shared texture Color0
parameter shared texture Color1
parameter shared texture User1
parameter shared texture User2

technique defaultshader
{
    pass p0
    {
        state CullMode = 1
        state ZEnable = 0
        state ZWriteEnable = false
        state AlphaBlendEnable = false
        // Taps beyond the picture's edge read the edge pixel, not the opposite side.
        texture 0 = Color0
        sampler 0 MinFilter = 2
        sampler 0 MagFilter = 2
        sampler 0 AddressU = 3
        sampler 0 AddressV = 3
        texture 1 = Color1
        sampler 1 MinFilter = 2
        sampler 1 MagFilter = 2
        sampler 1 AddressU = 3
        sampler 1 AddressV = 3
        texture 7 = User1
        sampler 7 MinFilter = 2
        sampler 7 MagFilter = 2
        texture 8 = User2
        sampler 8 MinFilter = 2
        sampler 8 MagFilter = 2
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
                vec4 position = texture(Color1, uv);
                float distance = position.w > 0.0 ? length(position.xyz) : 1000.0;
                float blur = clamp((distance - 60.0) / 400.0, 0.0, 1.0) * 0.004;
                vec4 sum = texture(Color0, uv) * 2.0;
                sum += texture(Color0, uv + vec2(blur, 0.0));
                sum += texture(Color0, uv - vec2(blur, 0.0));
                sum += texture(Color0, uv + vec2(0.0, blur));
                sum += texture(Color0, uv - vec2(0.0, blur));
                COLOR0 = sum / 6.0;
            }
        >>>
    }
}
