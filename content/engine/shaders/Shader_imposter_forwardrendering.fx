// Imposter quads lit by one directional light of the forward renderer, as
// the meshes are (Shader_forwardrendering_light_directional): (colour 1 x
// N.L + colour 4) x multiplier x intensity; the first light replaces what
// lies below, later lights add onto it.
// Each packed vertex carries the imposter's position (over the position
// scale) and its corner number 0 to 5 (POSITION0), its pitch, yaw, scale
// and data index bytes (POSITION1) and its colour, which tints the quad and
// whose alpha fades it. The quad stands upright at the position, turned by
// the yaw like the imposter's instance matrix, and is cut out where the
// colour texture's alpha (slot 0, Color0) times the colour's alpha falls
// below the data's cut-off. Its normal faces out of the side the camera
// sees; a normal texture (slot 2, Normal0) bends it in the quad's frame
// (red across, green up, blue out, each 0 to 1 for -1 to 1).
// Per-data vectors (ten per data record, TImposterDataParameters):
// 0: (half width, height, position scale (0: 1), alpha cut-off);
// 1: the colour texture's rectangle (u0, v0, u1, v1), all zero for the
// whole texture.
//! vertex imposter
//! textures 0 1 4 5

parameter float4 TImposterDataParameters[160]
{
    string plugin = "yes"
}
parameter float4x4 TFinalMatrix
{
    string plugin = "yes"
}
// The camera's world matrix: its place is the fourth row.
parameter float4x4 TCameraMatrix
{
    string plugin = "yes"
}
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
        state ZWriteEnable = true
        state AlphaBlendEnable = true
        state SrcBlend = 2
        state DestBlend = 6
        vertex <<<
            in vec4 POSITION0;
            in vec4 POSITION1;
            in vec4 COLOR0;
            out vec2 uv;
            out vec4 tint;
            out vec3 across;
            out vec3 facing;
            out float cutoff;
            void main()
            {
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
                across = vec3(cos(yaw), 0.0, -sin(yaw));
                facing = vec3(sin(yaw), 0.0, cos(yaw));
                vec3 world = POSITION0.xyz * positionScale + across * (c.x * size.x * scale) +
                             vec3(0.0, c.y * size.y * scale, 0.0);
                gl_Position = TFinalMatrix * vec4(world, 1.0);
                // The normal points out of the side the camera sees.
                vec3 eye = (TCameraMatrix * vec4(0.0, 0.0, 0.0, 1.0)).xyz;
                float side = dot(facing, eye - world) < 0.0 ? -1.0 : 1.0;
                across *= side;
                facing *= side;
                uv = vec2(mix(rect.x, rect.z, c.x * 0.5 + 0.5), mix(rect.w, rect.y, c.y));
                // The packed colour holds r, g, b, a in memory order, which
                // a packed-colour element delivers as (b, g, r, a).
                tint = COLOR0.zyxw;
                cutoff = size.w;
            }
        >>>
        pixel <<<
            in vec2 uv;
            in vec4 tint;
            in vec3 across;
            in vec3 facing;
            in float cutoff;
            out vec4 COLOR0;
            void main()
            {
                vec4 base = tint;
//! if Color0
                base *= texture(Color0, uv);
//! endif
                if (base.a < cutoff)
                    discard;
                vec3 n = facing;
//! if Normal0
                vec3 bent = texture(Normal0, uv).rgb * 2.0 - 1.0;
                n = across * bent.x + vec3(0.0, bent.y, 0.0) + facing * bent.z;
//! endif
                vec4 towards = TLightSettings(1);
                float lambert = max(dot(normalize(n), normalize(towards.xyz)), 0.0);
                vec3 light = (TLightSettings(2).rgb * lambert + TLightSettings(10).rgb) * towards.w;
                COLOR0 = vec4(base.rgb * light, TLightSettings(15).x < 0.5 ? 1.0 : 0.0);
            }
        >>>
    }
}
