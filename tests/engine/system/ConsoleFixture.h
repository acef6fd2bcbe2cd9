/*
 * Drives a TConsoleManager with made-up input and reads back what it printed and drew. Event, Type
 * and Enter give events to the input manager, Frame lets that manager hand them on, and Lines or
 * the journal shows the outcome. SetUp puts the test's objects into the global manager pointers
 * and keeps the former ones, which TearDown puts back. The order in a test is Open, then Type and
 * Enter, then Frame, and only then a look at the result.
 */
#pragma once
// The console in a fresh command manager, input manager and cluster, with
// a test input "Tilde" for the toggle, a device 720 pixels high, a cluster
// whose user ids "Texture_console" and "Texture_cursor" name two records,
// and a canvas that journals what the console draws.
#include "EngineCoreFixture.h"
#include "FatalMatcher.h"
#include "core/cluster/TCluster.h"
#include "core/system/Clipboard.h"
#include "TestKey.h"
#include "engine/input/TInput.h"
#include "engine/input/TInputDriver.h"
#include "engine/input/TInputManager.h"
#include "engine/render/RenderJournal.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/renderinterfaces/TFontManager.h"
#include "engine/renderinterfaces/TViewportManager.h"
#include "engine/system/console/TConsoleManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <algorithm>
#include <string>
#include <vector>

class TToggleInput : public TTestKey
{
public:
    TToggleInput() : TTestKey("Tilde") {}
    // The flags describe the change from the old value, so they are worked out before value is
    // overwritten. Set(1), Set(1), Set(0) gives FlagPressed, then no flag, then FlagReleased: a
    // held key is not a second press.
    void Set(float newValue)
    {
        flags = 0;
        if (value == 0.0f && newValue != 0.0f)
            flags = FlagPressed;
        if (value != 0.0f && newValue == 0.0f)
            flags = FlagReleased;
        value = newValue;
    }
};

class TConsoleTestDriver : public TInputDriver
{
public:
    const TName* GetDriverName() override { return &name; }
    int InitializeDriver() override { return 0; }
    void FinalizeDriver() override {}
    int UpdateDriver() override { return 0; }
    // A member, so that the pointer GetDriverName returns stays good as long as the driver lives.
    TName name{"console test driver"};
};

class TConsoleDevice : public TDeviceManager
{
public:
    int GetWidth() override { return 1280; }
    int GetHeight() override { return 720; }
};

class TConsoleViewports : public TViewportManager
{
public:
    int GetViewportCount() override { return count; }
    // Zero unless a test raises it.
    int count = 0;
};

// The canvas journals as "Canvas.<operation>(...)": rectangles and
// colours as numbers (colours packed with red lowest), textures by user id.
class TRecordingCanvas : public TCanvasManager
{
public:
    explicit TRecordingCanvas(TRenderJournal& journal) : journal(journal) {}
    void SetFont(TName name, float size) override { journal.Add("Canvas", "SetFont", name.asChar(), size); }
    void SetDefaultFont() override { journal.Add("Canvas", "SetDefaultFont"); }
    // Counts a flat 7 pixels per byte, markup codes included, so expected positions can be worked
    // out by hand. A negative length measures the whole text and one past the end is cut to it:
    // "hello" gives 35 for -1, 21 for 3 and 35 for 9.
    int GetMarkupTextWidth(const char* text, int length) override
    {
        journal.Add("Canvas", "GetMarkupTextWidth", text, length);
        const size_t size = std::string(text).size();
        return 7 * static_cast<int>(length < 0 ? size : std::min(size, static_cast<size_t>(length)));
    }
    // The texture's own address comes back cast to a shader, which lets DrawImageRect cast it back
    // and journal the texture's name. The pointer must not be dereferenced, since a cursor record
    // lies behind the two known textures.
    TShader* GetTextureShader(TTexture* texture, int kind) override
    {
        journal.Add("Canvas", "GetTextureShader", TextureName(texture), kind);
        return reinterpret_cast<TShader*>(texture);
    }
    void DrawImageRect(const TCanvasRect& rect, TShader* shader, const TColor& color) override
    {
        journal.Add("Canvas", "DrawImageRect", Rect(rect), TextureName(reinterpret_cast<TTexture*>(shader)),
                    Color(color));
    }
    void DrawTextInRect(const TCanvasRect& rect, const TColor& color, const char* text, int alignment) override
    {
        journal.Add("Canvas", "DrawTextInRect", Rect(rect), Color(color), text, alignment);
    }

    // %g drops trailing zeros, so a rectangle over the whole device reads "0 0 1280 720".
    static std::string Rect(const TCanvasRect& rect)
    {
        char text[96];
        snprintf(text, sizeof(text), "%g %g %g %g", rect.left, rect.top, rect.right, rect.bottom);
        return text;
    }
    static std::string Color(const TColor& color)
    {
        char text[16];
        snprintf(text, sizeof(text), "%08x", color.Pack());
        return text;
    }
    // Compares addresses alone; once SetUp has filled the table, a null texture is "other" too.
    std::string TextureName(TTexture* texture) const
    {
        if (texture == textures[0])
            return "Texture_console";
        if (texture == textures[1])
            return "Texture_cursor";
        return "other";
    }

    TRenderJournal& journal;
    // Addresses of the fixture's two cursor records, the console's first; they are void pointers
    // because no TTexture stands behind them.
    void* textures[2] = {};
};

class ConsoleTest : public EngineCoreTest
{
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        g_Cluster = TrackedNew<TCluster>();
        InstallEngineCore(nullptr, {"Console"});
        previousInput = g_InputManager;
        g_InputManager = TrackedNew<TInputManager>();
        // Built once the input manager exists, since that manager holds the TInputCursor array
        // whose handles are made below.
        g_Cluster->__BuildTypeTable();
        driver = std::make_unique<TConsoleTestDriver>();
        g_InputManager->AddInput(&tilde);
        previousDevice = g_DeviceManager;
        g_DeviceManager = &device;
        previousViewports = g_ViewportManager;
        g_ViewportManager = &viewports;
        previousFonts = g_FontManager;
        g_FontManager = &fonts;
        // Only remembered: SetUp does not install the recording canvas, so a test that wants the
        // drawing journalled sets g_CanvasManager to it, and TearDown undoes that.
        previousCanvas = g_CanvasManager;

        // Two records of the cluster stand for the console's textures.
        records.resize(2);
        // The manager gets a pointer into records, and so does the canvas below, so records must
        // not be resized after this point.
        g_InputManager->SetArray(TInputCursor::TypeId, records.data(), 2);
        g_Cluster->AddUserId(TName("Texture_console"), TClusterHandle::Make(TInputCursor::TypeId, 0));
        g_Cluster->AddUserId(TName("Texture_cursor"), TClusterHandle::Make(TInputCursor::TypeId, 1));
        canvas.textures[0] = &records[0];
        canvas.textures[1] = &records[1];

        previousConsole = g_ConsoleManager;
        console = TrackedNew<TConsoleManager>();
        g_ConsoleManager = console;
    }

    // Works backwards through SetUp: the console is deleted while the input manager and the
    // cluster still exist, and the cluster goes after both.
    void TearDown() override
    {
        g_ConsoleManager = previousConsole;
        TrackedDelete(console);
        // Takes the records back, because they belong to the fixture's vector and not to the
        // manager deleted below.
        g_InputManager->SetArray(TInputCursor::TypeId, nullptr, 0);
        g_CanvasManager = previousCanvas;
        g_FontManager = previousFonts;
        g_ViewportManager = previousViewports;
        g_DeviceManager = previousDevice;
        // The driver goes while the test's input manager is still alive and still the global one.
        driver.reset();
        TrackedDelete(g_InputManager);
        g_InputManager = previousInput;
        RemoveEngineCore();
        TrackedDelete(g_Cluster);
        g_Cluster = nullptr;
        PlatformTest::TearDown();
    }

    // Begins the console and opens it with the toggle.
    void Open()
    {
        console->BeginManager();
        // The press must be visible during the console's own update. The release follows at once,
        // so that a later update does not find FlagPressed and toggle again.
        tilde.Set(1.0f);
        console->UpdateManager(0.0f);
        tilde.Set(0.0f);
        Frame();
    }

    // One frame of the input manager: the focus walk gives the console the
    // buffered events.
    void Frame() { g_InputManager->UpdateManager(0.016f); }

    // Only hands the event over; the console gets it in the next Frame.
    void Event(uint32_t flags, int32_t id, int32_t value) { g_InputManager->OnInputEvent(TInputBind{flags, id, value}); }
    void Type(const std::string& text)
    {
        // The cast keeps bytes above 127 positive: 0xE4 arrives as 228, where a signed char would
        // give -28.
        for (char c : text)
            Event(0, 30, static_cast<unsigned char>(c));
    }
    void Enter() { Event(0, 28, '\r'); }

    // The output lines, oldest first.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        // Age 0 is the newest line, so three lines are read as ages 2, 1, 0. Without lines the
        // loop does not run and the result is empty.
        for (int age = console->GetLineCount() - 1; age >= 0; --age)
            lines.push_back(console->GetLine(age));
        return lines;
    }

    TConsoleManager* console = nullptr;
    TToggleInput tilde;
    std::unique_ptr<TConsoleTestDriver> driver;
    TConsoleDevice device;
    TConsoleViewports viewports;
    TFontManager fonts;
    // Declared before canvas, which keeps a reference to it, so it is destroyed after the canvas.
    TRenderJournal journal;
    TRecordingCanvas canvas{journal};
    std::vector<TInputCursor> records;

private:
    TInputManager* previousInput = nullptr;
    TDeviceManager* previousDevice = nullptr;
    TViewportManager* previousViewports = nullptr;
    TFontManager* previousFonts = nullptr;
    TCanvasManager* previousCanvas = nullptr;
    TConsoleManager* previousConsole = nullptr;
};
