// Rain: the drop mesh drawn once per layer. Every quad of the mesh is one
// drop whose four corners share a position in the second cube of the box
// size; the layer's offset (vector 12) wraps it into the cube ahead of the
// camera, so the drops stay put in the world while the camera moves and
// drift as the layer drifts. A drop is a streak from where it is back along
// the layer's last motion (vector 13 times 16.y), as wide as 16.x in clip
// units; drops inside the sheltered box (vectors 8-11, the box's unit cube)
// are not drawn. The drop texture (slot 0, Color0; white without one) is
// lit by the sky light (17) and blended over the scene by the layer's
// opacity (14); depth-tested, no depth written.
// Drop vertex: POSITION0 (x, y, z), TEXCOORD0 the quad corner (0 or 1).
//! vertex weather
//! textures 0 1

// The frame's values, written by the weather manager for every layer:
// 0-3 view-projection rows, 8-11 sheltered box, 12 layer position,
// 13 layer motion, 14 opacity, 15 camera position, 16 drop width and streak
// factor, 17 light colour, 18 the camera axis times 0.3 x box size.
parameter float4 TShaderWeatherSettings[20]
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
        state SrcBlend = 5
        state DestBlend = 6
        sampler 0 MinFilter = 2
        sampler 0 MagFilter = 2
        vertex <<<
            in vec4 POSITION0;
            in vec2 TEXCOORD0;
            out vec2 uv;
            out float opacity;
            void main()
            {
                vec3 axis = TShaderWeatherSettings(18).xyz;
                float box = length(axis) / 0.3;
                vec3 centre = TShaderWeatherSettings(15).xyz + axis / 0.6;
                // The drop's place in the cube around the centre.
                vec3 drop = centre - 0.5 * box
                            + mod(POSITION0.xyz - TShaderWeatherSettings(12).xyz + 0.5 * box, box);
                vec3 at = drop + TShaderWeatherSettings(13).xyz * TShaderWeatherSettings(16).y * TEXCOORD0.y;
                vec4 clip = TShaderWeatherSettings(0) * at.x + TShaderWeatherSettings(1) * at.y
                            + TShaderWeatherSettings(2) * at.z + TShaderWeatherSettings(3);
                clip.x += (2.0 * TEXCOORD0.x - 1.0) * TShaderWeatherSettings(16).x;
                gl_Position = clip;
                vec4 shelter = TShaderWeatherSettings(8) * drop.x + TShaderWeatherSettings(9) * drop.y
                               + TShaderWeatherSettings(10) * drop.z + TShaderWeatherSettings(11);
                bool sheltered = all(lessThan(abs(shelter.xyz), vec3(1.0)));
                opacity = sheltered ? 0.0 : TShaderWeatherSettings(14).x;
                uv = TEXCOORD0;
            }
        >>>
        pixel <<<
            in vec2 uv;
            in float opacity;
            out vec4 COLOR0;
            void main()
            {
                vec4 base = TShaderWeatherSettings(17);
//! if Color0
                base *= texture(Color0, uv);
//! endif
                COLOR0 = vec4(base.rgb, base.a * opacity);
            }
        >>>
    }
}
