// The sun and the stars: sky sprites whose texture (slot 0, the sky-elements
// texture; white without one) is added over the sky, dimmed by the light
// direction's w (the night factor, which the sky drawing sets to 1 - the
// clouds' cover while the sun is drawn). At the far plane, as the dome; no
// depth written.
//! vertex sky
//! textures 0 1

parameter float4x4 TFinalMatrix
{
    string plugin = "yes"
}
parameter float4 TLightDirection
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
        state DestBlend = 2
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
                vec4 base = vec4(1.0, 0.95, 0.8, 1.0);
//! if Color0
                base *= texture(Color0, uv);
//! endif
                COLOR0 = vec4(base.rgb, base.a * clamp(TLightDirection.w, 0.0, 1.0));
            }
        >>>
    }
}
