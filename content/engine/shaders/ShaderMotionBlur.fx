// Screen-space motion blur: each pixel's view-space position (slot 1) is
// carried to last frame's screen by one matrix (TMotionReprojection: the
// camera's world matrix times last frame's final matrix); the picture
// (slot 0) is sampled along the difference from the pixel, so a still camera
// blurs nothing. Without the camera's matrix the blur is left out.
// Canvas vertex: POSITION0 (x, y, z), TEXCOORD0, COLOR0.
//! vertex canvas
//! textures 1 3 7

// Written at every draw: the quad's rectangle and texture mapping.
parameter float4 TScreenMatrix[3]
{
    string plugin = "yes"
}
parameter float4x4 TMotionReprojection
{
    string plugin = "yes"
}
parameter shared texture Color0
parameter shared texture Color1
parameter shared texture Normal0

technique defaultshader
{
    pass p0
    {
        state CullMode = 1
        state ZEnable = 0
        state ZWriteEnable = false
        state AlphaBlendEnable = false
        // Taps beyond the picture's edge read the edge pixel, not the opposite side.
        texture 0 = Color0
        sampler 0 MinFilter = 2
        sampler 0 MagFilter = 2
        sampler 0 AddressU = 3
        sampler 0 AddressV = 3
        // Positions are not blended: one between a silhouette and the sky
        // would be no place at all.
        texture 1 = Color1
        sampler 1 MinFilter = 1
        sampler 1 MagFilter = 1
        sampler 1 AddressU = 3
        sampler 1 AddressV = 3
        texture 2 = Normal0
        sampler 2 MinFilter = 2
        sampler 2 MagFilter = 2
        vertex <<<
            in vec4 POSITION0;
            in vec2 TEXCOORD0;
            out vec2 uv;
            void main()
            {
                vec4 place = TScreenMatrix(0);
                vec4 mapping = TScreenMatrix(1);
                gl_Position = vec4((POSITION0.x * place.x + place.y) * 2.0, (POSITION0.y * place.z + place.w) * 2.0,
                                   POSITION0.z, 1.0);
                uv = vec2(TEXCOORD0.x * mapping.x + mapping.y, TEXCOORD0.y * mapping.z + mapping.w);
            }
        >>>
        pixel <<<
            in vec2 uv;
            out vec4 COLOR0;
            void main()
            {
                vec2 size = vec2(textureSize(Color0, 0));
                vec2 step = vec2(0.0);
//! if Color1
                vec4 position = texture(Color1, uv);
                vec4 before = TMotionReprojection * vec4(position.xyz, 1.0);
                if (position.w > 0.0 && before.w > 0.001)
                {
                    // Texture rows run down the screen, and a pixel's centre
                    // lies half a texel into its texel.
                    vec2 then = vec2(0.5, -0.5) * (before.xy / before.w) + 0.5 + 0.5 / size;
                    step = clamp(then - uv, vec2(-0.01), vec2(0.01)) * 0.25;
                }
//! endif
                // The pixel is averaged with taps one, two and three steps
                // along its way. While the last tap stays within a texel of
                // the pixel's centre, the filtered picture along the way is a
                // quadratic, which the pixel weighted 5/14 and one tap 7/3
                // steps out weighted 9/14 average alike. A way too short to
                // move a channel by half an 8-bit step keeps the pixel.
                vec2 reach = abs(step) * size;
                float pixelWeight = 0.25, tapWeight = 0.25;
                int reads = 4;
                if (max(reach.x, reach.y) * 3.0 <= 1.0)
                {
                    pixelWeight = 5.0 / 14.0;
                    tapWeight = 9.0 / 14.0;
                    step *= 7.0 / 3.0;
                    reads = 2;
                }
                if ((reach.x + reach.y) * 1.5 < 0.5 / 255.0)
                {
                    pixelWeight = 1.0;
                    reads = 1;
                }
                // The software rasteriser runs a loop's body as long as any
                // pixel of its block goes on (an `if` it runs whole).
                vec4 sum = vec4(0.0);
                int i = 0;
                do
                {
                    sum += texture(Color0, uv + step * float(i)) * (i == 0 ? pixelWeight : tapWeight);
                    ++i;
                } while (i < reads);
                COLOR0 = sum;
            }
        >>>
    }
}
