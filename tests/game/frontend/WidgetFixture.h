#pragma once
// The widgets over the toolkit fixture: roots of the registered widget
// classes placed on the screen, and input frames of a chosen length driven
// straight through an item's input traversal.
#include "UIFixture.h"

#include "engine/input/TInputBind.h"
#include "game/frontend/TUIButton.h"

#include <string>

class WidgetTest : public UITest
{
protected:
    template <class T>
    T* Widget(const char* className, const char* itemName, float x, float y, float width, float height)
    {
        auto* item = static_cast<T*>(ui->CreateItem(className, itemName, width, height));
        item->SetPosition(TVector(x, y, 0.0f, 1.0f));
        return item;
    }
    TUIButton* Button(const char* itemName, float x, float y, float width, float height)
    {
        return Widget<TUIButton>("TUIButton", itemName, x, y, width, height);
    }
    // One input frame of dt seconds over the item's tree with the cursor at
    // (x, y) and the click flag as given; answers the flag as left.
    int Step(TUIItem* item, float dt, float x, float y, int click)
    {
        item->ProcessInput(dt, TVector(x, y, 0.0f, 1.0f), &click, ui->pCapture);
        return click;
    }
    // Journal entries that start with the label.
    int Count(const std::string& entry) const
    {
        int count = 0;
        for (const std::string& line : g_UIJournal)
            count += line == entry ? 1 : 0;
        return count;
    }
};
