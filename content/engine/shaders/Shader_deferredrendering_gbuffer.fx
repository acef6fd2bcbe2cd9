// The deferred renderer's G-buffer: opaque geometry writes its surface into
// the three simultaneous targets the renderer binds:
// - COLOR0 "Color": the albedo (the Color0 texture, white without one) and
//   its alpha;
// - COLOR1 "Position": x, y, z in the camera's view space, w 1 (the clear
//   leaves w 0 where nothing is drawn; the shadow projection relies on it);
// - COLOR2 "Normal": the unit view-space normal, w the surface's specular
//   amount. The light passes read it as their slot 2, the post effects its
//   normal.
// The opaque pass writes no stencil: with a cut-out (discard) and stencil
// writes the software rasteriser would shade every fragment before its depth
// test, hidden ones too. The opaque combine tells geometry from background
// by the position's w instead. With "DTransparent" (the transparent objects'
// second G-buffer) every drawn pixel also sets the stencil to 1, so that the
// transparency combine covers those surfaces only.
// Meshes without a normal element (the default and canvas formats) get the
// flat normal of their triangles from the position's screen derivatives.
// Triangles are drawn from both sides (the depth test keeps the nearest), and
// albedo alpha below 0.5 is cut out.
//
// With "DAlphaBlendAlphaPass" the alpha-blended objects go into the A-buffer
// ("Temp2", alone): their albedo premultiplied by its alpha, blended over
// what is there, without depth or stencil writes. With "DPositionOutput" they
// write their view-space position (w 1) into "Temp3", so that shadows fall on
// them too.
//
// Mesh vertex: POSITION0, NORMAL0, TEXCOORD0; canvas vertex: POSITION0,
// TEXCOORD0, COLOR0; the default format carries nothing the program reads.
// With the vegetation's texture in slot 9 (User3, which the vegetation
// manager puts into the materials its block lists) the base colour takes
// that texture's hue, sampled over the ground every 24 metres, so that the
// ground cover and what grows on it change colour together in patches.
//
// With "DLitSun" (the frame's only light is a directional one without a
// shadow or projection texture) COLOR0 takes the lit albedo the sun's
// combine would give, read from the light settings, and the renderer skips
// that full-screen pass. It lights the full floats the combine would read
// as halves: the picture differs by rounding only.
//
// With "DBackground" a full-screen canvas quad at the far plane, drawn after
// the opaque G-buffer with the depth test and without depth writes, fills
// every pixel the G-buffer left empty: COLOR0 takes the canvas colour, COLOR1
// "Position" (1, 1, 1, 0) and COLOR2 "Normal" 0. Where the scene covers the
// screen the depth test rejects the whole quad; the software rasteriser
// rejects it for less than a whole clear of one target costs.
//! vertex default canvas mesh
//! textures 0 1 512 513
//! define DAlphaBlendAlphaPass=1
//! define DPositionOutput=1
//! define DTransparent=1
//! define DLitSun=1
//! define DBackground=1

// The drawn object's world matrix, written at each draw.
parameter float4x4 TObjectMatrix
{
    string plugin = "yes"
}
// The camera's view and view-projection.
parameter float4x4 TDeferredMatrix
{
    string plugin = "yes"
}
parameter float4x4 TFinalMatrix
{
    string plugin = "yes"
}
// The canvas quad's rectangle, written at every canvas draw, and its colour.
parameter float4 TScreenMatrix[3]
{
    string plugin = "yes"
}
parameter shared float4 CanvasColor = 1, 1, 1, 1
// The specular amount every surface gets.
parameter float SpecularAmount = 0.25
parameter float4 TLightSettings[20]
{
    string plugin = "yes"
}
parameter shared texture Color0
parameter shared texture User3

technique defaultshader
{
    pass p0
    {
        state CullMode = 1
        state ZEnable = 1
        state ZFunc = 4
//! if DBackground
        state ZWriteEnable = false
        state AlphaBlendEnable = false
//! else
//! if DAlphaBlendAlphaPass
        state ZWriteEnable = false
        state AlphaBlendEnable = true
        state SrcBlend = 2
        state DestBlend = 6
//! else
//! if DPositionOutput
        state ZWriteEnable = false
        state AlphaBlendEnable = false
//! else
        state ZWriteEnable = true
        state AlphaBlendEnable = false
//! if DTransparent
        state StencilEnable = true
        state StencilFunc = 8
        state StencilPass = 3
        state StencilRef = 1
//! endif
//! endif
//! endif
//! endif
        vertex <<<
            in vec4 POSITION0;
            in vec4 NORMAL0;
            in vec2 TEXCOORD0;
//! if DBackground
            in vec4 COLOR0;
            flat out vec4 background;
//! endif
            out vec3 viewPosition;
            out vec3 viewNormal;
            out vec2 uv;
//! if User3
            out vec2 ground;
//! endif
//! if DLitSun
            flat out vec4 sunDirect;
            flat out vec4 sunShine;
            flat out vec4 sunAmbient;
            flat out vec4 sunTowards;
//! endif
            void main()
            {
//! if DBackground
                vec4 place = TScreenMatrix(0);
                gl_Position = vec4((POSITION0.x * place.x + place.y) * 2.0, (POSITION0.y * place.z + place.w) * 2.0,
                                   1.0, 1.0);
                background = COLOR0 * CanvasColor;
                viewPosition = vec3(0.0);
                viewNormal = vec3(0.0);
                uv = vec2(0.0);
//! if User3
                ground = vec2(0.0);
//! endif
//! else
//! if DLitSun
                // The light's colours, its strength (direct's w) and
                // direction, the same for every pixel: the software
                // rasteriser reads a flat input faster than a parameter.
                sunDirect = vec4(TLightSettings(2).rgb, TLightSettings(1).w);
                sunShine = TLightSettings(3);
                sunAmbient = TLightSettings(10);
                sunTowards = TLightSettings(18);
//! endif
                vec4 world = TObjectMatrix * vec4(POSITION0.xyz, 1.0);
//! if User3
                ground = world.xz / 24.0;
//! endif
                gl_Position = TFinalMatrix * world;
                viewPosition = (TDeferredMatrix * world).xyz;
                viewNormal = (TDeferredMatrix * (TObjectMatrix * vec4(NORMAL0.xyz, 0.0))).xyz;
                uv = TEXCOORD0;
//! endif
            }
        >>>
        pixel <<<
            in vec3 viewPosition;
            in vec3 viewNormal;
            in vec2 uv;
//! if User3
            in vec2 ground;
//! endif
//! if DBackground
            flat in vec4 background;
//! endif
//! if DLitSun
            flat in vec4 sunDirect;
            flat in vec4 sunShine;
            flat in vec4 sunAmbient;
            flat in vec4 sunTowards;
//! endif
            out vec4 COLOR0;
            out vec4 COLOR1;
            out vec4 COLOR2;
//! if DLitSun
            // The albedo lit by the sun as its combine lights the G-buffer.
            vec4 SunLit(vec4 albedo, vec3 p, vec4 surface)
            {
                // Already of unit length; a normal that could not be made
                // (NaN) lights as none, as in the combine.
                vec3 n = dot(surface.xyz, surface.xyz) > 1e-8 ? surface.xyz : vec3(0.0);
                float strength = sunDirect.w;
                vec3 l = sunTowards.xyz;
                float facing = max(dot(n, l), 0.0);
                vec3 h = normalize(l - normalize(p));
                float shine = max(dot(n, h), 0.0);
                shine *= shine;
                shine *= shine;
                shine *= shine;
                shine *= shine;
                shine = facing > 0.0 ? surface.w * shine * shine : 0.0;
                vec3 direct = sunDirect.rgb * facing + sunShine.rgb * shine;
                vec3 light = (direct + sunAmbient.rgb) * strength;
                return vec4(albedo.rgb * light, albedo.a);
            }
//! endif
            void main()
            {
//! if DBackground
                COLOR0 = background;
                COLOR1 = vec4(1.0, 1.0, 1.0, 0.0);
                COLOR2 = vec4(0.0);
//! else
//! if Color0
                vec4 albedo = texture(Color0, uv);
//! else
                vec4 albedo = vec4(1.0);
//! endif
//! if User3
                vec3 hue = texture(User3, ground).rgb;
                albedo.rgb *= mix(vec3(1.0), hue / max(dot(hue, vec3(1.0 / 3.0)), 0.05), 0.3);
//! endif
//! if DAlphaBlendAlphaPass
                COLOR0 = vec4(albedo.rgb * albedo.a, albedo.a);
//! else
//! if DPositionOutput
                if (albedo.a <= 0.0)
                    discard;
                COLOR0 = vec4(viewPosition, 1.0);
//! else
                if (albedo.a < 0.5)
                    discard;
                vec3 normal = viewNormal;
                if (dot(normal, normal) < 1e-8)
                    normal = cross(dFdx(viewPosition), dFdy(viewPosition));
                normal = normalize(normal);
                // The side the camera sees.
                if (dot(normal, viewPosition) > 0.0)
                    normal = -normal;
                COLOR0 = albedo;
                COLOR1 = vec4(viewPosition, 1.0);
                COLOR2 = vec4(normal, SpecularAmount);
//! if DLitSun
                COLOR0 = SunLit(albedo, viewPosition, COLOR2);
//! endif
//! endif
//! endif
//! endif
            }
        >>>
    }
}
