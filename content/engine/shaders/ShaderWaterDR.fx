// Water in the post chain: the picture behind the surface (slot 1, the
// previous result), offset by the animated normal map (slot 9) and tinted.
// With "DRenderPosition" it writes its view-space position into "Position"
// instead, so the later passes see the water's depth. Slots 7 and 8 hold
// the G-buffer's positions and normals.
// Mesh vertex: POSITION0, NORMAL0, TEXCOORD0.
//! vertex mesh
//! textures 386 387 390 391 898 899 902 903 0 1 4 5
//! define DRenderPosition=1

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
//! if DRenderPosition
        state ZWriteEnable = true
        state AlphaBlendEnable = false
//! else
        state ZWriteEnable = false
        state AlphaBlendEnable = false
//! endif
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
//! if DRenderPosition
                COLOR0 = vec4(viewPosition, 1.0);
//! else
                vec2 ripple = vec2(0.0);
//! if User3
                ripple = (texture(User3, uv * 4.0).xy - 0.5) * 0.02 * (1.0 + TTextureAnimationParam(0).x);
//! endif
                vec2 under = screen.xy / screen.w * 0.5 + 0.5 + ripple;
//! if Color1
                vec3 below = texture(Color1, under).rgb;
//! else
                vec3 below = vec3(0.2, 0.3, 0.35);
//! endif
                COLOR0 = vec4(mix(below, vec3(0.1, 0.25, 0.3), 0.4), 1.0);
//! endif
            }
        >>>
    }
}
