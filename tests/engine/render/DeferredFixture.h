#pragma once
// The deferred renderer's fixture: over the frame fixture, a deferred
// renderer of the test's own held as the program's, a journaling forward
// renderer beside it in the render manager, a 1280 x 800 device with a
// native device, the six shaders found by their cluster ids, and a canvas
// that journals each full-screen quad with its shader's name, texture slots
// and defines. With the capture on, every captured pass enters the journal
// as "Capture(<pass>,<shader>)" where it happened.
#include "FrameFixture.h"
#include "engine/render/scene/LightSettings.h"
#include "engine/render/renderers/TDeferredRendering.h"
#include "engine/render/scene/TRenderQueue.h"
#include "engine/render/scene/TRenderScene.h"
#include "engine/render/shadows/TShadowManager.h"
#include "engine/system/variables/TVariable.h"

#include <string>
#include <vector>

// "Canvas.DrawFullScreenQuad(<shader>[<slot>=<texture> ...]{<defines>})"; the
// light-settings block's vector 17 and the quad's colour are kept at every
// quad.
class TDeferredCanvas : public TFrameCanvas
{
public:
    using TFrameCanvas::TFrameCanvas;
    void DrawFullScreenQuad(TShader* quadShader, const TColor& color) override
    {
        journal.Add("Canvas", "DrawFullScreenQuad", Describe(quadShader));
        passVectors.push_back(g_LightSettings[LightSettings::PassVector]);
        colors.push_back(color);
    }
    static std::string Describe(TShader* shader)
    {
        if (!shader)
            return "null";
        std::string text = shader->name.asChar();
        text += "[";
        const char* separator = "";
        for (int slot = 0; slot < TShader::MaxTextures; ++slot)
        {
            if (!shader->aTexture[slot])
                continue;
            text += separator + std::to_string(slot) + "=" + shader->aTexture[slot]->name.asChar();
            separator = " ";
        }
        text += "]";
        const TName key = shader->GetVariantKey();
        if (key.Value())
            text += std::string("{") + key.asChar() + "}";
        return text;
    }
    std::vector<TVector> passVectors;
    std::vector<TColor> colors;
};

class DeferredTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Intern({"TDeferredRendering", "Forward", "Color", "Position", "Normal", "Temp1", "Temp2", "Temp3", "GBuffer",
                "Imposter", "Directional", "Point", "Spot", "Combine", "Main"});
        TDeferredRendering::InternNames();
        programDeferred = g_DeferredRenderer;
        previousForward = g_ForwardRenderer;
        g_DeferredRenderer = &deferred;
        g_ForwardRenderer = &forward;
        render->__RegisterRenderer(&forward);
        render->__RegisterRenderer(&deferred);
        g_CanvasManager = &quads;
        device->width = 1280;
        device->height = 800;
        device->direct3DDevice = &nativeDevice;
        SetDisable(TVariableValue::Int(0));
        // Shadows are off unless a test turns them on.
        shadowsWereEnabled = g_ShadowManager->enabled;
        g_ShadowManager->enabled = 0;
    }
    void TearDown() override
    {
        g_ShadowManager->enabled = shadowsWereEnabled;
        journal.onCall = nullptr;
        SetDisable(TVariableValue::Int(0));
        deferred.ReleaseResources();
        scenes->SetArray(TRenderScene::TypeId, nullptr, 0);
        lightManager->SetArray(TLight::TypeId, nullptr, 0);
        g_ForwardRenderer = previousForward;
        g_DeferredRenderer = programDeferred;
        FrameTest::TearDown();
    }

    // The six shaders, found under their cluster ids.
    void AddShaders()
    {
        gbuffer = &AddShader("Shader_deferredrendering_gbuffer", "GBuffer");
        imposter = &AddShader("Shader_imposter_deferredrendering", "Imposter");
        directional = &AddShader("Shader_deferredrendering_light_directional", "Directional");
        point = &AddShader("Shader_deferredrendering_light_point", "Point");
        spot = &AddShader("Shader_deferredrendering_light_spot", "Spot");
        combine = &AddShader("Shader_deferredrendering_combine", "Combine");
    }

    // One render scene with the queues "Solid" and, when asked, "Alpha blend".
    void AddScene(bool withAlpha)
    {
        Intern({"Solid", "Alpha blend"});
        solid.name = TName("Solid");
        solid.flags = TRenderQueue::FlagSceneDraw;
        alpha.name = TName("Alpha blend");
        scene.renderQueueCount = withAlpha ? 2 : 1;
        scene.aRenderQueue[0] = &solid;
        scene.aRenderQueue[1] = withAlpha ? &alpha : nullptr;
        scenes->SetArray(TRenderScene::TypeId, &scene, 1);
    }

    // Shaders, a scene, and the renderer's resources; the journal empty.
    void Prepare(bool withAlpha = true)
    {
        AddShaders();
        AddScene(withAlpha);
        deferred.CreateResources();
        journal.Clear();
    }

    // Captures enter the journal where they happen; thumbnails are not drawn.
    void JournalCaptures()
    {
        render->captureOn = 1;
        render->scrollOffset = 1000;
        render->ResetCapture();
        capturesSeen = 0;
        journal.onCall = [this](const std::string&) { _InsertCaptures(true); };
    }
    // The journal with the captures made after its last call.
    std::vector<std::string> Story()
    {
        _InsertCaptures(false);
        return journal.calls;
    }

    void SetDisable(const TVariableValue& value)
    {
        if (TVariable* variable = Variable("deferredrendering.disable"))
            variable->SetValue(value);
    }
    TVariable* Variable(const char* name)
    {
        const int index = commands->FindVariable(TName(name));
        return index >= 0 ? commands->GetVariable(index) : nullptr;
    }

    TDeferredRendering deferred;
    TFrameRenderer forward{journal, "Forward", TRenderer::IndexForward, 0};
    TDeferredCanvas quads{journal};
    int nativeDevice = 0;
    TRecordingShader* gbuffer = nullptr;
    TRecordingShader* imposter = nullptr;
    TRecordingShader* directional = nullptr;
    TRecordingShader* point = nullptr;
    TRecordingShader* spot = nullptr;
    TRecordingShader* combine = nullptr;
    TRenderQueue solid;
    TRenderQueue alpha;
    TRenderScene scene;
    TRenderer* programDeferred = nullptr;

private:
    void _InsertCaptures(bool beforeLast)
    {
        std::vector<std::string> captured;
        for (; capturesSeen < render->GetCaptureCount(); ++capturesSeen)
        {
            const uint32_t* record = render->GetCaptureRecord(capturesSeen);
            captured.push_back(std::string("Capture(") + TName(record[TRenderManager::CapturePass]).asChar() + "," +
                               TName(record[TRenderManager::CaptureShader]).asChar() + ")");
        }
        auto at = beforeLast && !journal.calls.empty() ? journal.calls.end() - 1 : journal.calls.end();
        journal.calls.insert(at, captured.begin(), captured.end());
    }

    TRenderer* previousForward = nullptr;
    int capturesSeen = 0;
    int32_t shadowsWereEnabled = 0;
};
