#include "qgame/ballistics/TProjectile.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <numbers>
#include <type_traits>

// States store the records as they stand.
static_assert(sizeof(TProjectile) == 208, "a projectile is 208 bytes in a state");
static_assert(std::is_standard_layout_v<TProjectile> && std::is_trivially_copyable_v<TProjectile>);
static_assert(offsetof(TProjectile, frame) == 0);
static_assert(offsetof(TProjectile, materialName) == 64);
static_assert(offsetof(TProjectile, length) == 68);
static_assert(offsetof(TProjectile, height) == 72);
static_assert(offsetof(TProjectile, fade) == 76);
static_assert(offsetof(TProjectile, damage) == 80);
static_assert(offsetof(TProjectile, time) == 104);
static_assert(offsetof(TProjectile, duration) == 108);
static_assert(offsetof(TProjectile, trailLength) == 112);
static_assert(offsetof(TProjectile, trailWidth) == 116);
static_assert(offsetof(TProjectile, reserved) == 120);
static_assert(offsetof(TProjectile, previous) == 124);
static_assert(offsetof(TProjectile, position) == 140);
static_assert(offsetof(TProjectile, direction) == 156);
static_assert(offsetof(TProjectile, alpha) == 172);
static_assert(offsetof(TProjectile, bounce) == 176);
static_assert(offsetof(TProjectile, bounceDirection) == 192);

namespace {

constexpr float DirectionStep = 0.01f;

} // namespace

TName TProjectile::DefaultMaterial()
{
    static const TName name("Default", 1);
    return name;
}

TVector TProjectile::PathPoint(float u, float length, float height)
{
    return TVector(0.0f, height * std::sin(std::numbers::pi_v<float> * u), length * u);
}

TVector TProjectile::PathDirection(float u) const
{
    const TVector a = PathPoint(u, length, height);
    const TVector b = PathPoint(u + DirectionStep, length, height);
    return TVector::Normalized(TVector::Subtract(b, a));
}

float TProjectile::PathAlpha(float u) const
{
    return 1.0f - fade * std::sin(std::numbers::pi_v<float> * u);
}

void TProjectile::Evaluate()
{
    const float u = duration != 0.0f ? time / duration : 0.0f;
    const TVector local = PathPoint(u, length, height);
    position = frame.TransformPoint(local);
    const TVector turned = frame.RotateVector(PathDirection(u));
    direction = TVector(turned.x, turned.y, turned.z, 0.0f);
    alpha = PathAlpha(u);
}

bool TProjectile::IsSound() const
{
    float words[sizeof(TProjectile) / 4];
    std::memcpy(words, this, sizeof(words));
    for (int i = 0; i < static_cast<int>(sizeof(words) / 4); ++i)
    {
        // The material name is a name, not a float.
        if (i == offsetof(TProjectile, materialName) / 4)
            continue;
        if (!std::isfinite(words[i]))
            return false;
    }
    return duration > 0.0f;
}
