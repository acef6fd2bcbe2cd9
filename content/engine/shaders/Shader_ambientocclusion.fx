// Screen-space ambient occlusion into "AORT": for each pixel's view-space
// position (slot 1) and normal (slot 2), neighbours that lie in front of
// the surface darken it; the strength is ambient-occlusion vector 0's x,
// the radius in pixels its y times 8. Slot 0 holds the chain's "Temp3".
// Canvas vertex: POSITION0 (x, y, z), TEXCOORD0, COLOR0.
//! vertex canvas
//! textures 0 1 2 3 4 5 6 7

// Written at every draw: the quad's rectangle and texture mapping.
parameter float4 TScreenMatrix[3]
{
    string plugin = "yes"
}
parameter float4 TAOParameters[4]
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
        texture 0 = Color0
        sampler 0 MinFilter = 2
        sampler 0 MagFilter = 2
        // Neighbours beyond the picture's edge are the edge pixel, not the opposite side.
        texture 1 = Color1
        sampler 1 MinFilter = 2
        sampler 1 MagFilter = 2
        sampler 1 AddressU = 3
        sampler 1 AddressV = 3
        texture 2 = Normal0
        sampler 2 MinFilter = 2
        sampler 2 MagFilter = 2
        sampler 2 AddressU = 3
        sampler 2 AddressV = 3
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
                float occlusion = 0.0;
//! if Color1
//! if Normal0
                vec2 texel = vec2(1.0) / vec2(textureSize(Color1, 0));
                vec4 position = texture(Color1, uv);
                vec3 normal = texture(Normal0, uv).xyz;
                float radius = max(TAOParameters(0).y, 0.1) * 8.0;
                for (int i = 0; i < 8; ++i)
                {
                    float angle = float(i) * 0.785398;
                    vec2 at = uv + vec2(cos(angle), sin(angle)) * texel * radius;
                    vec4 other = texture(Color1, at);
                    vec3 toward = other.xyz - position.xyz;
                    float near = 1.0 / (1.0 + dot(toward, toward));
                    if (other.w > 0.0)
                        occlusion += max(dot(normalize(toward + vec3(0.0001)), normal), 0.0) * near;
                }
                occlusion = position.w > 0.0 ? occlusion * 0.125 * TAOParameters(0).x : 0.0;
//! endif
//! endif
                COLOR0 = vec4(vec3(1.0 - clamp(occlusion, 0.0, 1.0)), 1.0);
            }
        >>>
    }
}
