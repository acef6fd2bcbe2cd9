// Water without the post chain: the surface blended over the scene with
// a water tint.
// Mesh vertex: POSITION0, NORMAL0, TEXCOORD0.
//! vertex mesh
//! textures 0 1 4 5

parameter float4x4 TObjectMatrix
{
    string plugin = "yes"
}
parameter float4x4 TFinalMatrix
{
    string plugin = "yes"
}
// The camera's view and view-projection.
parameter float4x4 TDeferredMatrix
{
    string plugin = "yes"
}
// The blend fraction of the water's normal-map animation.
parameter float4 TTextureAnimationParam[1]
{
    string plugin = "yes"
}
parameter shared texture Color0
parameter shared texture Color1
parameter shared texture Normal0
parameter shared texture User3

technique defaultshader
{
    pass p0
    {
        state CullMode = 1
        state ZEnable = 1
        state ZFunc = 4
        state ZWriteEnable = false
        state AlphaBlendEnable = true
        state SrcBlend = 5
        state DestBlend = 6
        texture 0 = Color0
        texture 1 = Color1
        texture 2 = Normal0
        texture 9 = User3
        sampler 0 MinFilter = 2
        sampler 0 MagFilter = 2
        sampler 1 MinFilter = 2
        sampler 1 MagFilter = 2
        sampler 9 MinFilter = 2
        sampler 9 MagFilter = 2
        vertex <<<
            in vec4 POSITION0;
            in vec3 NORMAL0;
            in vec2 TEXCOORD0;
            out vec2 uv;
            out vec4 screen;
            out vec3 viewPosition;
            void main()
            {
                vec4 world = TObjectMatrix * vec4(POSITION0.xyz, 1.0);
                gl_Position = TFinalMatrix * world;
                screen = gl_Position;
                viewPosition = (TDeferredMatrix * world).xyz;
                uv = TEXCOORD0;
            }
        >>>
        pixel <<<
            in vec2 uv;
            in vec4 screen;
            in vec3 viewPosition;
            out vec4 COLOR0;
            void main()
            {
//! if Color0
                vec4 base = texture(Color0, uv);
//! else
                vec4 base = vec4(1.0);
//! endif
                COLOR0 = vec4(base.rgb * vec3(0.2, 0.4, 0.5), 0.6);
            }
        >>>
    }
}
