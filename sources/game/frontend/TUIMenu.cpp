// TUIMenu: items, the current item and keyboard navigation.
#include "game/frontend/TUIMenu.h"

#include "engine/input/TInputAction.h"
#include "engine/system/variables/TDeferredVariable.h"
#include "engine/render/materials/TTexture.h"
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

// Moves an item into this menu. Pass a root or an item without a parent, since only the root list
// is searched for its former place. Leaving it in roots would have it processed, drawn and deleted
// both by the manager and by this menu.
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
    // Taken before AddChild, when the count equals the index the new child will have.
    item->indexInParent = children.Count();
    AddChild(item);
    item->clickList.Add(TrackedNew<TObject1<TUIMenu, TUIItem*>>(this, &TUIMenu::OnItemClick));
}

TUIButton* TUIMenu::AddButton(const char* textId, const char* styleName, uint32_t addedFlags)
{
    if (!g_UIManager)
        return nullptr;
    // CreateItem makes the button a root at first; AddItem below moves it under the menu. textId
    // serves as both the item's name and its caption.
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
    // The item becomes current before the listeners run, so they see the new selection. A disabled
    // item is not selected, yet itemClickList still fires for it.
    SelectItem(item);
    itemClickList.Fire(item);
    return 0;
}

void TUIMenu::SelectItem(TUIItem* item)
{
    const int index = IndexOfChild(item);
    // The index is tested first, so the item is dereferenced only once it is known to be a child.
    if (index < 0 || item->IsDisabled())
        return;
    TakeKeys();
    SetCurrent(index);
}

// Links the menus into a closed ring of raw pointers, so they must live as long as they are
// linked. Three menus link 0 to 1, 1 to 2 and 2 back to 0; the first holds the keys and none has a
// current item. A single menu links to itself, which the ring walks treat as having no neighbour.
void TUIMenu::ShareKeys(TUIMenu* const* menus, int count)
{
    for (int i = 0; i < count; ++i)
    {
        menus[i]->pNextKeyMenu = menus[(i + 1) % count];
        menus[i]->holdsKeys = i == 0;
        menus[i]->SetCurrent(-1);
    }
}

void TUIMenu::TakeKeys()
{
    // The walk ends at null or back at this menu, so a chain that closed without passing through
    // this menu would loop forever.
    for (TUIMenu* other = pNextKeyMenu; other && other != this; other = other->pNextKeyMenu)
    {
        // Only the menu giving up the keys loses its current item, and its selection listeners
        // hear of it.
        if (other->holdsKeys && other->currentIndex >= 0)
            other->SetCurrent(-1);
        other->holdsKeys = 0;
    }
    holdsKeys = 1;
}

bool TUIMenu::SharesKeysWith(const TUIItem* other) const
{
    if (other == this)
        return true;
    for (const TUIMenu* menu = pNextKeyMenu; menu && menu != this; menu = menu->pNextKeyMenu)
    {
        if (menu == other)
            return true;
    }
    return false;
}

TUIItem* TUIMenu::GetCurrentItem()
{
    // An index of -1, or one past the children, gives null; SetCurrent relies on this to mean no
    // selection.
    return currentIndex >= 0 && currentIndex < children.Count() ? children[currentIndex] : nullptr;
}

// Takes the forced state from the old button, forces state 1 on the new one and tells the
// listeners. The index is not checked for a disabled item, so callers do that first. Listeners are
// called even when the index is unchanged, and get null when nothing is current.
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

int TUIMenu::_FirstEnabled(int direction) const
{
    const int count = children.Count();
    for (int i = 0; i < count; ++i)
    {
        // With four items of which only the first is disabled, direction 1 gives index 1 and
        // direction -1 gives index 3.
        const int index = direction > 0 ? i : count - 1 - i;
        if (!children[index]->IsDisabled())
            return index;
    }
    return -1;
}

TUIMenu* TUIMenu::_NextInRing(int direction) const
{
    // The ring from this menu on: the next one first, the previous one last.
    constexpr int MaxRing = 8;
    // The links run one way only, so the ring is collected into an array to be walked backwards
    // too. Menus beyond the first eight are not reached.
    const TUIMenu* ring[MaxRing];
    int count = 0;
    for (const TUIMenu* menu = this; menu && count < MaxRing; menu = menu->pNextKeyMenu)
    {
        // The first pass starts at this menu, hence the test of count; meeting it again means the
        // ring has closed.
        if (count > 0 && menu == this)
            break;
        ring[count++] = menu;
    }
    for (int step = 1; step < count; ++step)
    {
        // In a ring of three, with this menu at 0, direction 1 tries 1 then 2, and direction -1
        // tries 2 then 1.
        const TUIMenu* candidate = ring[direction > 0 ? step : count - step];
        if (candidate->IsVisible() && !candidate->IsDisabled() && candidate->_FirstEnabled(direction) >= 0)
            return const_cast<TUIMenu*>(candidate);
    }
    return nullptr;
}

void TUIMenu::_Step(int direction)
{
    const int count = children.Count();
    // With nothing current the index is -1: a step forward starts at 0, while a step back starts
    // at -2, skips the loop and reaches the last enabled item through the wrap below.
    for (int index = currentIndex + direction; index >= 0 && index < count; index += direction)
    {
        if (!children[index]->IsDisabled())
        {
            SetCurrent(index);
            return;
        }
    }
    // Past the end: the ring's next menu takes the keys; a menu that starts
    // (nothing current) or keeps its keys alone goes round.
    if (currentIndex >= 0)
    {
        if (TUIMenu* next = _NextInRing(direction))
        {
            // TakeKeys clears this menu's current item before the next menu gets its own, so the
            // two are not highlighted together. _NextInRing has already made sure of an enabled
            // item there.
            next->TakeKeys();
            next->SetCurrent(next->_FirstEnabled(direction));
            return;
        }
    }
    const int first = _FirstEnabled(direction);
    // A lone enabled item that is already current is left alone, which spares the listeners a
    // repeated call.
    if (first >= 0 && first != currentIndex)
        SetCurrent(first);
}

void TUIMenu::SelectNext()
{
    _Step(1);
}

void TUIMenu::SelectPrevious()
{
    _Step(-1);
}

// Moves sideways in the column-first grid that Update lays out. Seven items in three columns give
// three rows: 0 to 2, 3 to 5, and 6 alone. Right from index 4 aims at 7, which is cut to 6; left
// from 6 goes to 3. A disabled target is not skipped: the selection stays where it is.
void TUIMenu::SelectColumn(int direction)
{
    const int count = children.Count();
    const int used = columns < 1 ? 1 : (columns < count ? columns : count);
    if (manualLayout || used < 2 || currentIndex < 0 || currentIndex >= count)
        return;
    // Update's layout: column i / rows, row i % rows.
    const int rows = (count + used - 1) / used;
    const int column = currentIndex / rows + direction;
    // A column whose first index is past the last item is empty, so there is no wrapping round
    // sideways.
    if (column < 0 || column * rows >= count)
        return;
    int target = column * rows + currentIndex % rows;
    if (target >= count)
        target = count - 1;
    if (!children[target]->IsDisabled())
        SetCurrent(target);
}

void TUIMenu::OnInput(float dt, int hovered, int* click)
{
    (void)dt, (void)hovered, (void)click;
    if (s_MenuConsoleShow.GetValue().ToInt() != 0)
        return;
    // The latch keeps all menu keys off, not just select, until the select action is released.
    if (!IsDisabled() && navigationActive && holdsKeys && !g_UIState.selectLatch && g_UIManager)
    {
        if (WasPressed(g_UIManager->pMenuDown))
            SelectNext();
        if (WasPressed(g_UIManager->pMenuUp))
            SelectPrevious();
        if (WasPressed(g_UIManager->pMenuRight))
            SelectColumn(1);
        if (WasPressed(g_UIManager->pMenuLeft))
            SelectColumn(-1);
        // Read after the moves, so a select press in the same frame acts on the item just reached.
        TUIItem* current = GetCurrentItem();
        if (current && WasPressed(g_UIManager->pMenuSelect))
        {
            // Set before the click, so that a menu the click opens does not take the same press
            // again.
            g_UIState.selectLatch = 1;
            // A local flag stands for the press, so the mouse click shared by the roots is not
            // touched.
            int select = 1;
            current->Click(&select);
        }
    }
    // Read again because the click may have changed the selection or disabled the item. This also
    // runs without navigation, so a disabled item does not stay current.
    TUIItem* current = GetCurrentItem();
    if (current && current->IsDisabled())
        SetCurrent(-1);
}

void TUIMenu::OnGotFocus(TUIItem* previous)
{
    (void)previous;
    // OnInput ignores the keys until this is set.
    navigationActive = 1;
    SetCurrent(currentIndex);
}

int TUIMenu::OnLostFocus(TUIItem* next)
{
    (void)next;
    navigationActive = 0;
    // The index is kept across the loss of focus; setting it again only renews the button state
    // and notifies the listeners.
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
    // The frames are taken as stacked down the texture: a highest frame index of 3 in a texture
    // 256 by 128 gives a cell of 256 by 32. Starting from 0 keeps the divisor at 1 or more.
    for (int frame : icon->aFrame)
        highest = frame > highest ? frame : highest;
    return TVector(static_cast<float>(icon->pNormal->width),
                   static_cast<float>(icon->pNormal->height) / static_cast<float>(highest + 1), 0.0f, 1.0f);
}

} // namespace

void TUIMenu::Update()
{
    const int count = children.Count();
    // An empty menu must leave here, since used could become 0 below and the row count would
    // divide by it.
    if (manualLayout || count == 0)
        return;
    const int used = columns < 1 ? 1 : (columns < count ? columns : count);
    // SelectColumn computes rows in the same way; the two must change together, or the keys would
    // no longer follow the picture.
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
        // With a cell width of 100, a spacing of 20 and an item 60 wide, the offset is 30 centred
        // and 60 right-aligned, so the spacing counts as part of the cell.
        if (alignment == 1)
            offset = (cellWidth + columnSpacing) / 2.0f - width / 2.0f;
        else if (alignment == 2)
            offset = cellWidth + columnSpacing - width;
        children[i]->SetPosition(TVector(static_cast<float>(column) * (cellWidth + columnSpacing) + offset,
                                         static_cast<float>(row) * (cellHeight + rowSpacing), 0.0f, 1.0f));
    }
    // The size covers the columns asked for, even unfilled ones: five items in four columns make
    // two rows and fill three columns, but the width counts four. It also includes the spacing
    // after the last column and row.
    _SetSize(TVector((cellWidth + columnSpacing) * static_cast<float>(used),
                     (cellHeight + rowSpacing) * static_cast<float>(rows), 0.0f, 1.0f));
}
