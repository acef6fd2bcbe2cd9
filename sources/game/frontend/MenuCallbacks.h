#pragma once
// The callbacks the game menu manager's screens hand their items: one of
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
