#pragma once
// UX::TForm: a top-level control of a layer, the unit the program shows and
// hides. A visible form is in its layer's list; focusing anything in it
// makes it the one active form and brings it to the top of its layer. A form
// may be dragged by the mouse, may focus its lowest tab stop when it becomes
// active, and moves the focus between its tab stops on "Tab" and
// "shift+Tab" while it is its layer's top control.
//
// Rules: the active form is one global, forgotten at every cluster unload; a
// form's layer index names layer 0 or 1 of the UX manager.

#include "core/cluster/TClassDescription.h"
#include "ux/forms/TControl.h"

#include <cstdint>

namespace UX {

class TLayer;

class TForm : public TControl
{
public:
    static constexpr uint16_t TypeId = 182;

    static constexpr int32_t OptionDraggable = 1;
    // Focus the first tab stop when active without a focused control inside.
    static constexpr int32_t OptionFocusFirstTab = 2;
    // Drop the focus when the mouse leaves while the focus is inside.
    static constexpr int32_t OptionDropFocusOnLeave = 4;

    // Does not capture the mouse.
    TForm();

    int _Initialize() override;
    int _BindKeys() override;
    int _OnShow() override;
    int _OnHide() override;
    int _OnFocus() override;
    int _OnLostFocus() override;
    int _Update(TMouse* mouse, float frameTime, int changed) override;
    int _OnMouseUp(TMouse* mouse) override;
    int _OnMouseDown(TMouse* mouse) override;
    int _OnMouseLeave(TMouse* mouse) override;
    int _OnMessage(TControl* sender, const TName* message) override;

    // The layer the layer index names; null when the manager has none.
    TLayer* GetLayer() const;
    // Appends the form to its layer's list.
    void JoinLayer();

    // The active form, or null.
    static TForm* GetActive();
    // The forms are going (a cluster unload): no form is active.
    static void ForgetActive();

    static TClassDescription& Description();

    int32_t Options = 0;
    int32_t LayerIndex = 0;
    int32_t dragging = 0;
    float grabX = 0.0f;
    float grabY = 0.0f;
    float pressX = 0.0f;
    float pressY = 0.0f;
    float reserved2 = 0.0f;
};

} // namespace UX
