/*
 * Packs and unpacks animation keys and combines them in pairs. Rotations are stored as 16-bit
 * components, so both combining methods unpack them through GetRotation, work in floats and pack
 * the result again through SetRotation. Positions and scales stay floats throughout.
 */
#include "engine/render/animation/TAnimationKey.h"

#include <cstring>

TQuaternion TAnimationKey::GetRotation() const
{
    return TQuaternion(rotation[0] * RotationScale, rotation[1] * RotationScale, rotation[2] * RotationScale,
                       rotation[3] * RotationScale);
}

void TAnimationKey::SetRotation(const TQuaternion& q)
{
    __PackShort4(rotation, q.x, q.y, q.z, q.w);
}

TAnimationKey TAnimationKey::Zero()
{
    TAnimationKey key;
    memset(&key, 0, sizeof(key));
    return key;
}

TAnimationKey TAnimationKey::Interpolate(const TAnimationKey& a, const TAnimationKey& b, float t)
{
    // The ends return the stored key itself. The general path would pack the rotation again and
    // set both w values to 1, so it might not give back the same bits.
    if (t == 0.0f)
        return a;
    if (t == 1.0f)
        return b;
    TAnimationKey key;
    key.SetRotation(TQuaternion::Slerp(a.GetRotation(), b.GetRotation(), t));
    key.position = TVector(a.position.x + t * (b.position.x - a.position.x),
                           a.position.y + t * (b.position.y - a.position.y),
                           a.position.z + t * (b.position.z - a.position.z), 1.0f);
    key.scale = TVector(a.scale.x + t * (b.scale.x - a.scale.x), a.scale.y + t * (b.scale.y - a.scale.y),
                        a.scale.z + t * (b.scale.z - a.scale.z), 1.0f);
    return key;
}

TAnimationKey TAnimationKey::Add(const TAnimationKey& a, const TAnimationKey& b)
{
    const TQuaternion p = a.GetRotation(), q = b.GetRotation();
    TAnimationKey key;
    // Components are summed one by one: 0.8 + 0.8 gives 1.6, which the packing clamps to 1.
    key.SetRotation(TQuaternion(p.x + q.x, p.y + q.y, p.z + q.z, p.w + q.w));
    key.position = TVector(a.position.x + b.position.x, a.position.y + b.position.y, a.position.z + b.position.z);
    key.scale = TVector(a.scale.x + b.scale.x, a.scale.y + b.scale.y, a.scale.z + b.scale.z);
    return key;
}
