/*
 * Packs a world matrix, colour, fade and data index into six small vertices, and rebuilds a world
 * matrix from one of them. Both directions take the position scale from the imposter manager, so a
 * packed position decodes to the same place only while that scale stays the same. The clamping
 * helpers do the narrowing for the pack, and the vertex format describes the same 16 bytes to the
 * renderer.
 */
#include "engine/render/imposters/ImposterQuad.h"

#include "core/math/TMatrix.h"
#include "core/math/TVector.h"
#include "engine/render/imposters/TImposterManager.h"
#include "engine/render/meshes/TVertexFormat.h"

#include <cmath>

namespace {

constexpr float TwoPi = 6.28318530717958648f;
constexpr float HalfPi = 1.57079632679489662f;

// The imposter vertex format's elements: name, first integer, type, second
// integer (types 8 short4, 6 ubyte4, 5 colour).
constexpr int ElementCount = 3;

float PositionScale()
{
    return g_ImposterManager ? g_ImposterManager->positionScale : 1.0f;
}

} // namespace

namespace ImposterPacking {

int16_t ClampShort(float value)
{
    // NaN is the one value unequal to itself; it would pass both range tests below and reach the
    // cast.
    if (!(value == value))
        return 0;
    if (value <= -32768.0f)
        return INT16_MIN;
    if (value >= 32767.0f)
        return INT16_MAX;
    return static_cast<int16_t>(value);
}

uint8_t ClampByte(float value)
{
    // Written as a negated comparison so that NaN takes this branch together with zero and
    // negative values.
    if (!(value > 0.0f))
        return 0;
    if (value >= 255.0f)
        return 255;
    return static_cast<uint8_t>(value);
}

uint8_t UnitByte(float value)
{
    return ClampByte(value * 255.0f);
}

// A full turn spans 255 steps, which ImposterInstanceMatrix undoes by dividing by 255. 90 degrees
// gives 63.75, stored as 63; -90 gives -63.75 + 255 = 191.25, stored as 191. Only one turn is
// added, so angles below -360 end at 0 and those above 360 at 255.
uint8_t AngleByte(float degrees)
{
    float value = degrees * 255.0f / 360.0f;
    if (value < 0.0f)
        value += 255.0f;
    return ClampByte(value);
}

} // namespace ImposterPacking

void ImposterQuadPack(TImposterQuad* quad, const float* color, const TMatrix& world, float fade, int dataIndex)
{
    using namespace ImposterPacking;
    TImposterVertex& first = quad->vertices[0];
    const float scale = PositionScale();
    const TVector position = world.GetRow(3);
    first.position[0] = ClampShort(position.x / scale);
    first.position[1] = ClampShort(position.y / scale);
    first.position[2] = ClampShort(position.z / scale);
    first.corner = 0;
    const TVector angles = TVector::ToAngles(world.GetRow(2));
    first.pitch = AngleByte(angles.x);
    first.yaw = AngleByte(angles.y);
    const TVector second = world.GetRow(1);
    // Only the second row's length is kept, so one scale stands for all three axes. Length 1 is
    // stored as 50, and lengths from 5.1 up saturate at 255.
    first.scale = ClampByte(std::sqrt(second.x * second.x + second.y * second.y + second.z * second.z) * ScaleFactor);
    first.dataIndex = ClampByte(static_cast<float>(dataIndex));
    first.color[0] = UnitByte(color[0]);
    first.color[1] = UnitByte(color[1]);
    first.color[2] = UnitByte(color[2]);
    first.color[3] = UnitByte(color[3] * fade);
    for (int i = 1; i < TImposterQuad::VertexCount; ++i)
    {
        // The whole vertex is copied first, because the copy also brings over corner 0, which the
        // next line replaces.
        quad->vertices[i] = first;
        quad->vertices[i].corner = static_cast<int16_t>(i);
    }
}

void ImposterInstanceMatrix(TMatrix* world, const TImposterVertex* vertex)
{
    const float yaw = vertex->yaw * TwoPi / 255.0f;
    const float pitch = vertex->pitch * TwoPi / 255.0f;
    // cos(pitch + HalfPi) equals -sin(pitch), so a small positive pitch points the direction
    // downwards. The x and z parts have length 1 before normalising, so the direction is never
    // parallel to up and the cross product below does not vanish.
    const TVector direction =
        TVector::Normalized(TVector(std::sin(yaw), std::cos(pitch + HalfPi), std::cos(yaw), 0.0f));
    const TVector up(0.0f, 1.0f, 0.0f, 0.0f);
    TVector first = TVector::Normalized(TVector::Cross(up, direction));
    TVector second = TVector::Normalized(TVector::Cross(direction, first));
    TVector third = direction;
    const float scale = vertex->scale * ImposterPacking::InverseScaleFactor;
    first.Scale(scale), second.Scale(scale), third.Scale(scale);
    first.w = second.w = third.w = 0.0f;
    world->SetRow(0, first);
    world->SetRow(1, second);
    world->SetRow(2, third);
    const float positionScale = PositionScale();
    world->SetRow(3, TVector(vertex->position[0] * positionScale, vertex->position[1] * positionScale,
                             vertex->position[2] * positionScale, 1.0f));
}

void ImposterQuadSetAlpha(TImposterQuad* quad, float value)
{
    // Replaces the alpha that the pack made from colour and fade; the two are not multiplied
    // together.
    const uint8_t alpha = ImposterPacking::UnitByte(value);
    for (TImposterVertex& vertex : quad->vertices)
        vertex.color[3] = alpha;
}

const TVertexFormat& ImposterVertexFormat()
{
    // Built on the first call and shared afterwards. The elements follow the vertex layout:
    // position and corner as four shorts, then pitch, yaw, scale and data index as four bytes,
    // then the colour.
    static const TVertexFormat format = [] {
        TVertexFormat made = TVertexFormat::GetDefault();
        const TVertexElement elements[ElementCount] = {
            {TName(), 1, 8, 0},
            {TName(), 1, 6, 1},
            {TName(), 11, 5, 0},
        };
        TVertexFormat::Set(&made, ElementCount, elements);
        return made;
    }();
    return format;
}
