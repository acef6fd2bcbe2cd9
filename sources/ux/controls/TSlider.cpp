/*
 * Keeps an integer in a range and draws it as a filled track. Arrow clicks, track clicks and the
 * left and right messages all go through SetValue, which clamps, stores and fires OnChanged.
 * Drawing runs the other way: the track control's OnDraw calls back into the slider, which turns
 * the value into a fill share and splits the track there. _Initialize must run first, since it
 * hooks these events.
 */
#include "ux/controls/TSlider.h"

#include "engine/renderinterfaces/TCanvasManager.h"
#include "ux/forms/ControlDescription.h"
#include "ux/controls/PartLayout.h"

#include <algorithm>

namespace UX {

namespace {

// The canvas drawing kind of textured 2-D triangles.
constexpr int SliderDrawKind = 5;

// The image stretched over x0..x1, showing u0..u1 of its texture.
void DrawStretched(const TImage& image, float x0, float y, float x1, float h, float u0, float u1, const TColor& color)
{
    // A fill of 0 or 1 leaves one of the two parts without width, and it is skipped here.
    if (!image.pTexture || !g_CanvasManager || x1 <= x0)
        return;
    TShader* shader = g_CanvasManager->GetTextureShader(image.pTexture, SliderDrawKind);
    g_CanvasManager->DrawTexturedQuad(TCanvasCorner{x0, y, u0, 0.0f}, TCanvasCorner{x1, y, u1, 0.0f},
                                      TCanvasCorner{x1, y + h, u1, 1.0f}, TCanvasCorner{x0, y + h, u0, 1.0f}, shader,
                                      color);
}

} // namespace

TSlider::TSlider()
{
    Type = TName("TSlider");
}

int TSlider::_Initialize()
{
    if (pLeft)
        pLeft->OnClick.AssignOnce(this, &TSlider::_OnLeftClick);
    if (pRight)
        pRight->OnClick.AssignOnce(this, &TSlider::_OnRightClick);
    if (pTrackbar)
    {
        pTrackbar->OnDraw.AssignOnce(this, &TSlider::_OnTrackDraw);
        pTrackbar->OnClick.AssignOnce(this, &TSlider::_OnTrackClick);
    }
    return 0;
}

void TSlider::SetValue(int value)
{
    // The test keeps std::clamp from being called with its bounds reversed, which is undefined.
    value = Maximum > Minimum ? std::clamp(value, Minimum, Maximum) : Minimum;
    if (value == Value)
        return;
    SetPartEnabled(pLeft, value > Minimum);
    SetPartEnabled(pRight, value < Maximum);
    Value = value;
    // Fired after the value is stored, so a handler that calls GetValue reads the new one.
    OnChanged.Fire(this, nullptr);
}

float TSlider::GetFill() const
{
    if (Maximum <= Minimum)
        return 0.0f;
    return std::clamp(static_cast<float>(Value - Minimum) / static_cast<float>(Maximum - Minimum), 0.0f, 1.0f);
}

int TSlider::ValueAt(float x) const
{
    if (!pTrackbar || pTrackbar->Rect.w <= 0.0f)
        return Minimum;
    const float share = (x - pTrackbar->Rect.x) / pTrackbar->Rect.w;
    // For 0..10 on a track at x 100 and 200 wide, x 150 gives a share of 0.25 and 2.5 + 0.5 = 3.
    // The result may leave the range; SetValue clamps it.
    return static_cast<int>(share * static_cast<float>(Maximum - Minimum) + static_cast<float>(Minimum) + 0.5f);
}

void TSlider::_OnLeftClick(TControl* sender, void* argument)
{
    (void)sender, (void)argument;
    SetValue(Value - Step);
}

void TSlider::_OnRightClick(TControl* sender, void* argument)
{
    (void)sender, (void)argument;
    SetValue(Value + Step);
}

void TSlider::_OnTrackClick(TControl* sender, TMouse* mouse)
{
    (void)sender;
    if (mouse)
        SetValue(ValueAt(mouse->x));
}

void TSlider::_OnTrackDraw(TControl* sender, void* argument)
{
    (void)sender, (void)argument;
    if (!pTrackbar)
        return;
    const TRect& track = pTrackbar->Rect;
    const float d = GetFill();
    const float split = track.x + d * track.w;
    if (ImageActive.sliceMode != TImage::SliceStretched)
    {
        // A sliced image keeps its end pieces, so it is not cut at the split: the inactive one
        // covers the whole track and the active one is drawn over it, sliced to its own shorter
        // length.
        ImageInactive.Draw(track.x, track.y, track.w, track.h, Current.color);
        if (split > track.x)
            ImageActive.Draw(track.x, track.y, split - track.x, track.h, Current.color);
        return;
    }
    // Both images are cut at the same share, so filling uncovers the active one instead of
    // squeezing it. Value 3 of 0..10 on a track at x 100 and 200 wide splits at 160: the active
    // image shows u 0..0.3, the inactive one 0.3..1.
    DrawStretched(ImageActive, track.x, track.y, split, track.h, 0.0f, d, Current.color);
    DrawStretched(ImageInactive, split, track.y, track.x + track.w, track.h, d, 1.0f, Current.color);
}

int TSlider::_OnMessage(TControl* sender, const TName* message)
{
    (void)sender;
    if (*message == LeftMessage())
        SetValue(Value - Step);
    else if (*message == RightMessage())
        SetValue(Value + Step);
    return 0;
}

int TSlider::_Update(TMouse* mouse, float frameTime, int changed)
{
    (void)mouse, (void)frameTime;
    if (changed)
        PlaceBetween(*this, pTrackbar, pLeft, pRight);
    return 0;
}

int TSlider::_CopyFrom(const TControl* source)
{
    (void)source;
    BindParts(*this, {&pLeft, &pRight, &pTrackbar});
    return 0;
}

void TSlider::ReleaseEvents()
{
    TControl::ReleaseEvents();
    OnChanged.Release();
}

TClassDescription& TSlider::Description()
{
    static const TSlider prototype;
    static const TRunTimeField runTime[] = {UX_CONTROL_RUN_TIME(TSlider), UX_EVENT_FIELD(TSlider, OnChanged)};
    static const TImageRules rules{runTime, {}, &CheckControlPointers};
    // The two texture pointers sit inside embedded images, so each offset is the sum of the
    // image's and the pointer's own.
    static TClassDescription description(
        "UX::TSlider", TypeId, sizeof(TSlider), &prototype, 1,
        {UX_CONTROL_FIELDS(TSlider), UX_POINTER_FIELD(TSlider, pLeft, 0), UX_POINTER_FIELD(TSlider, pRight, 0),
         UX_POINTER_FIELD(TSlider, pTrackbar, 0),
         TFieldDescription(TFieldDescription::Pointer, "UX::TSlider::ImageActive.pTexture",
                           offsetof(TSlider, ImageActive) + offsetof(TImage, pTexture), ControlTextureTypeId),
         TFieldDescription(TFieldDescription::Pointer, "UX::TSlider::ImageInactive.pTexture",
                           offsetof(TSlider, ImageInactive) + offsetof(TImage, pTexture), ControlTextureTypeId)},
        &rules);
    return description;
}

} // namespace UX
