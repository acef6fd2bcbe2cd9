#pragma once
// TUIMenu: items in columns with a current item that the keyboard moves
// ("menuup", "menudown"; "menuleft", "menuright" to the same row of the
// next column) and clicks ("menuselect") while the menu has the focus. The current item is drawn selected (its state override, state 1).
// Items are roots taken out of the manager's root list; their click makes
// them current and fires the menu's item-click list.
// Menus of one window may share their keys (ShareKeys): they form a ring in
// which only the menu holding the keys reads them and has a current item;
// stepping past its last (first) enabled item hands the keys and the current
// item on to the next (previous) menu of the ring that has an enabled item.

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
    // The item of the same row in the next (direction +1) or previous (-1)
    // column, or the column's last where that one is shorter; nothing at
    // the outer columns or onto a disabled item.
    void SelectColumn(int direction);
    TUIItem* GetCurrentItem();
    // Makes an enabled child current (the menu takes the keys of its ring).
    void SelectItem(TUIItem* item);
    // Links the menus into one ring of keys held by the first of them; none
    // is current afterwards.
    static void ShareKeys(TUIMenu* const* menus, int count);
    // This menu holds the keys of its ring; the others lose their current
    // item.
    void TakeKeys();
    // The menu itself or a menu of its ring.
    bool SharesKeysWith(const TUIItem* other) const;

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
    // The ring of menus sharing the keys (null: the menu keeps its own), and
    // whether this one holds them.
    TUIMenu* pNextKeyMenu = nullptr;
    int32_t holdsKeys = 1;

private:
    // Steps by direction (+1, -1) to the next enabled child, past the end
    // into the ring's next menu.
    void _Step(int direction);
    // The first (direction +1) or last (-1) enabled child; -1 for none.
    int _FirstEnabled(int direction) const;
    // The ring's next menu in the direction with an enabled child, visible
    // and enabled; null for none.
    TUIMenu* _NextInRing(int direction) const;
};
