#pragma once
// The effect passes' fixture: over the deferred renderer's fixture, a fresh
// effects manager installed as the program's, the eleven pass shaders found
// under their cluster ids, three textures in the cluster ("HazeA", "HazeB",
// "Mask"), a first render scene with the queue "Water" holding one object
// ("Pond"), a texture manager that knows the animation "water_nm", and the
// renderer's targets published for a frame with the captures journaled.
#include "DeferredFixture.h"
#include "FixedClusterArray.h"
#include "RenderSceneFixture.h"
#include "engine/render/materials/TTexture.h"
#include "engine/render/materials/TTextureAnimation.h"
#include "engine/render/materials/TTextureManager.h"
#include "qgame/effects/EffectShaders.h"
#include "qgame/effects/TEffectsManager.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

// Four frames "Frame0" to "Frame3".
class TEffectsWaterAnimation : public TTextureAnimation
{
public:
    TEffectsWaterAnimation() { frameCount = 4; }
    TTexture* GetFrame(int index) override { return &frames[index]; }
    TTexture frames[4];
};

// Knows "water_nm" while present.
class TEffectsTextureManager : public TTextureManager
{
public:
    TTextureAnimation* FindTextureAnimation(TName name) override
    {
        return name == TName("water_nm") && present ? &animation : nullptr;
    }
    bool present = true;
    TEffectsWaterAnimation animation;
};

class EffectsRenderTest : public DeferredTest
{
protected:
    void SetUp() override
    {
        DeferredTest::SetUp();
        Intern({"Water", "water_nm", "Pond", "HazeA", "HazeB", "Mask", "Frame0", "Frame1", "Frame2", "Frame3",
                "DRenderPosition", "AORT", "Haze", "DOF", "WaterDR", "WaterFR", "Overlay", "EdgeAA", "BlurObject",
                "BlurScreen", "FilmGrain", "AO", "AOBlur"});
        ReleaseEffectShaders();
        previousEffects = g_EffectsManager;
        effects = TrackedNew<TEffectsManager>();
        g_EffectsManager = effects;
        previousTextures = g_TextureManager;
        g_TextureManager = &animations;

        const char* names[] = {"HazeA", "HazeB", "Mask"};
        for (int i = 0; i < 3; ++i)
            textures.records[i].name = TName(names[i]);
        g_Cluster->AddManager(&textures, &TextureDescription());
        g_Cluster->__BuildTypeTable();
    }
    void TearDown() override
    {
        ReleaseEffectShaders();
        water.name = TName();
        if (pond)
            pond->SetRenderQueue(nullptr);
        g_TextureManager = previousTextures;
        g_EffectsManager = previousEffects;
        TrackedDelete(effects);
        DeferredTest::TearDown();
    }

    static TClassDescription& TextureDescription()
    {
        static TClassDescription description("TEffectsRenderTexture", TTexture::TypeId, sizeof(TTexture), nullptr, 0,
                                             {});
        return description;
    }
    static uint32_t TextureHandle(int index) { return TClusterHandle::Make(TTexture::TypeId, index).Value(); }

    // Before any other shader, so that none of them moves; the one named
    // missing stays out of the cluster, as in a level that lacks it.
    void AddEffectShaders(const char* missing = nullptr)
    {
        shaderArray.shaders.reserve(32);
        const auto add = [&](const char* userId, const char* label) {
            return missing && std::string(missing) == userId ? nullptr : &AddShader(userId, label);
        };
        haze = add("ShaderHaze", "Haze");
        dof = add("ShaderDOF", "DOF");
        waterDeferred = add("ShaderWaterDR", "WaterDR");
        waterForward = add("ShaderWaterFR", "WaterFR");
        overlay = add("ShaderOverlay", "Overlay");
        edge = add("ShaderEdgeAntialiasing", "EdgeAA");
        blurObject = add("ShaderMotionBlurObject", "BlurObject");
        blurScreen = add("ShaderMotionBlur", "BlurScreen");
        grain = add("ShaderFilmGrain", "FilmGrain");
        occlusion = add("Shader_ambientocclusion", "AO");
        occlusionBlur = add("Shader_ambientocclusion_blur", "AOBlur");
    }

    // Everything ready for a frame with the deferred renderer; the journal
    // empty and the captures journaled.
    void Ready(bool withWater = true, const char* missingShader = nullptr)
    {
        AddEffectShaders(missingShader);
        Prepare(false);
        if (withWater)
        {
            water.name = TName("Water");
            scene.aRenderQueue[1] = &water;
            scene.renderQueueCount = 2;
            nodes.emplace_back();
            pond = std::make_unique<TTestRenderObject>(journal, "Pond");
            nodes.back().AddObject(pond.get());
            pond->SetRenderQueue(&water);
        }
        for (int i = 0; i < 4; ++i)
            animations.animation.frames[i].name = TName((std::string("Frame") + std::to_string(i)).c_str());
        deferred.BeginFrame();
        render->pCurrentRenderer = &deferred;
        render->sceneOpen = 1;
        // As the transparent steps leave the chain: "Temp1" active, then
        // "Temp2".
        render->chainA = 4;
        render->chainB = 5;
        render->chainIndex = 4;
        render->pActiveTarget = render->aPipeline[4];
        JournalCaptures();
    }

    // The journal of one step with the captures in place.
    std::vector<std::string> Step(int step)
    {
        journal.Clear();
        effects->currentStep = step;
        effects->RenderManager();
        return Story();
    }
    // The calls of a step that draw or capture.
    std::vector<std::string> Drawn(int step)
    {
        std::vector<std::string> drawn;
        for (const std::string& call : Step(step))
            if (call.rfind("Canvas.DrawFullScreenQuad", 0) == 0 || call.rfind("Capture(", 0) == 0 ||
                call.rfind("Pond.", 0) == 0 || call.rfind("Mesh.", 0) == 0)
                drawn.push_back(call);
        return drawn;
    }

    // Variables by their identifier ('_' typed as '.').
    TVariable* EffectVariable(const char* name)
    {
        std::string typed = name;
        std::replace(typed.begin(), typed.end(), '_', '.');
        return Variable(typed.c_str());
    }
    void SetSwitch(const char* name, int value)
    {
        if (TVariable* variable = EffectVariable(name))
            variable->SetValue(TVariableValue::Int(value));
    }
    int Switch(const char* name)
    {
        TVariable* variable = EffectVariable(name);
        return variable ? variable->value.ToInt() : -1;
    }

    TEffectsManager* effects = nullptr;
    TEffectsTextureManager animations;
    TFixedClusterArray<TTexture, 3> textures{TextureDescription()};
    TRenderQueue water;
    std::deque<TNode> nodes;
    std::unique_ptr<TTestRenderObject> pond;
    TRecordingShader* haze = nullptr;
    TRecordingShader* dof = nullptr;
    TRecordingShader* waterDeferred = nullptr;
    TRecordingShader* waterForward = nullptr;
    TRecordingShader* overlay = nullptr;
    TRecordingShader* edge = nullptr;
    TRecordingShader* blurObject = nullptr;
    TRecordingShader* blurScreen = nullptr;
    TRecordingShader* grain = nullptr;
    TRecordingShader* occlusion = nullptr;
    TRecordingShader* occlusionBlur = nullptr;

private:
    TEffectsManager* previousEffects = nullptr;
    TTextureManager* previousTextures = nullptr;
};
