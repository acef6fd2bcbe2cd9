// The sky dome of a dynamic sky: the main background texture (slot 0) read
// along the time of day, brightened towards the sun by the sun-glow texture
// (slot 1), and mixed with the atmosphere colour by its alpha (the clouds'
// cover). Without textures a gradient from the horizon to the zenith stands
// in. The dome surrounds the camera and lies at the far plane (a depth bias
// of 1 clamps its depth there): drawn behind the scene it shades only the
// pixels the scene left empty, drawn before it every pixel. No depth written.
//! vertex mesh
//! textures 0 1 2 3

parameter float4x4 TFinalMatrix
{
    string plugin = "yes"
}
parameter float4x4 TObjectMatrix
{
    string plugin = "yes"
}
parameter float4 TAtmosphereColor
{
    string plugin = "yes"
}
parameter float4 TAtmosphereSunAndTime
{
    string plugin = "yes"
}
parameter float4 TLightDirection
{
    string plugin = "yes"
}
parameter shared texture Color0
parameter shared texture Color1

technique defaultshader
{
    pass p0
    {
        state CullMode = 1
        state ZEnable = 1
        state ZFunc = 4
        state DepthBias = 1.0
        state ZWriteEnable = false
        sampler 0 MinFilter = 2
        sampler 0 MagFilter = 2
        sampler 1 MinFilter = 2
        sampler 1 MagFilter = 2
        vertex <<<
            in vec4 POSITION0;
            in vec3 NORMAL0;
            in vec2 TEXCOORD0;
            out vec3 direction;
            void main()
            {
                vec4 world = TObjectMatrix * vec4(POSITION0.xyz, 1.0);
                gl_Position = TFinalMatrix * world;
                direction = POSITION0.xyz;
            }
        >>>
        pixel <<<
            in vec3 direction;
            out vec4 COLOR0;
            void main()
            {
                vec3 view = normalize(direction);
                float height = clamp(view.y, 0.0, 1.0);
                float time = TAtmosphereSunAndTime.w;
                vec3 sky = mix(vec3(0.75, 0.85, 0.95), vec3(0.25, 0.45, 0.85), height);
//! if Color0
                sky = texture(Color0, vec2(time, 1.0 - height)).rgb;
//! endif
                vec3 sun = normalize(TAtmosphereSunAndTime.xyz + vec3(0.0, 0.0001, 0.0));
                float glow = pow(max(dot(view, sun), 0.0), 8.0);
//! if Color1
                glow = texture(Color1, vec2(time, dot(view, sun) * 0.5 + 0.5)).r;
//! endif
                sky += vec3(glow * 0.3);
                // At night (w = 1 while the dome is drawn) the texture
                // carries the dark; the clouds' cover greys it.
                sky = mix(sky, TAtmosphereColor.rgb, TAtmosphereColor.a);
                COLOR0 = vec4(sky, 1.0);
            }
        >>>
    }
}
