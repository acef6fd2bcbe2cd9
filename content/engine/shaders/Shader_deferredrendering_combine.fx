// The deferred renderer's combines, full-screen quads over the bound target.
// - Without defines (the opaque combine, into the post chain): where the
//   G-buffer drew (slot 7, "Position", w above 0) the albedo (slot 0,
//   "Color") times the accumulated light (slot 1, "Temp2": each light's
//   diffuse, specular and ambient share); elsewhere "Color" as it is, the
//   background it was cleared or drawn to. Every pixel is written once. No
//   light means black geometry.
// - "DAlphaBlendAlphaCombine" (into "Color" alone): the A-buffer (slot 0,
//   "Temp2": the alpha-blended objects' albedo, premultiplied by its alpha)
//   over the albedo, so that what lies behind a transparent surface is
//   tinted by it before it is lit.
// - "DAlphaBlendAlphaCombine2" (into "Temp3", the finished opaque picture):
//   that picture already holds the A-buffer's tint; nothing is added here.
// - "DTransparent" (into the post chain over a copy of the opaque picture):
//   the transparent surfaces the second G-buffer drew (stencil 1), lit by the
//   second light pass, blended over the picture by their alpha.
// Canvas vertex: POSITION0 (x, y, z), TEXCOORD0, COLOR0.
//! vertex canvas
//! textures 1 3 67 131
//! define DAlphaBlendAlphaCombine=1
//! define DAlphaBlendAlphaCombine2=1
//! define DTransparent=1

// Written at every draw: the quad's rectangle and texture mapping.
parameter float4 TScreenMatrix[3]
{
    string plugin = "yes"
}
parameter shared texture Color0
parameter shared texture Color1
parameter shared texture User1

technique defaultshader
{
    pass p0
    {
        state CullMode = 1
        state ZEnable = 0
        state ZWriteEnable = false
//! if DAlphaBlendAlphaCombine
        state AlphaBlendEnable = true
        state SrcBlend = 2
        state DestBlend = 6
//! endif
//! if DAlphaBlendAlphaCombine2
        state ColorWriteEnable = 0
//! endif
//! if DTransparent
        state AlphaBlendEnable = true
        state SrcBlend = 5
        state DestBlend = 6
        state StencilEnable = true
        state StencilFunc = 3
        state StencilRef = 1
//! endif
//! if DAlphaBlendAlphaCombine
//! else
//! if DAlphaBlendAlphaCombine2
//! else
//! if DTransparent
//! else
        state AlphaBlendEnable = false
//! endif
//! endif
//! endif
        texture 0 = Color0
        texture 1 = Color1
        sampler 0 MinFilter = 1
        sampler 0 MagFilter = 1
        sampler 1 MinFilter = 1
        sampler 1 MagFilter = 1
//! if User1
        texture 2 = User1
        sampler 2 MinFilter = 1
        sampler 2 MagFilter = 1
//! endif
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
//! if DAlphaBlendAlphaCombine
                COLOR0 = texture(Color0, uv);
//! else
//! if DAlphaBlendAlphaCombine2
                discard;
//! else
                vec4 albedo = texture(Color0, uv);
                vec3 light = texture(Color1, uv).rgb;
                COLOR0 = vec4(albedo.rgb * light, albedo.a);
//! if User1
                if (texture(User1, uv).w <= 0.0)
                    COLOR0 = albedo;
//! endif
//! endif
//! endif
            }
        >>>
    }
}
