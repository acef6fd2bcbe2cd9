/*
 * Fills a help form with the current level's categories: a grid lists their names, and a fixed set
 * of page slots shows the texts and pictures of the selected one. OnBound wires the handlers,
 * _OnFormShow hands the categories to the grid, and both it and a selection change end in
 * FillPages. Controls are looked up by reference at each use and may be missing, so the results
 * are tested before they are used.
 */
#include "game/frontend/TUIHelpWindow.h"

#include "game/logic/TGameLogicManager.h"
#include "game/logic/THelpCategory.h"
#include "ux/controls/TCellValue.h"
#include "ux/forms/TControl.h"
#include "ux/manager/TControlManager.h"
#include "ux/manager/TUXManager.h"

#include <algorithm>
#include <cstddef>

namespace {

// The grid shows each category's name.
const UX::TColumnList& CategoryColumns()
{
    // Built on the first call and kept, so the reference returned stays valid. The name's offset
    // and the struct's size describe the category array to the data set, and both follow any
    // change to THelpCategory.
    static const UX::TColumnList columns = [] {
        UX::TColumnList list;
        list.count = 1;
        list.aColumn[0] = UX::TDataColumn{TName("lblHelpCategory"), UX::ValueTextId,
                                          static_cast<int32_t>(offsetof(THelpCategory, name))};
        list.stride = static_cast<int32_t>(sizeof(THelpCategory));
        return list;
    }();
    return columns;
}

} // namespace

TUIHelpWindow g_HelpWindow;

TUIHelpWindow::TUIHelpWindow() : UX::TInstance(TName("TUIHelpWindow"), aReference, ReferenceCount) {}

UX::TControl* TUIHelpWindow::GetControl(int reference)
{
    if (reference < 0 || reference >= ReferenceCount)
        return nullptr;
    return TControlManager::FindControl(aReference[reference].GetHandle());
}

void TUIHelpWindow::OnBound()
{
    dataSet = UX::TArrayDataSet();
    if (UX::TControl* close = GetControl(CloseReference))
        close->OnClick.AssignOnce(this, &TUIHelpWindow::_OnClose);
    if (auto* grid = dynamic_cast<UX::TGridView*>(GetControl(GridReference)))
    {
        // The grid has no rows until the form is shown, when _OnFormShow supplies the categories
        // loaded by then.
        grid->pDataSet = nullptr;
        grid->OnSelectionChanged.AssignOnce(this, &TUIHelpWindow::_OnSelectionChanged);
    }
    if (UX::TControl* form = GetControl(FormReference))
    {
        form->OnShow.AssignOnce(this, &TUIHelpWindow::_OnFormShow);
        form->OnHide.AssignOnce(this, &TUIHelpWindow::_OnFormHide);
    }
}

void TUIHelpWindow::_OnFormHide(UX::TControl* sender, void* argument)
{
    (void)argument;
    // A control of the hidden form keeps no focus: the UX manager would go
    // on taking the input from the game.
    UX::TControl* focus = g_UXManager ? g_UXManager->GetFocus() : nullptr;
    // Focus held by a control outside this form is left alone.
    if (focus && (focus == sender || sender->IsAncestorOf(focus)))
        g_UXManager->SetFocus(nullptr);
}

void TUIHelpWindow::_OnClose(UX::TControl* sender, void* argument)
{
    (void)sender, (void)argument;
    if (UX::TControl* form = GetControl(FormReference))
        form->Hide();
}

void TUIHelpWindow::_OnFormShow(UX::TControl* sender, void* argument)
{
    (void)sender, (void)argument;
    const int count = g_GameLogicManager ? g_GameLogicManager->GetHelpCategoryCount() : 0;
    auto* grid = dynamic_cast<UX::TGridView*>(GetControl(GridReference));
    if (count <= 0 || !grid)
        return;
    // The array is the current level's: a level loaded since the last show
    // brought its own.
    dataSet.SetCollection(g_GameLogicManager->GetHelpCategory(0), count, CategoryColumns(), 0);
    grid->pDataSet = &dataSet;
    grid->RefreshRows();
    grid->SetSelectedIndex(0);
    // Called directly, so the pages are filled whether or not setting the index raises a selection
    // change.
    FillPages();
}

void TUIHelpWindow::_OnSelectionChanged(UX::TControl* sender, UX::TGridView::TSelectionChangedArgs* args)
{
    (void)sender, (void)args;
    FillPages();
}

void TUIHelpWindow::FillPages()
{
    auto* grid = dynamic_cast<UX::TGridView*>(GetControl(GridReference));
    const THelpCategory* category =
        grid && g_GameLogicManager ? g_GameLogicManager->GetHelpCategory(grid->GetSelectedIndex()) : nullptr;
    if (!category)
        return;
    // A page count of 2 fills slots 0 and 1 and hides the rest. A negative count hides them all,
    // and one above SlotCount is cut to it.
    const int pages = std::clamp(category->pageCount, 0, SlotCount);
    for (int i = 0; i < SlotCount; ++i)
    {
        // The references of the panels, labels and pictures must each form an unbroken run of
        // SlotCount, as slot i is found by adding i to the first.
        UX::TControl* panel = GetControl(PanelReference + i);
        if (i >= pages)
        {
            if (panel)
                panel->Hide();
            continue;
        }
        if (UX::TControl* label = GetControl(LabelReference + i))
        {
            UX::TCellValue text;
            text.textId = category->pageText[i];
            label->SetCellValue(text);
        }
        if (UX::TControl* picture = GetControl(PictureReference + i))
            picture->SetBackgroundImage(category->pTexture[i], 0);
        if (panel)
            panel->Show(0);
    }
}
