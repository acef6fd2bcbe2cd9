// Meshes of the render queue "Overlay mul", drawn by the viewport manager
// over the finished frame: multiplies what lies below (source DESTCOLOR,
// destination ZERO); alpha fades it towards white, which leaves the frame
// as it is.
// The colour is the material's colour texture (slot 0, Color0), white
// without one; the meshes are not lit. The overlay is depth-tested against
// the frame's depth and writes none, so it lies on the scene without hiding
// itself.
// Mesh vertex: POSITION0, NORMAL0 (not read), TEXCOORD0.
//! vertex mesh
//! textures 0 1

// The mesh's world matrix and the camera's view-projection, written at each
// draw.
parameter float4x4 TObjectMatrix
{
    string plugin = "yes"
}
parameter float4x4 TFinalMatrix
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
        state ZWriteEnable = false
        state AlphaBlendEnable = true
        state SrcBlend = 9
        state DestBlend = 1
        sampler 0 MinFilter = 2
        sampler 0 MagFilter = 2
        vertex <<<
            in vec4 POSITION0;
            in vec2 TEXCOORD0;
            out vec2 uv;
            void main()
            {
                gl_Position = TFinalMatrix * (TObjectMatrix * vec4(POSITION0.xyz, 1.0));
                uv = TEXCOORD0;
            }
        >>>
        pixel <<<
            in vec2 uv;
            out vec4 COLOR0;
            void main()
            {
//! if Color0
                vec4 base = texture(Color0, uv);
//! else
                vec4 base = vec4(1.0);
//! endif
                COLOR0 = vec4(mix(vec3(1.0), base.rgb, base.a), 1.0);
            }
        >>>
    }
}
