// TUISlider: creation, the arrangement and the input.
#include "game/frontend/TUISlider.h"

#include "core/system/TSystemLog.h"
#include "engine/render/materials/TTexture.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUIManager.h"
#include "game/frontend/UIItemPlugin.h"

#include <algorithm>

QUELLARY_UI_ITEM(TUISlider);

TUISlider::TUISlider()
{
    // The track under the thumb under the arrows.
    pButtonBackground = static_cast<TUIButton*>(CreateChild("ButtonBackground", "TUIButton"));
    pButtonMiddle = static_cast<TUIButton*>(CreateChild("ButtonMiddle", "TUIButton"));
    pButtonUp = static_cast<TUIButton*>(CreateChild("ButtonUp", "TUIButton"));
    pButtonDown = static_cast<TUIButton*>(CreateChild("ButtonDown", "TUIButton"));
    // The arrows' clicks come back into this slider, so a click on an arrow and the track clicks
    // made by OnInput change the value on the same path. A button that could not be created stays
    // null, hence the checks here and in the methods below.
    if (pButtonUp)
        pButtonUp->clickList.Add(TrackedNew<TObject1<TUISlider, TUIItem*>>(this, &TUISlider::OnDecrease));
    if (pButtonDown)
        pButtonDown->clickList.Add(TrackedNew<TObject1<TUISlider, TUIItem*>>(this, &TUISlider::OnIncrease));
}

TUISlider* TUISlider::Create(TUIItem* parent, const char* itemName, float width, float height, const char* upIcon,
                             const char* downIcon, const char* middleIcon, const char* backgroundIcon,
                             float newMaximum, float newStep, TTexture* tickTexture, float newArrowSize,
                             float newArrowOverlap, int32_t newOrientation)
{
    // Without a parent the slider becomes an item of the manager at 0, 0; with neither parent nor
    // manager the result is null.
    TUIItem* item = parent ? parent->CreateChild(itemName, "TUISlider")
                           : (g_UIManager ? g_UIManager->CreateItem("TUISlider", itemName, 0.0f, 0.0f) : nullptr);
    auto* slider = static_cast<TUISlider*>(item);
    if (!slider)
        return nullptr;
    slider->SetSize(TVector(width, height, 0.0f, 1.0f));
    slider->step = newStep;
    slider->orientation = newOrientation;
    // SetMax already arranges the slider, so size and orientation are set before it. The arrow
    // size and overlap follow later, which is why another UpdateLayout closes the method.
    slider->SetMax(newMaximum);
    slider->pTickTexture = tickTexture;
    const char* icons[4] = {upIcon, downIcon, middleIcon, backgroundIcon};
    TUIButton* buttons[4] = {slider->pButtonUp, slider->pButtonDown, slider->pButtonMiddle,
                             slider->pButtonBackground};
    for (int i = 0; i < 4; ++i)
    {
        // A null or empty name leaves the button's icon as it is.
        if (buttons[i] && icons[i] && icons[i][0])
            buttons[i]->SetIconByName(icons[i]);
    }
    // The arrow is as large as the icon's picture measured across the slider: one frame's height
    // when horizontal, the texture's width when vertical, less the insets on those two sides. A
    // horizontal slider with a texture 96 high, 3 frames and insets of 2 and 2 gets 96 / 3 - 4 =
    // 28. Without an icon or texture the size is 1.
    if (newArrowSize == 0.0f)
    {
        newArrowSize = 1.0f;
        const TUIIcon* icon = slider->pButtonUp ? slider->pButtonUp->pIcon : nullptr;
        if (icon && icon->pNormal)
        {
            const TTexture* texture = icon->pNormal;
            float frameHeight = static_cast<float>(texture->height);
            if (icon->frameCount > 1)
                frameHeight /= static_cast<float>(icon->frameCount);
            newArrowSize = newOrientation == Horizontal
                               ? frameHeight - icon->aInset[1] - icon->aInset[3]
                               : static_cast<float>(texture->width) - icon->aInset[0] - icon->aInset[2];
        }
    }
    slider->arrowSize = newArrowSize;
    slider->arrowOverlap = newArrowOverlap;
    slider->UpdateLayout();
    return slider;
}

void TUISlider::SetMax(float newMaximum)
{
    // The lower bound follows the thumb mode at the time of the call; a mode set afterwards does
    // not touch the maximum until SetMax is called again.
    maximum = thumbMode != 0 ? std::max(newMaximum, 1.0f) : newMaximum;
    UpdateLayout();
}

int TUISlider::AddValueLabel(const char* textId)
{
    if (valueLabelCount >= MaxValueLabels)
    {
        LOG_ERROR("TUISlider::AddValueLabel(): error: ", "'%s': a slider holds %d value labels", textId ? textId : "",
                  MaxValueLabels);
        return 1;
    }
    // A null id is stored as an empty name and still takes an index, so the labels after it keep
    // matching their values. The result is 0 for a stored label and 1 for a refused one.
    aValueLabel[valueLabelCount++] = TName(textId ? textId : "");
    return 0;
}

float TUISlider::GetTrackLength() const
{
    const float length = orientation == Horizontal ? size.x : size.y;
    // A length of 200 with arrows of 20 leaves 160. The result is negative when the arrows are
    // longer than the slider, which OnInput checks before dividing by it.
    return length - 2.0f * arrowSize;
}

float TUISlider::GetUpperValue() const
{
    // With a maximum of 10 and a thumb of 3 units the value stops at 7, or at 10 in thumb mode 0.
    // The floor of 0 covers a thumb larger than the maximum and keeps the bounds of the clamp in
    // Update in order.
    return std::max(thumbMode != 0 ? maximum - thumbSize : maximum, 0.0f);
}

void TUISlider::Update()
{
    // The arrow handlers move the value by a whole step, which may overshoot; the clamp here
    // brings it back. In thumb mode 0 with a maximum of 10, 9.5 plus a step of 1 gives 10.5 and
    // ends at 10.
    value = std::clamp(value, 0.0f, GetUpperValue());
    const float track = GetTrackLength();
    const TVector arrow(arrowSize, arrowSize, 0.0f, 1.0f);
    const bool horizontal = orientation == Horizontal;
    if (pButtonUp)
    {
        pButtonUp->SetSize(arrow);
        // A positive overlap pushes both arrows outwards: with 4, ButtonUp starts at -4 and
        // ButtonDown ends 4 past the far edge. The track's length and place do not depend on it.
        pButtonUp->SetPosition(horizontal ? TVector(-arrowOverlap, (size.y - arrowSize) / 2.0f, 0.0f, 1.0f)
                                          : TVector((size.x - arrowSize) / 2.0f, -arrowOverlap, 0.0f, 1.0f));
        pButtonUp->SetEnabled(value > 0.0f);
    }
    if (pButtonDown)
    {
        pButtonDown->SetSize(arrow);
        pButtonDown->SetPosition(
            horizontal ? TVector(size.x - arrowSize + arrowOverlap, (size.y - arrowSize) / 2.0f, 0.0f, 1.0f)
                       : TVector((size.x - arrowSize) / 2.0f, size.y - arrowSize + arrowOverlap, 0.0f, 1.0f));
        pButtonDown->SetEnabled(value < GetUpperValue());
    }
    if (pButtonBackground)
    {
        pButtonBackground->SetSize(horizontal ? TVector(track, size.y, 0.0f, 1.0f)
                                              : TVector(size.x, track, 0.0f, 1.0f));
        pButtonBackground->SetPosition(horizontal ? TVector(arrowSize, 0.0f, 0.0f, 1.0f)
                                                  : TVector(0.0f, arrowSize, 0.0f, 1.0f));
    }
    if (pButtonMiddle)
        _PlaceThumb(arrowSize, track);
}

void TUISlider::_PlaceThumb(float trackStart, float track)
{
    const bool horizontal = orientation == Horizontal;
    TUIButton* thumb = pButtonMiddle;
    if (thumbMode == 2)
    {
        // The thumb keeps its size and slides along the track.
        const float span = maximum - thumbSize;
        // The ratio runs from 0 to 1 while the thumb travels the track less its own length. With
        // maximum 10, thumb size 2, value 4, a track of 200 and a thumb 40 long, the ratio is 0.5
        // and the thumb lies 80 past the track's start. A span of 0 or less parks it at the start.
        const float ratio = span > 0.0f ? value / span : 0.0f;
        const float length = horizontal ? thumb->size.x : thumb->size.y;
        const float along = trackStart + (track - length) * ratio;
        // An earlier layout in another thumb mode may have left the clip on, which would cut the
        // sliding thumb.
        thumb->clipEnabled = 0;
        thumb->SetPosition(horizontal ? TVector(along, (size.y - thumb->size.y) / 2.0f, 0.0f, 1.0f)
                                      : TVector((size.x - thumb->size.x) / 2.0f, along, 0.0f, 1.0f));
        return;
    }
    // The thumb is the track, clipped to the part the value covers.
    thumb->SetSize(horizontal ? TVector(track, size.y, 0.0f, 1.0f) : TVector(size.x, track, 0.0f, 1.0f));
    thumb->SetPosition(horizontal ? TVector(trackStart, 0.0f, 0.0f, 1.0f) : TVector(0.0f, trackStart, 0.0f, 1.0f));
    // In thumb mode 0 the value reaches the maximum, where the thumb's part
    // must still lie on the track: it ends at the track's end there.
    const float range = thumbMode == 0 ? maximum + thumbSize : maximum;
    // The clip is measured from the thumb's own start. With maximum 10, thumb size 2, value 4 and
    // a track of 200 it runs from 80 to 120 in mode 1. In mode 0 the range is 12, so value 10 on a
    // track of 240 gives 200 to 240. A range of 0 shows the whole track.
    const float from = range > 0.0f ? value * track / range : 0.0f;
    const float to = range > 0.0f ? (value + thumbSize) * track / range : track;
    thumb->clipEnabled = 1;
    if (horizontal)
    {
        thumb->aClip[0] = from, thumb->aClip[1] = 0.0f, thumb->aClip[2] = to, thumb->aClip[3] = size.y;
    }
    else
    {
        thumb->aClip[0] = 0.0f, thumb->aClip[1] = from, thumb->aClip[2] = size.x, thumb->aClip[3] = to;
    }
}

int TUISlider::OnDecrease(TUIItem* button)
{
    (void)button;
    // A locked slider returns before the list fires, so listeners hear nothing; the loop in
    // OnInput sees the value unchanged and ends.
    if (flags & FlagValueLocked)
        return 0;
    if (value > 0.0f)
        value -= step;
    valueChangedList.Fire(this);
    UpdateLayout();
    return 0;
}

int TUISlider::OnIncrease(TUIItem* button)
{
    (void)button;
    if (flags & FlagValueLocked)
        return 0;
    if (value < maximum)
        value += step;
    valueChangedList.Fire(this);
    UpdateLayout();
    return 0;
}

void TUISlider::OnInput(float dt, int hovered, int* click)
{
    (void)dt;
    if (orientation != Horizontal || (flags & FlagTrackIgnoresClicks) || !hovered || !*click)
        return;
    const TVector cursor = GetCursorPosition();
    const float track = GetTrackLength();
    // The track begins at arrowSize and both its ends count as hit. A track without length is
    // refused here, before the division below.
    if (track <= 0.0f || cursor.x < arrowSize || cursor.x > arrowSize + track || cursor.y < 0.0f ||
        cursor.y > size.y)
        return;
    *click = 0;
    // With arrows of 20, a track of 200 and a maximum of 10, a cursor at 120 gives (120 - 20) /
    // 200 * 10 = 5.
    const float target = std::clamp((cursor.x - arrowSize) / track * maximum, 0.0f, maximum);
    for (;;)
    {
        // The direction is taken anew from the value that the last click left. From 2 with a step
        // of 2 towards 5 the value goes to 4 and then 6, where the loop ends: it may pass the
        // target by part of a step but does not turn back.
        const bool down = target < value;
        TUIButton* button = down ? pButtonUp : (target > value ? pButtonDown : nullptr);
        if (!button || button->IsDisabled() || button->clickList.IsEmpty())
            return;
        const float before = value;
        // Each click gets a flag of its own, since the caller's was cleared when the track took
        // the click.
        int stepClick = 1;
        button->Click(&stepClick);
        // An unchanged value must end the loop, or a click that moves nothing would repeat
        // forever.
        if (value == before || (down ? value <= target : value >= target))
            return;
    }
}
