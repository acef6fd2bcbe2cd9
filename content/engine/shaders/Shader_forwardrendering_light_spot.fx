// One spot light's pass of the forward renderer over the meshes the light
// can reach, added onto what the directional lights drew (source ONE,
// destination ONE). It reads the light settings (TLightSettings) as the
// deferred spot light does: 0 the light's world position; 1 the direction
// towards the light, the negated axis it shines along (x, y, z), and
// multiplier x intensity (w); 2 colour 1, the diffuse colour; 10 colour 4, an
// ambient colour; 4 lighting vector 1: its range (x); 5 lighting vector 2:
// the cosines of the cone's outer (x) and inner (y) half-angles. A surface
// gets (colour 1 x N.L + colour 4) x multiplier x intensity x falloff x
// cone, the falloff (1 - d / range)^2 reaching 0 at the range (nothing for a
// range of 0 or less), the cone full inside the inner half-angle and fading
// to nothing at the outer one; the light's cone values only serve the
// renderer's reach test. Its base colour is the colour texture (slot 0,
// Color0) where the material has one, white elsewhere, its alpha weighting
// the light as in the directional pass.
// Mesh vertex: POSITION0, NORMAL0, TEXCOORD0.
// With the vegetation's texture in slot 9 (User3, which the vegetation
// manager puts into the materials its block lists) the base colour takes
// that texture's hue, sampled over the ground every 24 metres, so that the
// ground cover and what grows on it change colour together in patches.
//! vertex mesh
//! textures 0 1 512 513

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
parameter shared texture User3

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
//! if User3
            out vec2 ground;
//! endif
            void main()
            {
                vec4 world = TObjectMatrix * vec4(POSITION0.xyz, 1.0);
//! if User3
                ground = world.xz / 24.0;
//! endif
                gl_Position = TFinalMatrix * world;
                place = world.xyz;
                normal = (TObjectMatrix * vec4(NORMAL0, 0.0)).xyz;
                uv = TEXCOORD0;
            }
        >>>
        pixel <<<
            in vec3 place;
            in vec3 normal;
            in vec2 uv;
//! if User3
            in vec2 ground;
//! endif
            out vec4 COLOR0;
            void main()
            {
//! if Color0
                vec4 base = texture(Color0, uv);
//! else
                vec4 base = vec4(1.0);
//! endif
//! if User3
                vec3 hue = texture(User3, ground).rgb;
                base.rgb *= mix(vec3(1.0), hue / max(dot(hue, vec3(1.0 / 3.0)), 0.05), 0.3);
//! endif
                vec4 backwards = TLightSettings(1);
                vec3 towards = TLightSettings(0).xyz - place;
                float distance = length(towards);
                float range = TLightSettings(4).x;
                if (range <= 0.0 || distance >= range)
                    discard;
                vec3 l = distance > 0.0 ? towards / distance : normalize(backwards.xyz);
                float outer = TLightSettings(5).x;
                float inner = max(TLightSettings(5).y, outer + 1e-4);
                float cone = smoothstep(outer, inner, dot(l, normalize(backwards.xyz)));
                float falloff = (1.0 - distance / range) * (1.0 - distance / range) * cone;
                float facing = max(dot(normalize(normal), l), 0.0);
                vec3 lit = (TLightSettings(2).rgb * facing + TLightSettings(10).rgb) * (backwards.w * falloff);
                COLOR0 = vec4(base.rgb * lit * base.a, 0.0);
            }
        >>>
    }
}
