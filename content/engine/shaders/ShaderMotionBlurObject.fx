// Per-object motion blur: the object's mesh drawn over a copy of the
// picture (slot 6), blurred along its rotation and motion vectors
// (TMotionBlurObjectParam: the rotation, then the linear and angular
// vectors as the first two rows).
// Mesh vertex: POSITION0, NORMAL0, TEXCOORD0.
//! vertex mesh
//! textures 192 193 196 197 64 65 68 69

parameter float4x4 TObjectMatrix
{
    string plugin = "yes"
}
parameter float4x4 TFinalMatrix
{
    string plugin = "yes"
}
parameter float4x4 TMotionBlurObjectParam[2]
{
    string plugin = "yes"
}
parameter shared texture User0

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
        texture 6 = User0
        sampler 6 MinFilter = 2
        sampler 6 MagFilter = 2
        vertex <<<
            in vec4 POSITION0;
            in vec3 NORMAL0;
            in vec2 TEXCOORD0;
            out vec4 screen;
            out vec4 moved;
            void main()
            {
                vec4 world = TObjectMatrix * vec4(POSITION0.xyz, 1.0);
                vec4 turned = TObjectMatrix * (TMotionBlurObjectParam(0) * vec4(POSITION0.xyz, 1.0));
                vec4 linear = TMotionBlurObjectParam(1) * vec4(1.0, 0.0, 0.0, 0.0);
                gl_Position = TFinalMatrix * world;
                screen = gl_Position;
                moved = TFinalMatrix * vec4(turned.xyz - linear.xyz * 0.02, 1.0);
            }
        >>>
        pixel <<<
            in vec4 screen;
            in vec4 moved;
            out vec4 COLOR0;
            void main()
            {
                vec2 at = screen.xy / screen.w * 0.5 + 0.5;
                vec2 from = moved.xy / moved.w * 0.5 + 0.5;
                vec4 sum = vec4(0.0);
                for (int i = 0; i < 4; ++i)
                    sum += texture(User0, mix(at, from, float(i) / 3.0));
                COLOR0 = vec4(sum.rgb * 0.25, 0.5);
            }
        >>>
    }
}
