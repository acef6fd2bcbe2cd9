// Particles of blend mode 2: the system's texture (slot 0, Color0;
// white without one) times the vertex colour, taken away from what lies below,
// weighted by its alpha (reverse subtraction: destination ONE minus source
// SRCALPHA).
// Particles are depth-tested against the scene and write no depth.
// Particle vertex (the particle batch's TPosTexColorVertex, the canvas
// vertex): POSITION0 in world space (x, y, z), TEXCOORD0, COLOR0.
//! vertex canvas
//! textures 0 1

// The camera's view-projection, written at each draw.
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
        state BlendOp = 3
        state SrcBlend = 5
        state DestBlend = 2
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
                gl_Position = TFinalMatrix * vec4(POSITION0.xyz, 1.0);
                uv = TEXCOORD0;
                color = COLOR0;
            }
        >>>
        pixel <<<
            in vec2 uv;
            in vec4 color;
            out vec4 COLOR0;
            void main()
            {
                vec4 base = color;
//! if Color0
                base *= texture(Color0, uv);
//! endif
                COLOR0 = base;
            }
        >>>
    }
}
