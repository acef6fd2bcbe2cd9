/*
 * Keeps each tab paired with its page. AddTab creates both as children, hides the page and stores
 * the pair; a click on the tab comes back through OnTabClick, which finds the pair and calls
 * SelectTab. SelectTab releases the old pair before it shows the new one.
 */
#include "game/frontend/TUITabControl.h"

#include "core/system/TSystemLog.h"
#include "game/frontend/UIItemPlugin.h"

QUELLARY_UI_ITEM(TUITabControl);

TUITabControl::TPage* TUITabControl::AddTab(const char* tabClass, const char* pageClass)
{
    if (pageCount >= MaxPages)
    {
        LOG_ERROR("TUITabControl::AddTab(): error: ", "'%s': a tab control holds %d tabs", name.asChar(), MaxPages);
        return nullptr;
    }
    TUIItem* tab = CreateChild("tabtab", tabClass);
    TUIItem* page = CreateChild("tabcontrol", pageClass);
    if (!tab || !page)
        return nullptr;
    tab->clickList.Add(TrackedNew<TObject1<TUITabControl, TUIItem*>>(this, &TUITabControl::OnTabClick));
    page->anchors.SetMargins(0.0f);
    page->UpdateLayout();
    page->Hide(TUIItem::AtOnce);
    // The pair lives in a fixed array, so the returned pointer stays valid when more tabs are
    // added.
    TPage* pair = &aPage[pageCount++];
    *pair = TPage{tab, page};
    if (currentPage < 0)
        SelectTab(0);
    return pair;
}

int TUITabControl::OnTabClick(TUIItem* tab)
{
    for (int i = 0; i < pageCount; ++i)
    {
        if (aPage[i].pTab == tab)
        {
            // Fired before the switch, while currentPage still holds the old index; a click on the
            // current tab passes the same index twice.
            pageChangeList.Fire(i, currentPage);
            SelectTab(i);
            return 0;
        }
    }
    return 1;
}

void TUITabControl::SelectTab(int index)
{
    if (currentPage >= 0 && currentPage < pageCount)
    {
        TPage& old = aPage[currentPage];
        old.pTab->SetPressed(0);
        old.pTab->SetChecked(0);
        old.pPage->Hide(TUIItem::Faded);
    }
    // An index outside the pairs is stored too and leaves no page selected; after a negative one
    // the next AddTab selects tab 0.
    currentPage = index;
    if (index < 0 || index >= pageCount)
        return;
    TPage& now = aPage[index];
    now.pTab->SetPressed(1);
    now.pTab->SetChecked(1);
    now.pPage->Show(TUIItem::Faded);
}
