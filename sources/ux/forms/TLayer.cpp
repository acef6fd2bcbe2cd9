/*
 * Keeps a layer's ordered list of forms and its list of effects, and describes both to the cluster
 * system. Adding a form also makes it a child of the layer, and raising one removes it and appends
 * it again. Counts are read through clamping getters, so a stored count outside the array's range
 * never leads an index out of it.
 */
#include "ux/forms/TLayer.h"

#include "core/system/TSystemLog.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "ux/forms/ControlDescription.h"

#include <algorithm>

// Null until ControlManagers() has run, which points it at the layers' manager.
TControlManagerTemplate<UX::TLayer>* g_UXLayerManager = nullptr;

namespace UX {

TLayer::TLayer()
{
    Type = TName("TLayer");
    Flags |= FlagMouseTransparent;
    Flags &= ~FlagFocusable;
}

int TLayer::GetControlCount() const
{
    return std::clamp(controlCount, 0, MaxControls);
}

int TLayer::GetEffectCount() const
{
    return std::clamp(effectCount, 0, MaxEffects);
}

TControl* TLayer::GetTopControl() const
{
    const int count = GetControlCount();
    return count > 0 ? aControl[count - 1] : nullptr;
}

int TLayer::_Find(const TControl* form) const
{
    for (int i = 0; i < GetControlCount(); ++i)
    {
        if (aControl[i] == form)
            return i;
    }
    return -1;
}

void TLayer::AddForm(TControl* form)
{
    if (!form || _Find(form) >= 0)
        return;
    if (GetControlCount() >= MaxControls)
    {
        LOG_ERROR("UX::TLayer::AddForm(): error: ", "a layer holds %d controls already; the form is refused",
                  MaxControls);
        return;
    }
    // Stores the clamped count before it is used as an index: a stored -1 becomes 0 and the form
    // goes to slot 0.
    controlCount = GetControlCount();
    aControl[controlCount++] = form;
    AddChild(form);
}

void TLayer::RemoveForm(TControl* form)
{
    const int index = _Find(form);
    if (index < 0)
        return;
    const int count = GetControlCount();
    // Closes the gap in order: with 4 forms, removing index 1 moves slots 2 and 3 to 1 and 2, and
    // the line after clears slot 3.
    std::copy(aControl + index + 1, aControl + count, aControl + index);
    aControl[count - 1] = nullptr;
    controlCount = count - 1;
}

void TLayer::BringToFront(TControl* form)
{
    // Removing first frees a slot, so a listed form can be raised even in a full layer; AddForm
    // alone would ignore it as already present. A form not in the list is simply added.
    RemoveForm(form);
    AddForm(form);
}

void TLayer::FitToScreen()
{
    if (!g_DeviceManager)
        return;
    SetRect(0.0f, 0.0f, static_cast<float>(g_DeviceManager->GetWidth()),
            static_cast<float>(g_DeviceManager->GetHeight()));
}

int TLayer::_BindKeys()
{
    FitToScreen();
    return 0;
}

void TLayer::AddEffect(TEffect* effect)
{
    const int count = GetEffectCount();
    // Duplicates are dropped before the capacity check, so adding an effect again to a full layer
    // logs nothing. The UX manager relies on this when it adds its fader at every cluster load.
    if (!effect || std::find(aEffect, aEffect + count, effect) != aEffect + count)
        return;
    if (count >= MaxEffects)
    {
        LOG_ERROR("UX::TLayer::AddEffect(): error: ", "a layer holds %d effects already; the effect is refused",
                  MaxEffects);
        return;
    }
    aEffect[count] = effect;
    effectCount = count + 1;
}

void TLayer::_ClampLoaded(const char* className, int index)
{
    TControl::_ClampLoaded(className, index);
    ClampLoadedCount(controlCount, MaxControls, className, index, "control count");
    ClampLoadedCount(effectCount, MaxEffects, className, index, "effect count");
}

TClassDescription& TLayer::Description()
{
    // The second run-time range below starts at effectCount and reaches the end of the object, so
    // a field declared after aEffect would fall into it as well.
    static const TLayer prototype;
    // Effects are objects of the program, attached at run time.
    static const TRunTimeField runTime[] = {
        UX_CONTROL_RUN_TIME(TLayer),
        {"UX::TLayer::effects", static_cast<int32_t>(offsetof(TLayer, effectCount)),
         static_cast<int32_t>(sizeof(TLayer) - offsetof(TLayer, effectCount))},
    };
    static const TImageRules rules{runTime, {}, &CheckControlPointers};
    // The prototype and the rules are handed over by address; their static storage keeps them
    // valid as long as the description.
    static TClassDescription description(
        "UX::TLayer", TypeId, sizeof(TLayer), &prototype, 1,
        {UX_CONTROL_FIELDS(TLayer),
         TFieldDescription(TFieldDescription::Pointer, "UX::TLayer::aControl", offsetof(TLayer, aControl), 0,
                           MaxControls)},
        &rules);
    return description;
}

} // namespace UX
