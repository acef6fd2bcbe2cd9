#pragma once
// The debug manager's tests: a fresh manager over a recording canvas that
// keeps every call with its position, colour and font, a viewport manager
// with a current viewport, two cameras and a timer on a clock the test
// moves. The debug variables are shared statics: every test leaves them at
// their defaults.
#include "EngineCoreFixture.h"
#include "TestCameras.h"
#include "core/system/TTimer.h"
#include "TestKey.h"
#include "engine/input/TInput.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/render/renderers/TRenderManager.h"
#include "engine/render/renderers/TRenderTarget.h"
#include "engine/render/scene/TViewport.h"
#include "engine/renderinterfaces/TViewportManager.h"
#include "engine/system/variables/TVariable.h"
#include "qgame/debug/DebugVariables.h"
#include "qgame/debug/TDebugManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

// One canvas call: what, where, in which colour and font.
struct TDebugCall
{
    std::string kind;
    std::string text;
    float x = 0.0f;
    float y = 0.0f;
    uint32_t color = 0;
    std::string font;
    int alignment = 0;
    float x1 = 0.0f;
    float y1 = 0.0f;
};

class TDebugCanvas : public TCanvasManager
{
public:
    static constexpr uint32_t White = 0xFFFFFFFFu;
    static constexpr uint32_t Black = 0xFF000000u;
    static constexpr uint32_t Blue = 0xFFFF0000u;
    static constexpr uint32_t Red = 0xFF0000FFu;
    static constexpr uint32_t Green = 0xFF00FF00u;

    void SetFont(TName name, float size) override
    {
        char text[64];
        snprintf(text, sizeof(text), "%s %g", name.asChar(), double(size));
        font = text;
    }
    void SetDefaultFont() override { font = "default"; }
    void ResetAperture() override { Add("ResetAperture"); }
    float GetApertureWidth() override { return width; }
    float GetApertureHeight() override { return height; }
    void DrawText(float x, float y, const TColor& color, const char* text, int alignment) override
    {
        Add("Text", text, x, y, color.Pack(), font, alignment);
    }
    void DrawLine3D(const TVector& from, const TVector& to, const TColor& color) override
    {
        char text[96];
        snprintf(text, sizeof(text), "%g %g %g - %g %g %g", double(from.x), double(from.y), double(from.z),
                 double(to.x), double(to.y), double(to.z));
        Add("Line3D", text, 0, 0, color.Pack());
    }
    void DrawLine(float x0, float y0, float x1, float y1, const TColor& color) override
    {
        Add("Line", "", x0, y0, color.Pack(), font, 0, x1, y1);
    }
    void DrawCircle(float x, float y, float radius, const TColor& color) override
    {
        Add("Circle", std::to_string(radius), x, y, color.Pack());
    }
    void DrawAxes(const TMatrix& matrix, float length) override
    {
        Add("Axes", std::to_string(length), matrix.m[12], matrix.m[13]);
    }
    void DrawFlatArrow(const TVector& from, const TVector&, const TVector&, float head, const TColor& color,
                       float) override
    {
        Add("FlatArrow", std::to_string(head), from.x, from.y, color.Pack());
    }
    TShader* GetTextureShader(TTexture* texture, int) override { return reinterpret_cast<TShader*>(texture); }
    void DrawImage(float left, float top, float right, float bottom, float, float, float, float, TShader* shader,
                   const TColor& color) override
    {
        char text[32];
        snprintf(text, sizeof(text), "%p", static_cast<void*>(shader));
        Add("Image", text, left, top, color.Pack(), font, 0, right, bottom);
    }
    void Flush() override { Add("Flush"); }

    // A call of the kind with the fields given, the rest left at their
    // defaults.
    void Add(std::string kind, std::string text = {}, float x = 0.0f, float y = 0.0f, uint32_t color = 0,
             std::string font = {}, int alignment = 0, float x1 = 0.0f, float y1 = 0.0f)
    {
        calls.push_back({std::move(kind), std::move(text), x, y, color, std::move(font), alignment, x1, y1});
    }
    std::vector<TDebugCall> Of(const std::string& kind) const
    {
        std::vector<TDebugCall> found;
        for (const TDebugCall& call : calls)
            if (call.kind == kind)
                found.push_back(call);
        return found;
    }
    // The last text call with exactly that text (of outlined text, the
    // coloured copy); null when none.
    const TDebugCall* FindText(const std::string& text) const
    {
        for (auto call = calls.rbegin(); call != calls.rend(); ++call)
            if (call->kind == "Text" && call->text == text)
                return &*call;
        return nullptr;
    }

    float width = 1280.0f;
    float height = 720.0f;
    std::string font = "default";
    std::vector<TDebugCall> calls;
};

// A key the test holds or presses.
class TDebugKey : public TTestKey
{
public:
    using TTestKey::TTestKey;
    void Press()
    {
        value = 1.0f;
        flags |= FlagPressed;
    }
};

// A render target that is its own texture and counts its releases.
class TDebugTarget : public TRenderTarget
{
public:
    TTexture* GetTexture() override { return reinterpret_cast<TTexture*>(this); }
    void ReleaseReference() override { ++released; }
    int released = 0;
};

// A device with a screen size and memory figures; the overlay's frame moves
// the render manager back to its back buffer.
class TDebugDevice : public TDeviceManager
{
public:
    const TDeviceMemory* GetDeviceInterface() override { return &memory; }
    int GetWidth() override { return 1280; }
    int GetHeight() override { return 720; }
    int BeginScene() override { return 0; }
    int EndScene() override { return 0; }
    int ActivateBackBuffer(int) override { return 0; }
    TRenderTarget* GetBackBuffer() override { return nullptr; }
    TDeviceMemory memory{};
};

class TDebugViewportManager : public TViewportManager
{
public:
    int GetViewportCount() override { return 1; }
    TViewport* GetViewport(int) override { return &viewport; }
    TViewport viewport;
};

// The clock of the test's timer, in nanoseconds.
inline int64_t s_DebugClock = 0;

class DebugManagerTest : public EngineCoreTest
{
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        InstallEngineCore(nullptr, {"Normal"});
        s_DebugClock = 0;
        Swap(g_CanvasManager, canvas, previousCanvas);
        Swap(g_ViewportManager, viewports, previousViewports);
        Swap(g_CameraManager, cameras, previousCameras);
        timer = TrackedNew<TTimer>([] { return s_DebugClock; });
        previousTimer = g_Timer;
        g_Timer = timer;
        // A render manager of the test's own, with no frame open.
        previousRender = g_RenderManager;
        render = TrackedNew<TRenderManager>();
        g_RenderManager = render;
        manager = TrackedNew<TDebugManager>();
        previousManager = g_DebugManager;
        g_DebugManager = manager;
        viewports.pCurrentViewport = &viewports.viewport;
        for (int i = 0; i < 2; ++i)
        {
            // The nodes belong to no node manager: their moves are not queued.
            nodes[i].flags &= ~TNode::FlagDeferred;
            nodes[i].localMatrix = nodes[i].worldMatrix = TMatrix(1.0f);
            AttachSquareCamera(nodes[i], cameras.cameras[i]);
        }
        nodes[0].name = TName("game");
        cameras.SetMainCamera(&cameras.cameras[0]);
        viewports.viewport.SetCamera(&cameras.cameras[0]);
    }
    void TearDown() override
    {
        for (int i = 0; i < static_cast<int>(TDebugSwitch::Count); ++i)
            GetDebugSwitch(static_cast<TDebugSwitch>(i)).value = TVariableValue::Int(0);
        GetCameraSpeedVariable().value = TVariableValue::Float(1.0f);
        g_DebugManager = previousManager;
        TrackedDelete(manager);
        g_RenderManager = previousRender;
        TrackedDelete(render);
        g_Timer = previousTimer;
        TrackedDelete(timer);
        g_CameraManager = previousCameras;
        g_ViewportManager = previousViewports;
        g_CanvasManager = previousCanvas;
        RemoveEngineCore();
        PlatformTest::TearDown();
    }

    template <class G, class T>
    static void Swap(G*& global, T& mine, G*& previous)
    {
        previous = global;
        global = &mine;
    }

    // Moves the test's clock on by that many seconds.
    static void Advance(double seconds) { s_DebugClock += static_cast<int64_t>(seconds * 1e9); }

    // Sets the switch as the console does, with the change handler.
    static void Set(TDebugSwitch which, int value) { GetDebugSwitch(which).SetInt(value); }

    // One frame's overlays on a clean canvas.
    void Frame()
    {
        canvas.calls.clear();
        manager->RenderManager();
    }

    TDebugCanvas canvas;
    TDebugViewportManager viewports;
    TFixedCameraManager<2> cameras;
    TNode nodes[2];
    TTimer* timer = nullptr;
    TDebugManager* manager = nullptr;
    TRenderManager* render = nullptr;
    TRenderManager* previousRender = nullptr;
    TCanvasManager* previousCanvas = nullptr;
    TViewportManager* previousViewports = nullptr;
    TCameraManager* previousCameras = nullptr;
    TTimer* previousTimer = nullptr;
    TDebugManager* previousManager = nullptr;
};
