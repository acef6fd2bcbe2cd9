// The test item class, registered as the widgets are.
#include "UIFixture.h"

#include "game/frontend/UIItemPlugin.h"

QUELLARY_UI_ITEM(TTestButton);
