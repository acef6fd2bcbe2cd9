// One directional light's pass of the forward renderer over the scene's
// meshes, read from the light settings (TLightSettings) as the deferred
// light passes read them: 1 the direction towards the light (x, y, z) and
// multiplier x intensity (w); 2 colour 1, the diffuse colour; 10 colour 4,
// an ambient colour added whatever the surface's facing; 15.x the light's
// number in the directional loop. A surface gets (colour 1 x N.L + colour 4)
// x multiplier x intensity (Lambert), times its base colour: the colour
// texture (slot 0, Color0) where the material has one, white elsewhere.
// There is no specular term: the forward pass has no specular amount.
// Passes add up: the first light writes alpha 1 and replaces what lies below
// (the background), the later ones write alpha 0 and add onto it (source
// ONE, destination INVSRCALPHA). Texture alpha below 1 lets the first light
// blend over what lies below, as alpha-blended objects should.
// Mesh vertex: POSITION0, NORMAL0, TEXCOORD0.
// With the vegetation's texture in slot 9 (User3, which the vegetation
// manager puts into the materials its block lists) the base colour takes
// that texture's hue, sampled over the ground every 24 metres, so that the
// ground cover and what grows on it change colour together in patches.
//! vertex mesh
//! textures 0 1 512 513

// The mesh's world matrix, written at each draw.
parameter float4x4 TObjectMatrix
{
    string plugin = "yes"
}
// The camera's view-projection, written at each draw.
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
        state DestBlend = 6
        sampler 0 MinFilter = 2
        sampler 0 MagFilter = 2
        vertex <<<
            in vec4 POSITION0;
            in vec3 NORMAL0;
            in vec2 TEXCOORD0;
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
                normal = (TObjectMatrix * vec4(NORMAL0, 0.0)).xyz;
                uv = TEXCOORD0;
            }
        >>>
        pixel <<<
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
                vec4 towards = TLightSettings(1);
                float facing = max(dot(normalize(normal), normalize(towards.xyz)), 0.0);
                vec3 light = (TLightSettings(2).rgb * facing + TLightSettings(10).rgb) * towards.w;
                bool first = TLightSettings(15).x < 0.5;
                COLOR0 = vec4(base.rgb * light * base.a, first ? base.a : 0.0);
            }
        >>>
    }
}
