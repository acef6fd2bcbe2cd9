// Imposter quads drawn into a shadow map. Each packed vertex carries the
// imposter's position (over the position scale) and its corner number 0 to
// 5 (POSITION0), its pitch, yaw, scale and data index bytes (POSITION1) and
// its colour. The quad stands upright at the position, turned by the yaw
// like the imposter's instance matrix, and is cut out by the alpha of the
// data's colour texture (slot 0, Color0); the light-space depth goes to the
// map's float channel.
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
// The light's view-projection while the map is drawn.
parameter float4x4 TShadowProjection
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
        state AlphaBlendEnable = false
        vertex <<<
            in vec4 POSITION0;
            in vec4 POSITION1;
            out vec2 uv;
            out float depth;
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
                vec3 across = vec3(cos(yaw), 0.0, -sin(yaw));
                vec3 world = POSITION0.xyz * positionScale + across * (c.x * size.x * scale) +
                             vec3(0.0, c.y * size.y * scale, 0.0);
                gl_Position = TShadowProjection * vec4(world, 1.0);
                depth = gl_Position.z / max(gl_Position.w, 1e-6);
                uv = vec2(mix(rect.x, rect.z, c.x * 0.5 + 0.5), mix(rect.w, rect.y, c.y));
                cutoff = size.w;
            }
        >>>
        pixel <<<
            in vec2 uv;
            in float depth;
            in float cutoff;
            out vec4 COLOR0;
            void main()
            {
                if (texture(Color0, uv).a < cutoff)
                    discard;
                COLOR0 = vec4(depth, 0.0, 0.0, 1.0);
            }
        >>>
    }
}
