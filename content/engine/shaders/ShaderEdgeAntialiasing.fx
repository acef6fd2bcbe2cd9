// Edge smoothing: where the depth (slot 1) breaks or the view-space normal
// (slot 2) turns sharply between neighbours, the picture (slot 0) is
// averaged with them; flat areas and smooth slopes are copied. The normals
// are read only with the positions, whose w tells where a surface was drawn.
// A break in depth is where the inverse depth bends: it runs straight
// across the screen over any plane, however slanted, so its second
// difference is zero there and large only at a silhouette.
// With "DHaze" the pass also shades the distance haze (as "ShaderHaze"
// does) over every pixel it reads, before it smooths them: the haze then
// needs no pass of its own.
// With "DMotion" it also blurs the pixel along the camera's move as
// "ShaderMotionBlur" does, from the position it has already read: the taps
// along the way read the picture filtered and hazed by the pixel's own
// distance, and the smoothing's change to the pixel is added to the blur. The
// screen blur then needs no pass of its own.
// The parameters reach the pixel program as flat inputs from the vertex
// program: the software rasteriser reads those faster than parameters.
// Canvas vertex: POSITION0 (x, y, z), TEXCOORD0, COLOR0.
//! vertex canvas
//! textures 1 3 5 7
//! define DHaze=1
//! define DMotion=1
//! define DHaze=1 DMotion=1

// Written at every draw: the quad's rectangle and texture mapping.
parameter float4 TScreenMatrix[3]
{
    string plugin = "yes"
}
parameter float4 THazeParameters[4]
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
        // Every sample lies on a texel's centre (the quad maps each pixel
        // onto its texel, the neighbours a whole texel away): point sampling
        // reads the same values as filtering would, at a fraction of its cost.
        // A neighbour beyond the picture's edge is the edge pixel itself
        // (clamped): wrapped round, the top row would be smoothed with the
        // bottom one and the left column with the right.
        texture 0 = Color0
        sampler 0 MinFilter = 1
        sampler 0 MagFilter = 1
        sampler 0 AddressU = 3
        sampler 0 AddressV = 3
        texture 1 = Color1
        sampler 1 MinFilter = 1
        sampler 1 MagFilter = 1
        sampler 1 AddressU = 3
        sampler 1 AddressV = 3
        texture 2 = Normal0
        sampler 2 MinFilter = 1
        sampler 2 MagFilter = 1
        sampler 2 AddressU = 3
        sampler 2 AddressV = 3
        vertex <<<
            in vec4 POSITION0;
            in vec2 TEXCOORD0;
            out vec2 uv;
//! if DHaze
            flat out vec4 hazeDensity;
            flat out vec4 hazeColour;
//! endif
//! if DMotion
            flat out mat4 reprojection;
//! endif
            void main()
            {
//! if DHaze
                hazeDensity = THazeParameters(0);
                hazeColour = THazeParameters(3);
//! endif
//! if DMotion
                reprojection = TMotionReprojection;
//! endif
                vec4 place = TScreenMatrix(0);
                vec4 mapping = TScreenMatrix(1);
                gl_Position = vec4((POSITION0.x * place.x + place.y) * 2.0, (POSITION0.y * place.z + place.w) * 2.0,
                                   POSITION0.z, 1.0);
                uv = vec2(TEXCOORD0.x * mapping.x + mapping.y, TEXCOORD0.y * mapping.z + mapping.w);
            }
        >>>
        pixel <<<
            in vec2 uv;
//! if DHaze
            flat in vec4 hazeDensity;
            flat in vec4 hazeColour;
//! endif
//! if DMotion
            flat in mat4 reprojection;
//! endif
            out vec4 COLOR0;

            // The position buffer holds half floats: their 11 bits leave a
            // second difference of up to about 0.002 over a plane.
            const float DepthPrecision = 0.004;
            // A neighbour a quarter nearer or further counts as a whole edge.
            const float DepthGain = 4.0;

            // One over the view-space depth, 0 where nothing was drawn (the
            // sky lies at infinity).
            float InverseDepth(vec4 position)
            {
                return position.w > 0.0 ? 1.0 / max(abs(position.z), 1e-6) : 0.0;
            }

            // How far the inverse depth bends at the pixel between two
            // opposite neighbours, against the nearest of the three.
            float DepthBreak(vec4 centre, vec4 before, vec4 after)
            {
                float c = InverseDepth(centre), b = InverseDepth(before), a = InverseDepth(after);
                float nearest = max(c, max(b, a));
                float bend = nearest > 0.0 ? abs(b + a - 2.0 * c) / nearest : 0.0;
                return max(bend - DepthPrecision, 0.0) * DepthGain;
            }

            // How sharply two normals turn; none unless both pixels hold a
            // surface: where nothing was drawn the normal is left from an
            // earlier frame, and a normal that could not be made is no unit.
            float NormalTurn(vec3 normal, vec3 other, bool surfaces)
            {
                surfaces = surfaces && dot(normal, normal) > 0.5 && dot(other, other) > 0.5;
                return surfaces ? 1.0 - dot(normal, other) : 0.0;
            }

            vec4 Hazed(vec4 colour, vec4 position)
            {
//! if DHaze
                // The haze pass's blend: its colour over the picture by the
                // amount, alpha by the amount as well.
                float density = hazeDensity.x;
                float amount = position.w > 0.0 ? clamp(1.0 - exp(-density * length(position.xyz)), 0.0, 1.0) : 0.0;
                return vec4(mix(colour.rgb, hazeColour.rgb, amount), mix(colour.a, amount, amount));
//! else
                return colour;
//! endif
            }

//! if DMotion
            // The picture filtered at a place: the four pixels around it
            // blended by its distance from their centres. Four plain reads
            // cost the software rasteriser less than one filtered read.
            vec4 Filtered(vec2 place, vec2 size)
            {
                vec2 texels = place * size - 0.5;
                vec2 cell = floor(texels);
                vec2 f = texels - cell;
                vec2 corner = (cell + 0.5) / size;
                vec2 across = vec2(1.0 / size.x, 0.0), down = vec2(0.0, 1.0 / size.y);
                return mix(mix(texture(Color0, corner), texture(Color0, corner + across), f.x),
                           mix(texture(Color0, corner + down), texture(Color0, corner + across + down), f.x), f.y);
            }

            // The screen blur's average of the pixel as drawn (`own`) with
            // taps one, two and three steps along its way back to last
            // frame's screen, a quarter of the way long (see
            // "ShaderMotionBlur"), plus the smoothing's change to the pixel:
            // the screen blur of the smoothed picture, as far as the
            // smoothing changes the pixels along the way alike. A way
            // shorter than a pixel then keeps the smoothing as it is.
            vec4 Blurred(vec4 picture, vec4 own, vec4 position)
            {
                vec2 size = vec2(textureSize(Color0, 0));
                vec2 step = vec2(0.0);
                vec4 before = reprojection * vec4(position.xyz, 1.0);
                if (position.w > 0.0 && before.w > 0.001)
                {
                    // Texture rows run down the screen, and a pixel's centre
                    // lies half a texel into its texel.
                    vec2 then = vec2(0.5, -0.5) * (before.xy / before.w) + 0.5 + 0.5 / size;
                    step = clamp(then - uv, vec2(-0.01), vec2(0.01)) * 0.25;
                }
                // A way within a texel of the pixel's centre: the pixel
                // weighted 5/14 and one tap 7/3 steps out weighted 9/14. A
                // way too short to move a channel by half an 8-bit step
                // keeps the pixel.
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
                    return picture;
                vec4 sum = own * pixelWeight;
                int i = 1;
                do
                {
                    sum += Hazed(Filtered(uv + step * float(i), size), position) * tapWeight;
                    ++i;
                } while (i < reads);
                return sum + (picture - own);
            }
//! endif

            void main()
            {
                vec2 texel = vec2(1.0) / vec2(textureSize(Color0, 0));
                vec2 dx = vec2(texel.x, 0.0);
                vec2 dy = vec2(0.0, texel.y);
                vec4 position = vec4(0.0), left = vec4(0.0), right = vec4(0.0), up = vec4(0.0), down = vec4(0.0);
                float edge = 0.0;
//! if Color1
                position = texture(Color1, uv);
                left = texture(Color1, uv - dx);
                right = texture(Color1, uv + dx);
                up = texture(Color1, uv - dy);
                down = texture(Color1, uv + dy);
                edge += DepthBreak(position, left, right) + DepthBreak(position, up, down);
//! if Normal0
                // The position's w tells a surface (1) from nothing drawn (0):
                // without positions the normals are not read.
                vec3 normal = texture(Normal0, uv).xyz;
                edge += NormalTurn(normal, texture(Normal0, uv + dx).xyz, position.w > 0.0 && right.w > 0.0);
                edge += NormalTurn(normal, texture(Normal0, uv + dy).xyz, position.w > 0.0 && down.w > 0.0);
//! endif
//! endif
                float weight = clamp(edge, 0.0, 1.0) * 0.5;
                // The pixel, then its four neighbours where it blends with
                // them. The software rasteriser runs a loop's body as long
                // as any pixel of its block goes on (an `if` it runs whole):
                // a block without an edge reads the pixel alone. A blend too
                // weak to move a channel by half an 8-bit step is left out.
                int reads = weight > 0.5 / 255.0 ? 5 : 1;
                vec4 picture = vec4(0.0), around = vec4(0.0);
                int i = 0;
                do
                {
                    vec2 offset = i == 0 ? vec2(0.0) : i == 1 ? -dx : i == 2 ? dx : i == 3 ? -dy : dy;
                    vec4 place = i == 0 ? position : i == 1 ? left : i == 2 ? right : i == 3 ? up : down;
                    vec4 colour = Hazed(texture(Color0, uv + offset), place);
                    if (i == 0)
                        picture = colour;
                    else
                        around += colour;
                    ++i;
                } while (i < reads);
                vec4 own = picture;
                if (reads > 1)
                    picture = mix(picture, around * 0.25, weight);
//! if DMotion
                picture = Blurred(picture, own, position);
//! endif
                COLOR0 = picture;
            }
        >>>
    }
}
