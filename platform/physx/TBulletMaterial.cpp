/*
 * Returns a material's scene and blends two materials' coefficients into one.
 */
#include "platform/physx/TBulletMaterial.h"

#include "platform/physx/TBulletScene.h"

#include <algorithm>

NxScene& TBulletMaterial::getScene() const
{
    return scene;
}

float TBulletMaterial::Combine(float a, NxCombineMode modeA, float b, NxCombineMode modeB)
{
    // The enum's numeric order is the rank: 0.2 averaged against 0.8 under multiply gives 0.16.
    switch (std::max(modeA, modeB))
    {
    case NX_CM_MIN:
        return std::min(a, b);
    case NX_CM_MULTIPLY:
        return a * b;
    case NX_CM_MAX:
        return std::max(a, b);
    default:
        return (a + b) / 2;
    }
}
