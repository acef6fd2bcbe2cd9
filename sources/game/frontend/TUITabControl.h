#pragma once
// TUITabControl: up to 16 pairs of a tab button ("tabtab") and a page
// ("tabcontrol") that fills the control; one page is shown at a time and its
// tab is drawn pressed and checked. Clicking a tab fires the page-change list
// with (new index, old index) and selects its page.

#include "game/frontend/TCallback.h"
#include "game/frontend/TUIItem.h"

#include <cstdint>

// Called as (new index, old index).
using TUIPageChangeList = TCallbackList<int, int>;

class TUITabControl : public TUIItem
{
public:
    static constexpr int MaxPages = 16;

    struct TPage
    {
        TUIItem* pTab;
        TUIItem* pPage;
    };

    // A tab of the tab class and a page of the page class; the first pair
    // is selected. Null (with an error line) when the control is full.
    TPage* AddTab(const char* tabClass, const char* pageClass);
    // The tab's click: fires the page-change list and selects its page; 1
    // for a tab of another control.
    int OnTabClick(TUIItem* tab);
    void SelectTab(int index);

    int32_t pageCount = 0;
    TPage aPage[MaxPages] = {};
    int32_t currentPage = -1;
    TUIPageChangeList pageChangeList;
};
