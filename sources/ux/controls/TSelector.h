#pragma once
// UX::TSelector: a choice among the items of an item list, shown by a label
// between two arrow buttons that step the selection. An arrow is enabled
// only where there is an item to step to; "Left" and "Right" step too.
//
// Rules: the parts are the record's pointer fields, resolved by the loader;
// a missing part is skipped.

#include "core/cluster/TClassDescription.h"
#include "ux/forms/TControl.h"
#include "ux/controls/TItemList.h"

#include <cstdint>

namespace UX {

class TSelector : public TControl
{
public:
    static constexpr uint16_t TypeId = 186;

    TSelector();

    int _Initialize() override;
    int _OnShow() override;
    int _Update(TMouse* mouse, float frameTime, int changed) override;
    // The label shows the selected item's text.
    int _Refresh() override;
    int _CopyFrom(const TControl* source) override;
    int _OnMessage(TControl* sender, const TName* message) override;

    // Clamped to the items; nothing without items or when unchanged; else
    // the arrows' states, the label's text and OnChanged.
    void Select(int index);
    int GetSelected() const { return selected; }

    void _ClampLoaded(const char* className, int index);

    void ReleaseEvents() override;

    static TClassDescription& Description();

    uint8_t selected = 0;
    TItemList Items;
    TControl* pLeft = nullptr;
    TControl* pRight = nullptr;
    TControl* pLabel = nullptr;
    TEvent OnChanged;

private:
    void _OnLeftClick(TControl* sender, void* argument);
    void _OnRightClick(TControl* sender, void* argument);
    void _ShowItem(int index);
};

} // namespace UX
