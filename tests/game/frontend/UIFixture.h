#pragma once
// The toolkit over the real input manager fed by the test input driver: a
// fresh "UI" manager installed as the program's, with the actions
// "menuselect" (Space), "MouseClick" (A) and "menuup" (Z), the cursor "Mouse"
// whose click action is "MouseClick", a screen of 1280 x 1024 and a canvas
// that records its aperture, flushes and cursor images in the journal. A
// fresh plug-in registry holds the test item class, which journals its
// hooks; TUIRecorder callbacks journal their label and the item's name.
#include "InputFixture.h"

#include "core/system/TPluginRegistry.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/render/materials/TTexture.h"
#include "engine/system/commands/TCommand.h"
#include "engine/system/commands/TCommandManager.h"
#include "game/frontend/TUIItem.h"
#include "game/frontend/TUIManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <utility>
#include <string>
#include <vector>

// What the test items and recorders did, in order.
inline std::vector<std::string> g_UIJournal;

// A screen of a set size in a window, with the display modes the test gives;
// it keeps the sizes it was asked for and switches full screen at once.
class TUITestDevice : public TDeviceManager
{
public:
    int GetWidth() override { return width; }
    int GetHeight() override { return height; }
    // No device of its own: settings wait for one.
    int IsInitialized() override { return 0; }
    int GetDisplayModeCount() override { return static_cast<int>(modes.size()); }
    const TDisplayMode* GetDisplayMode(int index) override { return &modes[static_cast<size_t>(index)]; }
    void ResizeWindow(int newWidth, int newHeight) override
    {
        width = newWidth;
        height = newHeight;
        resizes.push_back(std::to_string(newWidth) + "x" + std::to_string(newHeight));
    }
    int SetWindowed() override
    {
        deviceState = StateWindowed;
        return 0;
    }
    int SetFullScreen() override
    {
        deviceState = StateFullScreen;
        return 0;
    }
    int SetGamma(float value) override
    {
        gamma = value;
        return 0;
    }
    void SetModes(std::initializer_list<std::pair<int, int>> sizes)
    {
        modes.clear();
        for (const auto& [w, h] : sizes)
            modes.push_back(TDisplayMode{static_cast<float>(w), static_cast<float>(h), 0.0f, 1.0f});
    }

    int width = 1280;
    int height = 1024;
    float gamma = 1.0f;
    std::vector<TDisplayMode> modes;
    std::vector<std::string> resizes;
};

// A canvas that journals what the draw pass asks of it.
class TUIJournalCanvas : public TCanvasManager
{
public:
    void SetApertureSize(float width, float height, int fit) override
    {
        g_UIJournal.push_back("aperture " + std::to_string(static_cast<int>(width)) + "x" +
                              std::to_string(static_cast<int>(height)) + " fit " + std::to_string(fit));
        apertureWidth = width;
        apertureHeight = height;
    }
    void ResetAperture() override
    {
        g_UIJournal.push_back("reset aperture");
        apertureWidth = 800.0f;
        apertureHeight = 600.0f;
    }
    float GetApertureWidth() override { return apertureWidth; }
    float GetApertureHeight() override { return apertureHeight; }
    void Flush() override { g_UIJournal.push_back("flush"); }
    TShader* GetTextureShader(TTexture* /*texture*/, int /*kind*/) override { return nullptr; }
    void DrawImage(float left, float top, float /*right*/, float /*bottom*/, float /*u0*/, float /*v0*/, float /*u1*/,
                   float /*v1*/, TShader* /*shader*/, const TColor& /*color*/) override
    {
        g_UIJournal.push_back("image at " + std::to_string(static_cast<int>(left)) + "," +
                              std::to_string(static_cast<int>(top)));
    }
    void DrawRectangle(float left, float top, float /*right*/, float /*bottom*/, const TColor& /*color*/) override
    {
        g_UIJournal.push_back("rectangle at " + std::to_string(static_cast<int>(left)) + "," +
                              std::to_string(static_cast<int>(top)));
    }

    float apertureWidth = 800.0f;
    float apertureHeight = 600.0f;
};

// An item that journals its draw and input hooks; as a button does, it
// clicks itself when hovered with the click flag set.
class TTestButton : public TUIItem
{
public:
    int Draw() override
    {
        g_UIJournal.push_back(std::string("draw ") + name.asChar());
        return 0;
    }
    void OnInput(float dt, int hovered, int* click) override
    {
        (void)dt;
        if (journalInput)
            g_UIJournal.push_back(std::string("input ") + name.asChar() + " " + std::to_string(hovered));
        if (hovered && *click)
            Click(click);
    }
    int OnLostFocus(TUIItem* next) override
    {
        g_UIJournal.push_back(std::string("OnLostFocus ") + name.asChar());
        (void)next;
        return keepFocus;
    }
    void OnGotFocus(TUIItem* previous) override
    {
        g_UIJournal.push_back(std::string("OnGotFocus ") + name.asChar() + " from " +
                              (previous ? previous->name.asChar() : "none"));
    }

    int keepFocus = 0;
    bool journalInput = false;
};

// Journals "<label> <item name>" and answers its answer.
class TUIRecorder
{
public:
    int OnItem(TUIItem* item)
    {
        g_UIJournal.push_back(label + " " + item->name.asChar());
        return answer;
    }
    int OnFocus(TUIItem* item, TUIItem* other)
    {
        g_UIJournal.push_back(label + " " + item->name.asChar() + " " + (other ? other->name.asChar() : "none"));
        return answer;
    }

    std::string label;
    int answer = 0;
};

class UITest : public InputTest
{
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        g_UIJournal.clear();
        g_UIState = TUIState{};
        for (const char* name : {"menuselect", "MouseClick", "menuup"})
            actions.push_back(MakeAction(name));
        manager->SetArray(TInputAction::TypeId, actions.data(), static_cast<int32_t>(actions.size()));
        index = IndexOf(actions);
        manager->SetBlock(0, index.data(), static_cast<int32_t>(index.size()));
        TInputAction::Bind(&actions[0], Space(), nullptr);
        TInputAction::Bind(&actions[1], A(), nullptr);
        TInputAction::Bind(&actions[2], Z(), nullptr);
        cursors[0].key = TName("Mouse");
        cursors[0].pAction[0] = &actions[1];
        manager->SetArray(TInputCursor::TypeId, cursors, 1);

        previousPlugins = g_PluginRegistry;
        g_PluginRegistry = TrackedNew<TPluginRegistry>();
        previousDevice = g_DeviceManager;
        g_DeviceManager = &device;
        previousCanvas = g_CanvasManager;
        g_CanvasManager = &canvas;
        previousUI = g_UIManager;
        ui = TrackedNew<TUIManager>();
        g_UIManager = ui;
        ui->OnClusterLoad();
    }
    void TearDown() override
    {
        TrackedDelete(ui);
        g_UIManager = previousUI;
        g_CanvasManager = previousCanvas;
        g_DeviceManager = previousDevice;
        TrackedDelete(g_PluginRegistry);
        g_PluginRegistry = previousPlugins;
        g_UIState = TUIState{};
        g_UIJournal.clear();
        InputTest::TearDown();
    }

    TTestButton* Root(const char* itemName, float x, float y, float width, float height)
    {
        auto* item = static_cast<TTestButton*>(ui->CreateItem("TTestButton", itemName, width, height));
        item->SetPosition(TVector(x, y, 0.0f, 1.0f));
        return item;
    }
    static TTestButton* Child(TUIItem* parent, const char* itemName, float x, float y, float width, float height)
    {
        auto* item = static_cast<TTestButton*>(parent->CreateChild(itemName, "TTestButton"));
        item->SetSize(TVector(width, height, 0.0f, 1.0f));
        item->SetPosition(TVector(x, y, 0.0f, 1.0f));
        return item;
    }
    // A callback that journals the label and answers the answer.
    TCallback<TUIItem*>* Record(const std::string& label, int answer = 0)
    {
        recorders.push_back(TUIRecorder{label, answer});
        return TrackedNew<TObject1<TUIRecorder, TUIItem*>>(&recorders.back(), &TUIRecorder::OnItem);
    }
    TCallback<TUIItem*, TUIItem*>* RecordFocus(const std::string& label)
    {
        recorders.push_back(TUIRecorder{label, 0});
        return TrackedNew<TObject2<TUIRecorder, TUIItem*, TUIItem*>>(&recorders.back(), &TUIRecorder::OnFocus);
    }

    // Places the items as the draw pass does (absolute positions), without
    // journalling it.
    void Place()
    {
        ui->RenderManager();
        g_UIJournal.clear();
    }
    // One frame of the input pass with the mouse at (x, y) and its button
    // held or not.
    void Frame(int x, int y, bool button)
    {
        manager->SetCursorPosition(x, y);
        A()->Set(button ? 1.0f : 0.0f);
        ui->UpdateManager(0.02f);
    }
    // A press at (x, y) and the release in the next frame.
    void ClickAt(int x, int y)
    {
        Frame(x, y, true);
        Frame(x, y, false);
    }
    // One frame in which the input is pressed, then one in which it is let go.
    void Press(TTestInput* input)
    {
        input->Set(1.0f);
        ui->UpdateManager(0.02f);
        input->Set(0.0f);
        ui->UpdateManager(0.02f);
    }
    // Sets "console_show" as the console does.
    static void SetConsoleShown(int value)
    {
        const int found = g_CommandManager->FindVariable(TCommand::DottedName("console_show", 1));
        ASSERT_GE(found, 0);
        g_CommandManager->GetVariable(found)->SetInt(value);
    }
    std::vector<std::string> Journal() const { return g_UIJournal; }

    TUIManager* ui = nullptr;
    TUITestDevice device;
    TUIJournalCanvas canvas;
    std::vector<TInputAction> actions;
    std::vector<uint8_t> index;
    TInputCursor cursors[1];
    std::deque<TUIRecorder> recorders;

private:
    TUIManager* previousUI = nullptr;
    TPluginRegistry* previousPlugins = nullptr;
    TDeviceManager* previousDevice = nullptr;
    TCanvasManager* previousCanvas = nullptr;
};
