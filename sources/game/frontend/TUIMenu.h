#pragma once
// TUIMenu: items in columns with a current item that the keyboard moves
// ("menuup", "menudown") and clicks ("menuselect") while the menu has the
// focus. The current item is drawn selected (its state override, state 1).
// Items are roots taken out of the manager's root list; their click makes
// them current and fires the menu's item-click list.

#include "game/frontend/TCallback.h"
#include "game/frontend/TUIItem.h"

#include <cstdint>

class TUIButton;

// Called as (menu, current item or null).
using TUIMenuSelectionList = TCallbackList<TUIItem*, TUIItem*>;

class TUIMenu : public TUIItem
{
public:
    void OnGotFocus(TUIItem* previous) override;
    // Always gives the focus up.
    int OnLostFocus(TUIItem* next) override;
    // Arranges the items in columns, unless laid out by hand.
    void Update() override;
    void OnInput(float dt, int hovered, int* click) override;

    // Takes a root item as the last child.
    void AddItem(TUIItem* item);
    // A root button of the style with the text id as name and text, flags
    // ORed in, added.
    TUIButton* AddButton(const char* textId, const char* styleName, uint32_t addedFlags);
    int OnItemClick(TUIItem* item);
    // -1 makes no item current; fires the selection list.
    void SetCurrent(int index);
    void SelectNext();
    void SelectPrevious();
    TUIItem* GetCurrentItem();
    // Makes an enabled child current.
    void SelectItem(TUIItem* item);

    int32_t manualLayout = 0;
    int32_t columns = 1;
    int32_t navigationActive = 1;
    float columnSpacing = 0.0f;
    float rowSpacing = 0.0f;
    // 0 left, 1 centre, 2 right within the column.
    int32_t alignment = 1;
    TUIMenuSelectionList selectionList;
    TUIItemList itemClickList;
    int32_t currentIndex = -1;

private:
    bool _HasEnabledChild() const;
    // Steps by direction (+1, -1) to the next enabled child.
    void _Step(int direction);
};
