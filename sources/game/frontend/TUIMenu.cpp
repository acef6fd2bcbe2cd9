// TUIMenu: items, the current item and keyboard navigation.
#include "game/frontend/TUIMenu.h"

#include "engine/input/TInputAction.h"
#include "engine/system/TDeferredVariable.h"
#include "engine/render/TTexture.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUIIcon.h"
#include "game/frontend/TUIManager.h"
#include "game/frontend/TUIStyle.h"
#include "game/frontend/UIItemPlugin.h"

QUELLARY_UI_ITEM(TUIMenu);

namespace {

TDeferredVariable s_MenuConsoleShow("console_show");

bool WasPressed(const TInputAction* action)
{
    return action && action->WasPressed();
}

} // namespace

void TUIMenu::AddItem(TUIItem* item)
{
    if (!item)
        return;
    if (g_UIManager)
    {
        DArray<TUIItem*, 0>& roots = g_UIManager->roots;
        for (int i = 0; i < roots.Count(); ++i)
        {
            if (roots[i] != item)
                continue;
            // The root order is the draw order: keep it.
            for (int j = i + 1; j < roots.Count(); ++j)
                roots[j - 1] = roots[j];
            roots.SetCount(roots.Count() - 1);
            break;
        }
    }
    item->pParent = this;
    item->indexInParent = children.Count();
    AddChild(item);
    item->clickList.Add(TrackedNew<TObject1<TUIMenu, TUIItem*>>(this, &TUIMenu::OnItemClick));
}

TUIButton* TUIMenu::AddButton(const char* textId, const char* styleName, uint32_t addedFlags)
{
    if (!g_UIManager)
        return nullptr;
    auto* button = static_cast<TUIButton*>(g_UIManager->CreateItem("TUIButton", textId, 0.0f, 0.0f));
    if (!button)
        return nullptr;
    button->text = textId;
    button->SetStyle(styleName);
    button->flags |= addedFlags;
    AddItem(button);
    return button;
}

int TUIMenu::OnItemClick(TUIItem* item)
{
    SelectItem(item);
    itemClickList.Fire(item);
    return 0;
}

void TUIMenu::SelectItem(TUIItem* item)
{
    const int index = IndexOfChild(item);
    if (index >= 0 && !item->IsDisabled())
        SetCurrent(index);
}

TUIItem* TUIMenu::GetCurrentItem()
{
    return currentIndex >= 0 && currentIndex < children.Count() ? children[currentIndex] : nullptr;
}

void TUIMenu::SetCurrent(int index)
{
    if (auto* previous = dynamic_cast<TUIButton*>(GetCurrentItem()))
        previous->stateOverride = 0;
    currentIndex = index;
    TUIItem* current = GetCurrentItem();
    if (auto* button = dynamic_cast<TUIButton*>(current))
    {
        button->stateOverride = 1;
        button->overrideState = 1;
    }
    selectionList.Fire(this, current);
}

bool TUIMenu::_HasEnabledChild() const
{
    for (int i = 0; i < children.Count(); ++i)
    {
        if (!children[i]->IsDisabled())
            return true;
    }
    return false;
}

void TUIMenu::_Step(int direction)
{
    if (!_HasEnabledChild())
        return;
    const int count = children.Count();
    int index = currentIndex;
    for (int i = 0; i < count; ++i)
    {
        index += direction;
        if (index >= count)
            index = 0;
        else if (index < 0)
            index = count - 1;
        if (index == currentIndex)
            return;
        if (!children[index]->IsDisabled())
        {
            SetCurrent(index);
            return;
        }
    }
}

void TUIMenu::SelectNext()
{
    _Step(1);
}

void TUIMenu::SelectPrevious()
{
    _Step(-1);
}

void TUIMenu::OnInput(float dt, int hovered, int* click)
{
    (void)dt, (void)hovered, (void)click;
    if (s_MenuConsoleShow.GetValue().ToInt() != 0)
        return;
    if (!IsDisabled() && navigationActive && !g_UIState.selectLatch && g_UIManager)
    {
        if (WasPressed(g_UIManager->pMenuDown))
            SelectNext();
        if (WasPressed(g_UIManager->pMenuUp))
            SelectPrevious();
        TUIItem* current = GetCurrentItem();
        if (current && WasPressed(g_UIManager->pMenuSelect))
        {
            g_UIState.selectLatch = 1;
            int select = 1;
            current->Click(&select);
        }
    }
    TUIItem* current = GetCurrentItem();
    if (current && current->IsDisabled())
        SetCurrent(-1);
}

void TUIMenu::OnGotFocus(TUIItem* previous)
{
    (void)previous;
    navigationActive = 1;
    SetCurrent(currentIndex);
}

int TUIMenu::OnLostFocus(TUIItem* next)
{
    (void)next;
    navigationActive = 0;
    SetCurrent(currentIndex);
    return 0;
}

namespace {

// The room an item takes in the menu: its style icon's frame, else its size.
TVector CellSize(const TUIItem* item)
{
    const TUIIcon* icon = item->pStyle ? item->pStyle->pIcon : nullptr;
    if (!icon || !icon->pNormal)
        return item->size;
    int highest = 0;
    for (int frame : icon->aFrame)
        highest = frame > highest ? frame : highest;
    return TVector(static_cast<float>(icon->pNormal->width),
                   static_cast<float>(icon->pNormal->height) / static_cast<float>(highest + 1), 0.0f, 1.0f);
}

} // namespace

void TUIMenu::Update()
{
    const int count = children.Count();
    if (manualLayout || count == 0)
        return;
    const int used = columns < 1 ? 1 : (columns < count ? columns : count);
    const int rows = (count + used - 1) / used;
    float cellWidth = 0.0f, cellHeight = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const TVector cell = CellSize(children[i]);
        cellWidth = cell.x > cellWidth ? cell.x : cellWidth;
        cellHeight = cell.y > cellHeight ? cell.y : cellHeight;
    }
    for (int i = 0; i < count; ++i)
    {
        const int column = i / rows, row = i % rows;
        const float width = CellSize(children[i]).x;
        float offset = 0.0f;
        if (alignment == 1)
            offset = (cellWidth + columnSpacing) / 2.0f - width / 2.0f;
        else if (alignment == 2)
            offset = cellWidth + columnSpacing - width;
        children[i]->SetPosition(TVector(static_cast<float>(column) * (cellWidth + columnSpacing) + offset,
                                         static_cast<float>(row) * (cellHeight + rowSpacing), 0.0f, 1.0f));
    }
    _SetSize(TVector((cellWidth + columnSpacing) * static_cast<float>(used),
                     (cellHeight + rowSpacing) * static_cast<float>(rows), 0.0f, 1.0f));
}
