#pragma once
// The callbacks the game menu manager and its screens hand their items: one of
// the manager's members, called with the item clicked or changed, with the
// newly and the formerly selected item, with a row and a column, or with a
// grid cell.
#include "game/frontend/TCallback.h"

class TGameMenuManager;
class TUIItem;
struct TUIGridCell;

using TItemCallback = TObject1<TGameMenuManager, TUIItem*>;
using TSelectionCallback = TObject2<TGameMenuManager, TUIItem*, TUIItem*>;
using TRowCallback = TObject2<TGameMenuManager, int, int>;
using TCellCallback = TObject1<TGameMenuManager, TUIGridCell*>;

// The same forms for the members of one of the manager's screens.
template <class TScreen>
using TScreenItemCallback = TObject1<TScreen, TUIItem*>;
template <class TScreen>
using TScreenSelectionCallback = TObject2<TScreen, TUIItem*, TUIItem*>;
template <class TScreen>
using TScreenRowCallback = TObject2<TScreen, int, int>;
template <class TScreen>
using TScreenCellCallback = TObject1<TScreen, TUIGridCell*>;
