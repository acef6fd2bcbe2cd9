#pragma once
// TEnvironment: a placed sphere carrying an environment texture (class type
// 77). Its radius is half the diagonal of its bounds, around its node's
// position (the origin without a node); within reach beyond the radius it
// still applies, fading out over that distance. Entry 0 of the environment
// manager's array is the global environment.

#include "core/math/TBox.h"
#include "engine/system/nodes/TNodeObject.h"

#include <cstdint>

class TTexture;

class TEnvironment : public TNodeObject
{
public:
    static constexpr uint16_t TypeId = 77;

    // No node, empty bounds, reach 1.0, no texture.
    TEnvironment();
    // Copies the corners of the bounds, marks them valid and recomputes them.
    TEnvironment(const TEnvironment& other);
    TEnvironment& operator=(const TEnvironment& other);

    float GetRadius() const { return bounds.centre.w; }

    static TClassDescription& GetDescription();

    TBox bounds{};
    float reach = 1.0f;
    TTexture* pTexture = nullptr;
};
