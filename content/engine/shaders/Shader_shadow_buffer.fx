// A shadow caster drawn into a shadow map: the light-space depth (z / w of
// the light's view-projection) in the map's single float channel, depth
// tested and written so that the nearest caster stays.
// Casters draw with their own meshes' vertex formats: the engine's default
// one, the canvas vertex (POSITION0 x, y, z; TEXCOORD0; COLOR0) and the mesh
// vertex (POSITION0 x, y, z; NORMAL0; TEXCOORD0). The
// texture masks are those of the casters' materials; only the depth is
// written, so every variant shares the one program.
//! vertex default canvas mesh
//! textures 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 512 513

// The caster's world matrix, written by its plug-in at each caster's draw
// (the global one is written only once a frame).
parameter float4x4 TObjectMatrix
{
    string plugin = "yes"
}
// The light's view-projection while the map is drawn.
parameter float4x4 TShadowProjection
{
    string plugin = "yes"
}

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
            out float depth;
            void main()
            {
                gl_Position = TShadowProjection * (TObjectMatrix * vec4(POSITION0.xyz, 1.0));
                depth = gl_Position.z / max(gl_Position.w, 1e-6);
            }
        >>>
        pixel <<<
            in float depth;
            out vec4 COLOR0;
            void main() { COLOR0 = vec4(depth, 0.0, 0.0, 1.0); }
        >>>
    }
}
