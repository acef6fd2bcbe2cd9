// A directional light, drawn as a full-screen quad added into the light
// accumulation target ("Temp2"): every drawn pixel receives the light from
// one direction, without falloff. With "DLightReplace" (the frame's first
// light) it replaces what the target holds instead, so that the target needs
// no clear; the pixels it discards (nothing drawn there) keep old values,
// which no reader takes. With the albedo in slot 1 ("Color") it is the
// opaque combine as well, drawn into the post chain when it is the frame's
// only light: the albedo times the light where the G-buffer drew, "Color" as
// it is elsewhere. Its projection texture, when it has one,
// tiles the light's own x-y plane (lighting vector 2's z: repeats per unit,
// 1 when 0) and filters the direct light, as clouds would.
// Light-settings vectors read here (the renderer fills them per light):
// 0 the light's world position; 1 the world direction towards the light
// (x, y, z) and multiplier x intensity (w); 2 colour 1, the diffuse colour;
// 3 colour 2, the specular colour; 10 colour 4, an ambient colour added
// whatever the surface's facing; 4 lighting vector 1: (range, -, -, -) of
// point and spot lights; 5 lighting vector 2: (cosine of the cone's outer
// half-angle, cosine of its inner half-angle, projection tiling, -);
// 6 lighting vector 3: x above 0 when the light's shadow applies; 7 shadow
// channel vector 1; 13 to 16 the light's rigid inverse world matrix.
// Textures: slot 0 "Position" (view-space x, y, z; w 0 where nothing was
// drawn), slot 1 "Color" (the albedo, for the combine), slot 2 "Normal" (view-space normal, w the specular amount), slot 6
// the shadow mask (each light's shadow, 0 open to 1 full, in its channel),
// slot 13 the light's projection texture.
// Canvas vertex: POSITION0 (x, y, z), TEXCOORD0, COLOR0.
//! textures 5 69 8197 8261 7 8199
//! vertex canvas
//! define DLightReplace=1

// Written at every draw: the quad's rectangle and texture mapping.
parameter float4 TScreenMatrix[3]
{
    string plugin = "yes"
}
parameter float4 TLightSettings[20]
{
    string plugin = "yes"
}
// The camera's world matrix; the light's direction and position in view
// space come with the light settings (vectors 18 and 19).
parameter float4x4 TCameraMatrix
{
    string plugin = "yes"
}
parameter shared texture Color0
parameter shared texture Color1
parameter shared texture Normal0
parameter shared texture User0
parameter shared texture User7

technique defaultshader
{
    pass p0
    {
        state CullMode = 1
        state ZEnable = 0
        state ZWriteEnable = false
//! if Color1
        state AlphaBlendEnable = false
//! else
//! if DLightReplace
        state AlphaBlendEnable = false
//! else
        state AlphaBlendEnable = true
        state SrcBlend = 2
        state DestBlend = 2
//! endif
//! endif
        texture 0 = Color0
        texture 1 = Normal0
        texture 2 = User0
        texture 3 = User7
        sampler 0 MinFilter = 1
        sampler 0 MagFilter = 1
        sampler 1 MinFilter = 1
        sampler 1 MagFilter = 1
        sampler 2 MinFilter = 1
        sampler 2 MagFilter = 1
        sampler 3 MinFilter = 2
        sampler 3 MagFilter = 2
//! if Color1
        texture 4 = Color1
        sampler 4 MinFilter = 1
        sampler 4 MagFilter = 1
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
            // The pixel's place in the light's own space.
            vec3 LightLocal(vec3 position)
            {
                vec4 world = TCameraMatrix * vec4(position, 1.0);
                return (world.x * TLightSettings(13) + world.y * TLightSettings(14) + world.z * TLightSettings(15) +
                        TLightSettings(16)).xyz;
            }
            void main()
            {
                vec4 position = texture(Color0, uv);
//! if Color1
                vec4 albedo = texture(Color1, uv);
                if (position.w <= 0.0)
                {
                    COLOR0 = albedo;
                    return;
                }
//! else
                if (position.w <= 0.0)
                    discard;
//! endif
                vec3 p = position.xyz;
                vec4 surface = texture(Normal0, uv);
                vec3 n = dot(surface.xyz, surface.xyz) > 1e-8 ? normalize(surface.xyz) : vec3(0.0);
                float strength = TLightSettings(1).w;
                vec3 l = TLightSettings(18).xyz;
                float falloff = 1.0;
                vec3 lightFilter = vec3(1.0);
//! if User7
                float tiling = TLightSettings(5).z != 0.0 ? TLightSettings(5).z : 1.0;
                lightFilter = texture(User7, LightLocal(p).xy * tiling).rgb;
//! endif
                // Diffuse and specular (half-vector) light, dimmed by the
                // light's shadow; the ambient colour is not.
                float facing = max(dot(n, l), 0.0);
                vec3 h = normalize(l - normalize(p));
                // The 32nd power by five squarings: cheaper than pow's
                // logarithm and exponential on a software rasteriser.
                float shine = max(dot(n, h), 0.0);
                shine *= shine;
                shine *= shine;
                shine *= shine;
                shine *= shine;
                shine = facing > 0.0 ? surface.w * shine * shine : 0.0;
                vec3 direct = TLightSettings(2).rgb * facing + TLightSettings(3).rgb * shine;
//! if User0
                if (TLightSettings(6).x > 0.0)
                    direct *= 1.0 - clamp(dot(texture(User0, uv), TLightSettings(7)), 0.0, 1.0);
//! endif
                vec3 light = (direct * lightFilter + TLightSettings(10).rgb) * strength * falloff;
//! if Color1
                COLOR0 = vec4(albedo.rgb * light, albedo.a);
//! else
                COLOR0 = vec4(light, 1.0);
//! endif
            }
        >>>
    }
}
