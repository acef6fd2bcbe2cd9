#include "game/frontend/TUIAnchors.h"

namespace {

// A far edge: the item's end along one axis.
float FarEdge(int32_t mode, float value, float current, float reference)
{
    switch (mode)
    {
    case TUIAnchors::ModeNear:
        return value;
    case TUIAnchors::ModeFar:
        return reference - value;
    default:
        return current;
    }
}

// A near edge: the item's start along one axis. A free near edge follows an
// anchored far edge, so that an item anchored only at its right or bottom
// keeps its size and moves with that edge instead of stretching to it.
float NearEdge(int32_t mode, float value, int32_t farMode, float farValue, float current, float length,
               float reference)
{
    switch (mode)
    {
    case TUIAnchors::ModeCentre:
        return value * reference - length / 2.0f;
    case TUIAnchors::ModeNear:
        return value;
    case TUIAnchors::ModeFar:
        return reference - length - value;
    default:
        if (farMode == TUIAnchors::ModeNear || farMode == TUIAnchors::ModeFar)
            return FarEdge(farMode, farValue, current + length, reference) - length;
        return current;
    }
}

} // namespace

void TUIAnchors::SetMargins(float margin)
{
    SetLeft(margin);
    SetTop(margin);
    SetRightFromRight(margin);
    SetBottomFromBottom(margin);
}

void TUIAnchors::Clear()
{
    *this = TUIAnchors();
}

TVector TUIAnchors::GetPosition(const TVector& position, const TVector& size, const TVector& reference) const
{
    TVector result = position;
    result.x = NearEdge(leftMode, left, rightMode, right, position.x, size.x, reference.x);
    result.y = NearEdge(topMode, top, bottomMode, bottom, position.y, size.y, reference.y);
    return result;
}

TVector TUIAnchors::GetFarCorner(const TVector& farCorner, const TVector& reference) const
{
    TVector result = farCorner;
    result.x = FarEdge(rightMode, right, farCorner.x, reference.x);
    result.y = FarEdge(bottomMode, bottom, farCorner.y, reference.y);
    return result;
}
