// Clouds and sky elements: sky sprites of the sky-elements texture (slot 0;
// white without one) lit by the sun light colour and blended over the sky
// by their alpha times the light colour's w (the ambient clouds' opacity
// while they are drawn, else 1). At the far plane, as the dome; no depth
// written.
//! vertex sky
//! textures 0 1

parameter float4x4 TFinalMatrix
{
    string plugin = "yes"
}
parameter float4 TLightColor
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
        state DepthBias = 1.0
        state ZWriteEnable = false
        state AlphaBlendEnable = true
        state SrcBlend = 5
        state DestBlend = 6
        sampler 0 MinFilter = 2
        sampler 0 MagFilter = 2
        vertex <<<
            in vec4 POSITION0;
            in vec2 TEXCOORD0;
            out vec2 uv;
            void main()
            {
                gl_Position = TFinalMatrix * vec4(POSITION0.xyz, 1.0);
                uv = TEXCOORD0;
            }
        >>>
        pixel <<<
            in vec2 uv;
            out vec4 COLOR0;
            void main()
            {
                vec4 base = vec4(1.0);
//! if Color0
                base = texture(Color0, uv);
//! endif
                COLOR0 = vec4(base.rgb * TLightColor.rgb, base.a * TLightColor.w);
            }
        >>>
    }
}
