// Distance haze, blended over the picture where it lies: the further a
// drawn pixel's view-space position (slot 1, "Position"), the more it takes
// the haze colour (haze vector 3), by the density in haze vector 0's x.
// The sky (position w 0) is left as it is. Slot 7 holds the preset's haze
// texture, slot 8 the one a running transition blends from; the colour
// comes from the vectors, so the textures only keep their variants apart.
// The quad lies at the far plane and passes the depth test only in front of
// drawn geometry: the sky, which the haze leaves as it is, is not shaded.
// Canvas vertex: POSITION0 (x, y, z), TEXCOORD0, COLOR0.
//! vertex canvas
//! textures 2 130 386

// Written at every draw: the quad's rectangle and texture mapping.
parameter float4 TScreenMatrix[3]
{
    string plugin = "yes"
}
parameter float4 THazeParameters[4]
{
    string plugin = "yes"
}
parameter shared texture Color1
parameter shared texture User1
parameter shared texture User2

technique defaultshader
{
    pass p0
    {
        state CullMode = 1
        state ZEnable = 1
        state ZFunc = 5
        state ZWriteEnable = false
        state AlphaBlendEnable = true
        state SrcBlend = 5
        state DestBlend = 6
        // The quad maps each pixel onto its own texel: point sampling reads
        // the position filtering would, at a fraction of its cost.
        texture 1 = Color1
        sampler 1 MinFilter = 1
        sampler 1 MagFilter = 1
        texture 7 = User1
        sampler 7 MinFilter = 2
        sampler 7 MagFilter = 2
        texture 8 = User2
        sampler 8 MinFilter = 2
        sampler 8 MagFilter = 2
        vertex <<<
            in vec4 POSITION0;
            in vec2 TEXCOORD0;
            out vec2 uv;
            void main()
            {
                vec4 place = TScreenMatrix(0);
                vec4 mapping = TScreenMatrix(1);
                gl_Position = vec4((POSITION0.x * place.x + place.y) * 2.0, (POSITION0.y * place.z + place.w) * 2.0,
                                   1.0, 1.0);
                uv = vec2(TEXCOORD0.x * mapping.x + mapping.y, TEXCOORD0.y * mapping.z + mapping.w);
            }
        >>>
        pixel <<<
            in vec2 uv;
            out vec4 COLOR0;
            void main()
            {
                vec4 position = texture(Color1, uv);
                float density = THazeParameters(0).x;
                float amount = position.w > 0.0 ? 1.0 - exp(-density * length(position.xyz)) : 0.0;
                COLOR0 = vec4(THazeParameters(3).rgb, clamp(amount, 0.0, 1.0));
            }
        >>>
    }
}
