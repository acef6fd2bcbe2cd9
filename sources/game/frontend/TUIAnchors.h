#pragma once
// TUIAnchors: how an item's edges follow its parent's client area. Each edge
// has a mode: 0 off (the edge follows the item's own position and size),
// 1 centre (left and top only: the item's centre sits at value x the
// parent's size), 2 measured from the parent's near edge, 3 measured from
// its far edge. An item anchored at only one edge of an axis keeps its size
// along that axis; anchored at both it stretches between them.

#include "core/math/TVector.h"

#include <cstdint>

class TUIAnchors
{
public:
    static constexpr int32_t ModeOff = 0;
    static constexpr int32_t ModeCentre = 1;
    static constexpr int32_t ModeNear = 2;
    static constexpr int32_t ModeFar = 3;

    void SetLeft(float value) { Set(&leftMode, &left, ModeNear, value); }
    void SetLeftFromRight(float value) { Set(&leftMode, &left, ModeFar, value); }
    void SetLeftCentre(float value) { Set(&leftMode, &left, ModeCentre, value); }
    void SetTop(float value) { Set(&topMode, &top, ModeNear, value); }
    void SetTopFromBottom(float value) { Set(&topMode, &top, ModeFar, value); }
    void SetTopCentre(float value) { Set(&topMode, &top, ModeCentre, value); }
    void SetRight(float value) { Set(&rightMode, &right, ModeNear, value); }
    void SetRightFromRight(float value) { Set(&rightMode, &right, ModeFar, value); }
    void SetBottom(float value) { Set(&bottomMode, &bottom, ModeNear, value); }
    void SetBottomFromBottom(float value) { Set(&bottomMode, &bottom, ModeFar, value); }
    // Left and top near, right and bottom far, all at the margin.
    void SetMargins(float margin);
    void Clear();

    // The position the anchors give an item of that size within the
    // reference size, from its current position: the left and top anchors,
    // or where they are off, the right and bottom ones.
    TVector GetPosition(const TVector& position, const TVector& size, const TVector& reference) const;
    // The far corner the right and bottom anchors give, from the item's
    // current far corner.
    TVector GetFarCorner(const TVector& farCorner, const TVector& reference) const;

    int32_t leftMode = ModeOff;
    int32_t rightMode = ModeOff;
    int32_t topMode = ModeOff;
    int32_t bottomMode = ModeOff;
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;

private:
    static void Set(int32_t* mode, float* value, int32_t newMode, float newValue)
    {
        *mode = newMode;
        *value = newValue;
    }
};
