#pragma once
// TUISlider: a stepped value from 0 to the maximum with two arrow buttons
// (ButtonUp lowers it, ButtonDown raises it), a thumb (ButtonMiddle) over the
// track (ButtonBackground), tick marks and value labels. Orientation 0 puts
// the arrows at the top and bottom, 1 at the left and right. In thumb modes
// other than 0 the thumb covers `thumbSize` units and the value stops at
// maximum - thumb size (grids use this as their scroll bar); in mode 2 the
// thumb keeps its own size and slides, otherwise it is the track clipped to
// the covered part.
//
// A click on a horizontal slider's track clicks the arrow towards the spot
// until the value gets there, one step (and one click sound) at a time.

#include "core/system/TName.h"
#include "game/frontend/TUIItem.h"

#include <cstdint>

class TTexture;
class TUIButton;

class TUISlider : public TUIItem
{
public:
    static constexpr int MaxValueLabels = 32;
    static constexpr int32_t Vertical = 0;
    static constexpr int32_t Horizontal = 1;

    // Makes the four buttons.
    TUISlider();

    // Under the parent, or as a root without one; icon names may be empty;
    // an arrow size of 0 is taken from ButtonUp's icon.
    static TUISlider* Create(TUIItem* parent, const char* itemName, float width, float height, const char* upIcon,
                             const char* downIcon, const char* middleIcon, const char* backgroundIcon, float maximum,
                             float step, TTexture* tickTexture, float arrowSize, float arrowOverlap,
                             int32_t orientation);
    // At least 1 in thumb modes other than 0; arranges the slider.
    void SetMax(float newMaximum);
    // Appends a text id shown while the value is its index; refused (with
    // an error line) beyond 32.
    int AddValueLabel(const char* textId);

    // Arranges the buttons for the value.
    void Update() override;
    int Draw() override;
    void DrawOverlay() override;
    void OnInput(float dt, int hovered, int* click) override;
    // ButtonUp's and ButtonDown's clicks.
    int OnDecrease(TUIItem* button);
    int OnIncrease(TUIItem* button);

    // The track's length between the arrows.
    float GetTrackLength() const;
    // The highest value the thumb mode allows.
    float GetUpperValue() const;

    float arrowSize = 0.0f;
    float arrowOverlap = 0.0f;
    float value = 0.0f;
    float maximum = 10.0f;
    float step = 1.0f;
    float thumbSize = 1.0f;
    TUIButton* pButtonUp = nullptr;
    TUIButton* pButtonDown = nullptr;
    TUIButton* pButtonMiddle = nullptr;
    TUIButton* pButtonBackground = nullptr;
    TTexture* pTickTexture = nullptr;
    int32_t orientation = Vertical;
    int32_t thumbMode = 1;
    TUIItemList valueChangedList;
    int32_t valueLabelCount = 0;
    TName aValueLabel[MaxValueLabels] = {};

private:
    void _PlaceThumb(float trackStart, float track);
};
