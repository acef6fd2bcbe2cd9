// A point light, drawn as a full-screen quad added into the light
// accumulation target ("Temp2"): light from the light's position, falling
// off as (1 - distance / range) squared to nothing at the range (lighting
// vector 1's x); a light without a positive range lights nothing.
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
// drawn), slot 2 "Normal" (view-space normal, w the specular amount), slot 6
// the shadow mask (each light's shadow, 0 open to 1 full, in its channel),
// slot 13 the light's projection texture.
// Canvas vertex: POSITION0 (x, y, z), TEXCOORD0, COLOR0.
//! textures 5 69
//! vertex canvas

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
        state AlphaBlendEnable = true
        state SrcBlend = 2
        state DestBlend = 2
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
                if (position.w <= 0.0)
                    discard;
                vec3 p = position.xyz;
                vec4 surface = texture(Normal0, uv);
                vec3 n = dot(surface.xyz, surface.xyz) > 1e-8 ? normalize(surface.xyz) : vec3(0.0);
                float strength = TLightSettings(1).w;
                vec3 toLight = TLightSettings(19).xyz - p;
                float range = TLightSettings(4).x;
                float distance = length(toLight);
                if (range <= 0.0 || distance >= range)
                    discard;
                vec3 l = distance > 0.0 ? toLight / distance : n;
                float falloff = (1.0 - distance / range) * (1.0 - distance / range);
                vec3 lightFilter = vec3(1.0);
                // Diffuse and specular (half-vector) light, dimmed by the
                // light's shadow; the ambient colour is not.
                float facing = max(dot(n, l), 0.0);
                vec3 h = normalize(l - normalize(p));
                float shine = facing > 0.0 ? surface.w * pow(max(dot(n, h), 0.0), 32.0) : 0.0;
                vec3 direct = TLightSettings(2).rgb * facing + TLightSettings(3).rgb * shine;
//! if User0
                if (TLightSettings(6).x > 0.0)
                    direct *= 1.0 - clamp(dot(texture(User0, uv), TLightSettings(7)), 0.0, 1.0);
//! endif
                COLOR0 = vec4((direct * lightFilter + TLightSettings(10).rgb) * strength * falloff, 1.0);
            }
        >>>
    }
}
