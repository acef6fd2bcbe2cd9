// Imposter quads drawn into the deferred renderer's G-buffer, with the same
// outputs as "Shader_deferredrendering_gbuffer" (albedo, view-space position
// with w 1, view-space normal with the specular amount) and its
// three defines ("DAlphaBlendAlphaPass": premultiplied albedo into the
// A-buffer; "DPositionOutput": the view-space position; "DTransparent": the
// second G-buffer, which also sets the stencil to 1 where it draws).
// Each packed vertex carries the imposter's position (over the position
// scale) and its corner number 0 to 5 (POSITION0), its pitch, yaw, scale and
// data index bytes (POSITION1) and its colour (COLOR0). The quad stands
// upright at the position, turned by the yaw, as in the shadow map, and is
// cut out by the alpha of the data's colour texture (slot 0, Color0) times
// the vertex alpha. The normal faces out of the quad towards the camera;
// with the data's normal texture (slot 2, Normal0) it is read from there
// instead: x along the quad, y up, z out of it, each 0..1 for -1..1.
// Per-data vectors (ten per data record, TImposterDataParameters):
// 0: (half width, height, position scale (0: 1), alpha cut-off);
// 1: the colour texture's rectangle (u0, v0, u1, v1), all zero for the
// whole texture.
// With "DLitSun" the albedo is lit by the frame's only light, as the
// G-buffer shader does under that define.
//! vertex imposter
//! textures 0 1 4 5
//! define DAlphaBlendAlphaPass=1
//! define DPositionOutput=1
//! define DTransparent=1
//! define DLitSun=1

parameter float4 TImposterDataParameters[160]
{
    string plugin = "yes"
}
// The camera's view and view-projection.
parameter float4x4 TDeferredMatrix
{
    string plugin = "yes"
}
parameter float4x4 TFinalMatrix
{
    string plugin = "yes"
}
// The specular amount every surface gets.
parameter float SpecularAmount = 0.25
parameter float4 TLightSettings[20]
{
    string plugin = "yes"
}
parameter shared texture Color0
parameter shared texture Normal0

technique defaultshader
{
    pass p0
    {
        state CullMode = 1
        state ZEnable = 1
        state ZFunc = 4
//! if DAlphaBlendAlphaPass
        state ZWriteEnable = false
        state AlphaBlendEnable = true
        state SrcBlend = 2
        state DestBlend = 6
//! else
//! if DPositionOutput
        state ZWriteEnable = false
        state AlphaBlendEnable = false
//! else
        state ZWriteEnable = true
        state AlphaBlendEnable = false
//! if DTransparent
        state StencilEnable = true
        state StencilFunc = 8
        state StencilPass = 3
        state StencilRef = 1
//! endif
//! endif
//! endif
        texture 0 = Color0
        texture 1 = Normal0
        vertex <<<
            in vec4 POSITION0;
            in vec4 POSITION1;
            in vec4 COLOR0;
            out vec2 uv;
            out vec3 viewPosition;
            out vec3 viewAcross;
            out vec3 viewFacing;
            out vec3 viewUp;
            out vec4 color;
            out float cutoff;
//! if DLitSun
            flat out vec4 sunDirect;
            flat out vec4 sunShine;
            flat out vec4 sunAmbient;
            flat out vec4 sunTowards;
//! endif
            void main()
            {
//! if DLitSun
                // The light's colours, its strength (direct's w) and
                // direction, as the G-buffer takes them: the software
                // rasteriser reads a flat input faster than a parameter.
                sunDirect = vec4(TLightSettings(2).rgb, TLightSettings(1).w);
                sunShine = TLightSettings(3);
                sunAmbient = TLightSettings(10);
                sunTowards = TLightSettings(18);
//! endif
                int index = int(POSITION1.w + 0.5);
                vec4 size = TImposterDataParameters(index * 10);
                vec4 rect = TImposterDataParameters(index * 10 + 1);
                if (rect == vec4(0.0))
                    rect = vec4(0.0, 0.0, 1.0, 1.0);
                float positionScale = size.z > 0.0 ? size.z : 1.0;
                float scale = POSITION1.z * 0.02;
                // Corners of the two triangles: (x -1..1, y 0..1).
                int corner = int(POSITION0.w + 0.5);
                vec2 corners[6] = vec2[6](vec2(-1.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0),
                                          vec2(-1.0, 0.0), vec2(1.0, 1.0), vec2(-1.0, 1.0));
                vec2 c = corners[clamp(corner, 0, 5)];
                float yaw = POSITION1.y * 6.28318530718 / 255.0;
                vec3 across = vec3(cos(yaw), 0.0, -sin(yaw));
                vec3 world = POSITION0.xyz * positionScale + across * (c.x * size.x * scale) +
                             vec3(0.0, c.y * size.y * scale, 0.0);
                gl_Position = TFinalMatrix * vec4(world, 1.0);
                viewPosition = (TDeferredMatrix * vec4(world, 1.0)).xyz;
                viewAcross = (TDeferredMatrix * vec4(across, 0.0)).xyz;
                viewFacing = (TDeferredMatrix * vec4(sin(yaw), 0.0, cos(yaw), 0.0)).xyz;
                viewUp = (TDeferredMatrix * vec4(0.0, 1.0, 0.0, 0.0)).xyz;
                uv = vec2(mix(rect.x, rect.z, c.x * 0.5 + 0.5), mix(rect.w, rect.y, c.y));
                color = COLOR0;
                cutoff = size.w;
            }
        >>>
        pixel <<<
            in vec2 uv;
            in vec3 viewPosition;
            in vec3 viewAcross;
            in vec3 viewFacing;
            in vec3 viewUp;
            in vec4 color;
            in float cutoff;
//! if DLitSun
            flat in vec4 sunDirect;
            flat in vec4 sunShine;
            flat in vec4 sunAmbient;
            flat in vec4 sunTowards;
//! endif
            out vec4 COLOR0;
            out vec4 COLOR1;
            out vec4 COLOR2;
//! if DLitSun
            // The albedo lit by the sun as its combine lights the G-buffer.
            vec4 SunLit(vec4 albedo, vec3 p, vec4 surface)
            {
                // Already of unit length; a normal that could not be made
                // (NaN) lights as none, as in the combine.
                vec3 n = dot(surface.xyz, surface.xyz) > 1e-8 ? surface.xyz : vec3(0.0);
                float strength = sunDirect.w;
                vec3 l = sunTowards.xyz;
                float facing = max(dot(n, l), 0.0);
                vec3 h = normalize(l - normalize(p));
                float shine = max(dot(n, h), 0.0);
                shine *= shine;
                shine *= shine;
                shine *= shine;
                shine *= shine;
                shine = facing > 0.0 ? surface.w * shine * shine : 0.0;
                vec3 direct = sunDirect.rgb * facing + sunShine.rgb * shine;
                vec3 light = (direct + sunAmbient.rgb) * strength;
                return vec4(albedo.rgb * light, albedo.a);
            }
//! endif
            void main()
            {
//! if Color0
                vec4 albedo = texture(Color0, uv) * color;
//! else
                vec4 albedo = color;
//! endif
                if (albedo.a < cutoff)
                    discard;
//! if DAlphaBlendAlphaPass
                COLOR0 = vec4(albedo.rgb * albedo.a, albedo.a);
//! else
//! if DPositionOutput
                COLOR0 = vec4(viewPosition, 1.0);
//! else
                // The quad's frame, its facing turned towards the camera.
                vec3 facing = normalize(viewFacing);
                vec3 across = normalize(viewAcross);
                if (dot(facing, viewPosition) > 0.0)
                {
                    facing = -facing;
                    across = -across;
                }
                vec3 normal = facing;
//! if Normal0
                vec3 up = normalize(viewUp);
                vec3 stored = texture(Normal0, uv).xyz * 2.0 - 1.0;
                normal = normalize(stored.x * across + stored.y * up + stored.z * facing);
//! endif
                COLOR0 = albedo;
                COLOR1 = vec4(viewPosition, 1.0);
                COLOR2 = vec4(normal, SpecularAmount);
//! if DLitSun
                COLOR0 = SunLit(albedo, viewPosition, COLOR2);
//! endif
//! endif
//! endif
            }
        >>>
    }
}
