// The shadow projection pass: a full-screen quad that reads the camera-view
// position of each pixel from the deferred renderer's "Position" target
// (slot 0, Color0: x, y, z in the camera's view space, w 1 where geometry
// was drawn and 0 elsewhere), projects it into the shadow map (slot 3,
// Mask0) and adds how much the pixel lies in the light's shadow (0 in the
// open, 1 in full shadow) into the light's own channel of both shadow masks.
// The masks are cleared to 0 each frame, so a light's channel reads 0
// wherever no pass put a shadow; lights dim themselves by 1 - that value.
// Canvas vertex: POSITION0 (x, y, z), TEXCOORD0, COLOR0. Slot 1 (Color1)
// is the "Temp3" target, bound by the shadow manager and not read here.
//! vertex canvas
//! textures 0 1 2 3 8 9 10 11

// Written at every draw: the quad's rectangle and texture mapping.
parameter float4 TScreenMatrix[3]
{
    string plugin = "yes"
}
// Camera view space to shadow-map texture space: the camera's inverse view,
// the light's view-projection and the texture bias.
parameter float4x4 TShadowProjection
{
    string plugin = "yes"
}
// 2: the light's channel; 3: (range near, range far, fade start, fade end)
// in view depth; 4: (depth bias, 0, 1 / map width, 1 when no map is read:
// the pixels past the last split, which no caster shadows);
// 7: (filter width, half filter width, 0, 1) in map texels.
parameter float4 TShadowParameters[8]
{
    string plugin = "yes"
}
parameter shared texture Color0
parameter shared texture Mask0

technique defaultshader
{
    pass p0
    {
        state CullMode = 1
        state ZEnable = 0
        state ZWriteEnable = false
        state AlphaBlendEnable = true
        state SrcBlend = 2
        state DestBlend = 2
        sampler 0 MinFilter = 1
        sampler 0 MagFilter = 1
        sampler 1 MinFilter = 1
        sampler 1 MagFilter = 1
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
            out vec4 COLOR1;
            void main()
            {
                vec4 position = texture(Color0, uv);
                vec4 range = TShadowParameters(3);
                vec4 bias = TShadowParameters(4);
                // Pixels without geometry or outside this pass's depth
                // range are left to the other passes.
                if (position.w <= 0.0 || position.z < range.x || position.z >= range.y)
                    discard;
                float visibility = 1.0;
                if (bias.w < 0.5)
                {
                    vec4 projected = TShadowProjection * vec4(position.xyz, 1.0);
                    if (projected.w <= 0.0)
                        discard;
                    vec3 map = projected.xyz / projected.w;
                    // The map spans every caster that can shadow this pass's
                    // range; whatever lies beside it is in the open.
                    if (map.x < 0.0 || map.x > 1.0 || map.y < 0.0 || map.y > 1.0)
                        discard;
                    // Percentage-closer filtering over the filter width.
                    float texel = bias.z;
                    float radius = max(TShadowParameters(7).y, 0.0);
                    float lit = 0.0;
                    float taken = 0.0;
                    for (int y = -1; y <= 1; ++y)
                    {
                        for (int x = -1; x <= 1; ++x)
                        {
                            vec2 at = map.xy + vec2(float(x), float(y)) * radius * texel;
                            float stored = texture(Mask0, at).r;
                            lit += (map.z - bias.x <= stored || stored <= 0.0) ? 1.0 : 0.0;
                            taken += 1.0;
                        }
                    }
                    visibility = lit / taken;
                    // Shadows fade out towards the end of the shadow range.
                    float fade = clamp((position.z - range.z) / max(range.w - range.z, 1e-6), 0.0, 1.0);
                    visibility = mix(visibility, 1.0, fade);
                }
                vec4 result = TShadowParameters(2) * (1.0 - visibility);
                COLOR0 = result;
                COLOR1 = result;
            }
        >>>
    }
}
