#pragma once
// The UX manager begun over the input fixture's input manager, with the test
// driver's mouse buttons and the keys "Tab" and "Enter": frames run through
// the input manager's update, which gives the UX manager its events, its
// input pass and its focus object's turn, as in the program.
#include "UXWorld.h"
#include "engine/input/InputFixture.h"

#include <memory>
#include <string>
#include <vector>

class UXManagerTest : public InputTest
{
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        buttons = std::make_unique<TTestInputDriver>(std::vector<std::string>{"mbLeftButton", "mbRightButton"});
        world.Install();
        ux = world.ux;
        ux->BeginManager();
    }
    void TearDown() override
    {
        world.Remove();
        buttons.reset();
        InputTest::TearDown();
    }

    TTestInput* Left() { return buttons->Input(0); }
    TTestInput* Right() { return buttons->Input(1); }

    // One frame: the pointer at (x, y), the buttons' values, the key events.
    void Frame(float x, float y, float left = 0.0f, float right = 0.0f, std::vector<TInputBind> keys = {})
    {
        Left()->Set(left);
        Right()->Set(right);
        manager->SetCursorPosition(static_cast<int>(x), static_cast<int>(y));
        for (const TInputBind& key : keys)
            manager->OnInputEvent(key);
        manager->UpdateManager(0.0f);
    }
    // A click: pressed in one frame, released in the next.
    void Click(float x, float y)
    {
        Frame(x, y, 1.0f);
        Frame(x, y, 0.0f);
    }
    static TInputBind Key(const char* text) { return TInputBind::Parse(text); }

    TUXWorld world;
    TUXManager* ux = nullptr;
    std::unique_ptr<TTestInputDriver> buttons;
};
