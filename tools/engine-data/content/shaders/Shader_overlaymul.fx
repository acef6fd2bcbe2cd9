// Meshes of the render queue "Overlay mul", drawn by the viewport manager
// over the finished frame: multiplies what lies below (source DESTCOLOR,
// destination ZERO); alpha fades it towards white, which leaves the frame
// as it is.
// The colour is the colour texture (slot 0, Color0) where the material has
// one, times the vertex colour of canvas-vertex meshes (white for lit
// meshes, which carry none). The overlay is depth-tested against the frame's
// depth and writes none, so it lies on the scene without hiding itself.
// Vertices: lit (POSITION0, NORMAL0, TEXCOORD0; the normal is not read) or
// canvas (POSITION0 x, y, z; TEXCOORD0; COLOR0).
//! vertex lit canvas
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
            in vec4 COLOR0;
            out vec2 uv;
            out vec4 color;
            void main()
            {
                gl_Position = TFinalMatrix * (TObjectMatrix * vec4(POSITION0.xyz, 1.0));
                uv = TEXCOORD0;
            #ifdef VERTEX_FORMAT_canvas
                color = COLOR0;
            #else
                color = vec4(1.0);
            #endif
            }
        >>>
        pixel <<<
            #ifndef TEXTURE_MASK
            #define TEXTURE_MASK 0
            #endif
            in vec2 uv;
            in vec4 color;
            out vec4 COLOR0;
            void main()
            {
                vec4 base = color;
            #if (TEXTURE_MASK & 1) != 0
                base *= texture(Color0, uv);
            #endif
                COLOR0 = vec4(mix(vec3(1.0), base.rgb, base.a), 1.0);
            }
        >>>
    }
}
