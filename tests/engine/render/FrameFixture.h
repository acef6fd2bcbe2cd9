/*
 * Replaces the render manager's surroundings with objects that mostly write each call into one
 * shared journal and do no drawing, so a test can compare a frame with an expected list of calls.
 * SetUp saves each global manager pointer and installs the test's object, and TearDown puts the
 * old pointers back. Between the two, a test adds shaders and viewports through the helpers, runs
 * the real render manager and reads the journal. Names link the entries: a target and its texture
 * share one label, so a canvas entry shows which target was drawn.
 */
#pragma once
// The frame fixture: over the scene fixture with drawing, a render manager,
// a viewport manager, a canvas, a render-target manager and a shader manager
// of the test's own, installed as the program's ones, all journaling into the
// one journal. Shaders named by cluster user id resolve to recording shaders
// that a test adds (AddShader).
#include "RenderSceneFixture.h"
#include "core/cluster/TClassDescription.h"
#include "core/cluster/TCluster.h"
#include "core/cluster/TClusterHandle.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/render/renderers/TRenderManager.h"
#include "engine/render/renderers/TRenderTarget.h"
#include "engine/render/renderers/TRenderTargetManager.h"
#include "engine/render/renderers/TRenderer.h"
#include "engine/render/materials/TShaderManager.h"
#include "engine/render/scene/TViewport.h"
#include "engine/render/scene/TViewportManagerBase.h"
#include "engine/render/scene/TViewportSet.h"

#include <cstdio>
#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// Journals "<name>.Activate(<depth>)" and "<name>.ActivateMultiple(...)";
// its texture carries its name.
class TFrameTarget : public TRenderTarget
{
public:
    // The journal is held by reference and must outlive the target.
    TFrameTarget(TRenderJournal& journal, const char* label) : journal(journal), texture(label)
    {
        name = TName(label);
    }
    TTexture* GetTexture() override { return &texture; }
    // Gives "BackBuffer.Activate(DepthStencil)", or "BackBuffer.Activate(null)" when no depth
    // target is passed. It does not change what the target manager reports as active.
    int Activate(TRenderTarget* depthStencil) override
    {
        journal.Add(name.asChar(), "Activate", Label(depthStencil));
        return 0;
    }
    // The object itself is the first target and shows as the entry's name. The arguments follow in
    // parameter order, and an unused slot reads "null".
    int ActivateMultiple(TRenderTarget* second, TRenderTarget* third, TRenderTarget* fourth,
                         TRenderTarget* depthStencil) override
    {
        journal.Add(name.asChar(), "ActivateMultiple", Label(second), Label(third), Label(fourth),
                    Label(depthStencil));
        return 0;
    }
    // Only journals. The object stays with its owner, so a test may still look at a target after
    // the code under test has released it.
    void ReleaseReference() override { journal.Add(name.asChar(), "ReleaseReference"); }

    static const char* Label(TRenderTarget* target) { return target ? target->name.asChar() : "null"; }

    TRenderJournal& journal;
    TRecordingTexture texture;
};

class TFrameTargetManager : public TRenderTargetManager
{
public:
    explicit TFrameTargetManager(TRenderJournal& journal) : journal(journal) {}
    // Makes a new target on each call, even for a name used before. Size, format and flags go into
    // the journal only; the target does not keep them.
    TRenderTarget* CreateRenderTarget(TName targetName, int width, int height, int format, int32_t shareable,
                                      int owner, int flags) override
    {
        journal.Add("RenderTarget", "CreateRenderTarget", targetName.asChar(), width, height, format, shareable,
                    owner, flags);
        made.push_back(std::make_unique<TFrameTarget>(journal, targetName.asChar()));
        return made.back().get();
    }
    // The index is not checked and must be 0 to 3.
    TRenderTarget* GetActiveRenderTarget(int index) override { return active[index]; }
    TRenderTarget* GetActiveDepthStencil() override { return depthStencil; }

    TRenderJournal& journal;
    // A test fills these slots itself to say what is active; until then they are null.
    TRenderTarget* active[4] = {};
    TRenderTarget* depthStencil = nullptr;
    // Owns the created targets. Each sits behind its own pointer, so the addresses handed out stay
    // valid as the vector grows.
    std::vector<std::unique_ptr<TFrameTarget>> made;
};

// Journals what the render manager asks of the canvas; textures by name.
class TFrameCanvas : public TCanvasManager
{
public:
    explicit TFrameCanvas(TRenderJournal& journal) : journal(journal), shader(journal, "CanvasShader") {}
    // Every call returns the same shader with its first texture replaced. Asking for texture A and
    // then B leaves B in the shader, so an image drawn afterwards is journaled with B even if the
    // caller meant A.
    TShader* GetTextureShader(TTexture* texture, int kind) override
    {
        journal.Add("Canvas", "GetTextureShader", texture ? texture->name.asChar() : "null", kind);
        shader.aTexture[0] = texture;
        return &shader;
    }
    void DrawFullScreenQuad(TShader* quadShader, const TColor& color) override
    {
        // Of the colour, only alpha is recorded, so a test cannot see a wrong red, green or blue
        // here.
        journal.Add("Canvas", "DrawFullScreenQuad", quadShader, color.a);
    }
    void DrawImage(float left, float top, float right, float bottom, float u0, float v0, float u1, float v1,
                   TShader* imageShader, const TColor& color) override
    {
        (void)u0, (void)v0, (void)u1, (void)v1, (void)color;
        // The image call receives no texture, so its name is read back from the slot that
        // GetTextureShader filled. Texture coordinates and colour are left out of the entry.
        TTexture* texture = imageShader ? imageShader->aTexture[0] : nullptr;
        journal.Add("Canvas", "DrawImage", left, top, right, bottom, texture ? texture->name.asChar() : "null");
    }
    void DrawText(float x, float y, const TColor& color, const char* text, int alignment) override
    {
        (void)color, (void)alignment;
        journal.Add("Canvas", "DrawText", x, y, text);
    }
    void SetApertureFromRenderTarget() override { journal.Add("Canvas", "SetApertureFromRenderTarget"); }
    void ResetAperture() override { journal.Add("Canvas", "ResetAperture"); }
    void SetApertureSize(float width, float height, int fit) override
    {
        journal.Add("Canvas", "SetApertureSize", width, height, fit);
    }
    // The aperture answers are fixed: not a fixed aperture, and 1024 by 768. SetApertureSize is
    // journaled but does not change them.
    int IsFixedAperture() override { return 0; }
    float GetApertureWidth() override { return 1024.0f; }
    float GetApertureHeight() override { return 768.0f; }
    void Flush() override { journal.Add("Canvas", "Flush"); }

    TRenderJournal& journal;
    TRecordingShader shader;
};

// Keeps both operations out of the real shader code and shows only when in the frame they are
// asked for.
class TFrameShaderManager : public TShaderManager
{
public:
    explicit TFrameShaderManager(TRenderJournal& journal) : journal(journal) {}
    void UpdateGlobalParameters() override { journal.Add("Shader", "UpdateGlobalParameters"); }
    void ReloadShaders() override { journal.Add("Shader", "ReloadShaders"); }
    TRenderJournal& journal;
};

// A renderer that journals every operation under its label.
class TFrameRenderer : public TRenderer
{
public:
    // Starts enabled and supported, so a test that wants the renderer passed over must clear one
    // of these after construction.
    TFrameRenderer(TRenderJournal& journal, const char* label, int rendererIndex, int flags)
        : journal(journal), label(label)
    {
        name = TName(label);
        index = rendererIndex;
        rendererFlags = flags;
        enabled = 1;
        supported = 1;
    }
    void CreateResources() override { journal.Add(label, "CreateResources"); }
    void ReleaseResources() override { journal.Add(label, "ReleaseResources"); }
    void RefreshResources() override { journal.Add(label, "RefreshResources"); }
    void BeginFrame() override { journal.Add(label, "BeginFrame"); }
    void EndFrame() override { journal.Add(label, "EndFrame"); }
    void ClearFrame(int flags, const uint32_t* color) override
    {
        char text[16];
        // Eight digits padded with zeros: 255 becomes "000000FF". A null colour gives "00000000",
        // the same text as a colour of zero, so the journal cannot tell the two apart.
        snprintf(text, sizeof(text), "%08X", color ? *color : 0u);
        journal.Add(label, "ClearFrame", flags, static_cast<const char*>(text));
    }
    void Render(TViewport* viewport, int step) override
    {
        journal.Add(label, "Render", viewport ? viewport->name.asChar() : "null", step);
    }

    TRenderJournal& journal;
    std::string label;
};

class TFrameViewport : public TViewport
{
public:
    TFrameViewport(TRenderJournal& journal, const char* label) : journal(journal) { name = TName(label); }
    // Replaces the base class's activation, so the journal shows when a viewport is chosen and
    // nothing else is done.
    void Activate() override { journal.Add("Viewport", "Activate", name.asChar()); }
    TRenderJournal& journal;
};

class TFrameViewportManager : public TViewportManagerBase
{
public:
    int GetViewportCount() override { return static_cast<int>(viewports.size()); }
    TViewport* GetViewport(int index) override { return viewports[index]; }
    // Holds plain pointers; the viewports themselves live in the fixture's viewportList.
    std::vector<TViewport*> viewports;
};

// The test's shaders, held as a cluster array of their own type.
class TFrameShaderArray : public TClusterManager
{
public:
    // AddShader puts this id into its handles and GetArray answers to it, so the two must use the
    // same value.
    static constexpr uint16_t TypeId = 900;

    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override
    {
        // Any other type is refused with 1, and the three outputs are left untouched.
        if (typeId != TypeId)
            return 1;
        *base = shaders.empty() ? nullptr : shaders.data();
        *count = static_cast<int32_t>(shaders.size());
        *description = &Description();
        return 0;
    }
    static TClassDescription& Description()
    {
        // Built on first use and kept, so every caller gets the same object. Its element size is
        // that of TRecordingShader, which must match the array for an index to land on the right
        // element.
        static TClassDescription description("TFrameShader", TypeId, sizeof(TRecordingShader), nullptr, 0, {});
        return description;
    }

    // Must be contiguous, since GetArray hands out its first address and a count.
    std::vector<TRecordingShader> shaders;
};

class FrameTest : public RenderSceneTest
{
protected:
    void SetUp() override
    {
        RenderSceneTest::SetUp();
        // Members are made before the name manager exists.
        Intern({"BackBuffer", "DepthStencil", "CanvasShader"});
        // AddShader returns references into this vector. Room for eight keeps them valid for up to
        // eight shaders; a ninth would move the storage, so raise the number if a test needs more.
        shaderArray.shaders.reserve(8);
        g_Cluster->AddManager(&shaderArray, &TFrameShaderArray::Description());
        // The device hands out the fixture's own targets, so activating them is journaled under
        // their names.
        device->backBuffer = &backBuffer;
        device->depthStencil = &depthStencil;

        previousRender = g_RenderManager;
        render = TrackedNew<TRenderManager>();
        g_RenderManager = render;
        previousViewports = g_ViewportManager;
        viewports = TrackedNew<TFrameViewportManager>();
        g_ViewportManager = viewports;
        previousCanvas = g_CanvasManager;
        g_CanvasManager = &canvas;
        previousTargets = g_RenderTargetManager;
        g_RenderTargetManager = &targets;
        previousShaders = g_ShaderManager;
        shaders = TrackedNew<TFrameShaderManager>(journal);
        g_ShaderManager = shaders;
        previousEffectTarget = g_EffectTarget;
        // Each test starts without an effect target, whatever was set before.
        g_EffectTarget = nullptr;
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse. Each global is restored before its object is deleted, so it
        // does not point at a freed manager in between.
        g_EffectTarget = previousEffectTarget;
        g_ShaderManager = previousShaders;
        TrackedDelete(shaders);
        g_RenderTargetManager = previousTargets;
        g_CanvasManager = previousCanvas;
        g_ViewportManager = previousViewports;
        TrackedDelete(viewports);
        g_RenderManager = previousRender;
        TrackedDelete(render);
        RenderSceneTest::TearDown();
    }

    // A recording shader found under the cluster user id.
    TRecordingShader& AddShader(const char* userId, const char* label)
    {
        shaderArray.shaders.emplace_back(journal, label);
        TRecordingShader& shader = shaderArray.shaders.back();
        shader.name = TName(label);
        // The handle pairs the type id with the position in the array: the first shader added gets
        // index 0 and the second index 1. It is taken after the shader is appended, hence the size
        // less one.
        g_Cluster->AddUserId(TName(userId),
                             TClusterHandle::Make(TFrameShaderArray::TypeId, shaderArray.shaders.size() - 1));
        return shader;
    }

    // A viewport in the current set, with the given flags.
    TFrameViewport& AddViewport(const char* label, int32_t flags)
    {
        // A deque, so earlier viewports keep their addresses; the manager's list, the set and the
        // returned reference all point into it.
        viewportList.emplace_back(journal, label);
        TFrameViewport& viewport = viewportList.back();
        viewport.flags = flags;
        viewports->viewports.push_back(&viewport);
        // Fills the next free slot and then raises the count. The slot number is not checked, so
        // the set's array limits how many viewports a test may add.
        set.aViewport[set.count++] = &viewport;
        viewports->pCurrentSet = &set;
        return viewport;
    }

    // Interns texts whose names were made before the name manager existed.
    static void Intern(std::initializer_list<const char*> texts)
    {
        // The temporary is dropped at once; what matters is that its text is now interned.
        for (const char* text : texts)
            TName(text, 1);
    }

    // Hex text of a colour as the recording device journals it.
    static std::string Color(uint32_t color) { return std::to_string(color); }

    // The members below bind to the base fixture's journal, which exists by then because base
    // classes are constructed first.
    TFrameTarget backBuffer{journal, "BackBuffer"};
    TFrameTarget depthStencil{journal, "DepthStencil"};
    TFrameCanvas canvas{journal};
    TFrameTargetManager targets{journal};
    TFrameShaderArray shaderArray;
    TRenderManager* render = nullptr;
    TFrameViewportManager* viewports = nullptr;
    TFrameShaderManager* shaders = nullptr;
    std::deque<TFrameViewport> viewportList;
    TViewportSet set;

private:
    TRenderManager* previousRender = nullptr;
    TViewportManager* previousViewports = nullptr;
    TCanvasManager* previousCanvas = nullptr;
    TRenderTargetManager* previousTargets = nullptr;
    TShaderManager* previousShaders = nullptr;
    TRenderTarget* previousEffectTarget = nullptr;
};
