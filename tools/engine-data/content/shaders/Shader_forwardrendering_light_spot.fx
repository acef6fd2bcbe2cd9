// One spot light's pass of the forward renderer over the meshes the light
// can reach, added onto what the directional lights drew (source ONE,
// destination ONE). The light settings (TLightSettings) give: 0 the light's
// position (x, y, z) and its reach (w, the shadow distance the renderer
// also culls with); 1 the negated forward axis (x, y, z) and multiplier x
// intensity (w); 2 colour 1, the light's colour; 4 lighting vector 1, the
// cone: x the cosine of the half-angle where the light ends, y the cosine
// of the half-angle inside which it is full (x >= y: a hard edge at x; the
// cone values of the light only serve the renderer's reach test).
// A surface gets colour 1 x N.L x multiplier x intensity x cone x range,
// the range factor (1 - (d / reach)^2)^2 falling smoothly from 1 at the
// light to 0 at its reach (0 for a reach of 0 or less). The base colour is
// the colour texture (slot 0, Color0) where the material has one, white
// elsewhere, its alpha weighting the light as in the directional pass.
// Lit vertex: POSITION0, NORMAL0, TEXCOORD0.
//! vertex lit
//! textures 0 1

parameter float4x4 TObjectMatrix
{
    string plugin = "yes"
}
parameter float4x4 TFinalMatrix
{
    string plugin = "yes"
}
parameter float4 TLightSettings[20]
{
    string plugin = "yes"
}
parameter shared texture Color0

technique defaultshader
{
    pass p0
    {
        state CullMode = 1
        state ZEnable = 1
        state ZFunc = 4
        state ZWriteEnable = true
        state AlphaBlendEnable = true
        state SrcBlend = 2
        state DestBlend = 2
        sampler 0 MinFilter = 2
        sampler 0 MagFilter = 2
        vertex <<<
            in vec4 POSITION0;
            in vec3 NORMAL0;
            in vec2 TEXCOORD0;
            out vec3 place;
            out vec3 normal;
            out vec2 uv;
            void main()
            {
                vec4 world = TObjectMatrix * vec4(POSITION0.xyz, 1.0);
                gl_Position = TFinalMatrix * world;
                place = world.xyz;
                normal = (TObjectMatrix * vec4(NORMAL0, 0.0)).xyz;
                uv = TEXCOORD0;
            }
        >>>
        pixel <<<
            #ifndef TEXTURE_MASK
            #define TEXTURE_MASK 0
            #endif
            in vec3 place;
            in vec3 normal;
            in vec2 uv;
            out vec4 COLOR0;
            void main()
            {
                vec4 base = vec4(1.0);
            #if (TEXTURE_MASK & 1) != 0
                base = texture(Color0, uv);
            #endif
                vec4 light = TLightSettings(0);
                vec4 backwards = TLightSettings(1);
                vec4 cone = TLightSettings(4);
                vec3 towards = light.xyz - place;
                float distance = length(towards);
                vec3 l = towards / max(distance, 1e-6);
                float lambert = max(dot(normalize(normal), l), 0.0);
                // The angle between the light's axis and the pixel.
                float along = dot(l, normalize(backwards.xyz));
                float inside = cone.y > cone.x ? smoothstep(cone.x, cone.y, along) : (along > cone.x ? 1.0 : 0.0);
                float fraction = light.w > 0.0 ? distance / light.w : 1.0;
                float range = clamp(1.0 - fraction * fraction, 0.0, 1.0);
                vec3 lit = TLightSettings(2).rgb * (lambert * backwards.w * inside * range * range);
                COLOR0 = vec4(base.rgb * lit * base.a, 0.0);
            }
        >>>
    }
}
