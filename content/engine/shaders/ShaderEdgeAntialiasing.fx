// Edge smoothing: where the view-space normal (slot 2) or depth (slot 1)
// changes sharply between neighbours, the picture (slot 0) is averaged
// with them; flat areas are copied.
// Canvas vertex: POSITION0 (x, y, z), TEXCOORD0, COLOR0.
//! vertex canvas
//! textures 1 3 5 7

// Written at every draw: the quad's rectangle and texture mapping.
parameter float4 TScreenMatrix[3]
{
    string plugin = "yes"
}
parameter shared texture Color0
parameter shared texture Color1
parameter shared texture Normal0

technique defaultshader
{
    pass p0
    {
        state CullMode = 1
        state ZEnable = 0
        state ZWriteEnable = false
        state AlphaBlendEnable = false
        // Every sample lies on a texel's centre (the quad maps each pixel
        // onto its texel, the neighbours a whole texel away): point sampling
        // reads the same values as filtering would, at a fraction of its cost.
        texture 0 = Color0
        sampler 0 MinFilter = 1
        sampler 0 MagFilter = 1
        texture 1 = Color1
        sampler 1 MinFilter = 1
        sampler 1 MagFilter = 1
        texture 2 = Normal0
        sampler 2 MinFilter = 1
        sampler 2 MagFilter = 1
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
                vec2 texel = vec2(1.0) / vec2(textureSize(Color0, 0));
                vec4 picture = texture(Color0, uv);
                float edge = 0.0;
//! if Normal0
                vec3 normal = texture(Normal0, uv).xyz;
                edge += 1.0 - dot(normal, texture(Normal0, uv + vec2(texel.x, 0.0)).xyz);
                edge += 1.0 - dot(normal, texture(Normal0, uv + vec2(0.0, texel.y)).xyz);
//! endif
//! if Color1
                float depth = texture(Color1, uv).z;
                edge += abs(depth - texture(Color1, uv + vec2(texel.x, 0.0)).z) * 0.05;
                edge += abs(depth - texture(Color1, uv + vec2(0.0, texel.y)).z) * 0.05;
//! endif
                vec4 around = (texture(Color0, uv + vec2(texel.x, 0.0)) + texture(Color0, uv - vec2(texel.x, 0.0)) +
                               texture(Color0, uv + vec2(0.0, texel.y)) + texture(Color0, uv - vec2(0.0, texel.y))) * 0.25;
                COLOR0 = mix(picture, around, clamp(edge, 0.0, 1.0) * 0.5);
            }
        >>>
    }
}
