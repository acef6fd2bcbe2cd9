#pragma once
// UX::TLayer: one of the UX manager's two layers, the root of its forms. A
// layer keeps an ordered list of up to 64 top-level controls (the last one is
// the top one, drawn last and offered the mouse first) and up to 4 effects
// drawn over them. Layers fill the screen, are mouse transparent and take no
// focus. A 65th form or a 5th effect is refused with an error line.

#include "ux/forms/TControl.h"
#include "ux/manager/TControlManager.h"

#include <cstdint>

namespace UX {

class TEffect;

class TLayer : public TControl
{
public:
    static constexpr uint16_t TypeId = 177;
    static constexpr int MaxControls = 64;
    static constexpr int MaxEffects = 4;

    // Mouse transparent, not focusable.
    TLayer();

    // Appends the form unless present and makes the layer its parent.
    void AddForm(TControl* form);
    // The others keep their order; nothing for a form not in the list.
    void RemoveForm(TControl* form);
    // Moves the form to the top of the list.
    void BringToFront(TControl* form);
    // Rectangle (0, 0, device width, device height); nothing without a device.
    void FitToScreen();
    // A layer's keys are its place: it fits itself to the screen.
    int _BindKeys() override;
    // Appends the effect unless present; refused when the list is full.
    void AddEffect(TEffect* effect);

    int GetControlCount() const;
    TControl* GetControl(int index) const { return aControl[index]; }
    int GetEffectCount() const;
    TEffect* GetEffect(int index) const { return aEffect[index]; }
    // The last control of the list, or null.
    TControl* GetTopControl() const;

    void _ClampLoaded(const char* className, int index);

    static TClassDescription& Description();

    int32_t controlCount = 0;
    TControl* aControl[MaxControls] = {};
    int32_t effectCount = 0;
    TEffect* aEffect[MaxEffects] = {};

private:
    int _Find(const TControl* form) const;
};

} // namespace UX

// The control manager of the layers; the UX manager reads the layers from it.
extern TControlManagerTemplate<UX::TLayer>* g_UXLayerManager;
