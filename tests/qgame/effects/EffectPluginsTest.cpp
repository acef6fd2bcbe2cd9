/*
 * Checks the plug-ins that copy effect values into shader parameters. A test sets the source, a
 * global or the effects' current settings, has Write find a plug-in by name and run it on a
 * recording parameter, and then compares the setter, the count and the floats it kept. The haze
 * plug-in is also run with a shader, where it requests and binds textures as well. Since the tests
 * write to the globals, the start values are checked in a separate process.
 */
#include "EffectsRenderFixture.h"

#include "core/system/TPlugin.h"
#include "core/system/TPluginRegistry.h"
#include "engine/render/materials/TShaderParameter.h"
#include "engine/render/materials/TShaderParameterPlugin.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/system/resources/TResource.h"
#include "qgame/effects/EffectsParameters.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace {

// Keeps what a plug-in wrote, whichever setter it used.
class TEffectParameter : public TShaderParameter
{
public:
    void SetMatrixArray(int newCount, const TMatrix* matrices) override
    {
        // Copies on past the first matrix, 16 floats for each one, which relies on TMatrix being
        // nothing but 16 packed floats.
        Keep("SetMatrixArray", newCount, matrices[0].m, 16);
    }
    void SetMatrix(const TMatrix* matrix) override { Keep("SetMatrix", 1, matrix->m, 16); }
    void SetVectorArray(int newCount, const float* vectors) override { Keep("SetVectorArray", newCount, vectors, 4); }
    void SetVector(const float* vector) override { Keep("SetVector", 1, vector, 4); }

    // Stays empty as long as no setter has been called, which is how a test sees that a plug-in
    // wrote nothing.
    std::string setter;
    int count = 0;
    std::vector<float> values;

private:
    // Takes a copy, so the values outlast the plug-in's own data. Each call replaces the one
    // before; two matrices, for example, leave a count of 2 and 32 values.
    void Keep(const char* name, int newCount, const float* data, int per)
    {
        setter = name;
        count = newCount;
        values.assign(data, data + per * newCount);
    }
};

class EffectPluginsTest : public EffectsRenderTest
{
protected:
    void SetUp() override
    {
        EffectsRenderTest::SetUp();
        previousRegistry = g_PluginRegistry;
        // Must be in place before the first Write, which looks its plug-ins up here.
        g_PluginRegistry = TrackedNew<TPluginRegistry>();
    }
    void TearDown() override
    {
        TrackedDelete(g_PluginRegistry);
        g_PluginRegistry = previousRegistry;
        EffectsRenderTest::TearDown();
    }
    // Runs one plug-in and returns what it wrote. Only the shader and the parameter are passed and
    // the other arguments are null, so a plug-in tested here has to manage without them. An
    // unknown name is reported and gives an empty record, not a crash. EXPECT is used because
    // ASSERT cannot stand in a function that returns a value.
    TEffectParameter Write(const char* plugin, TShader* shader = nullptr)
    {
        TEffectParameter parameter;
        TPlugin* found = g_PluginRegistry->Find(TName("TShaderParameterPlugin"), TName(plugin, 1));
        EXPECT_NE(found, nullptr) << plugin;
        if (found)
            static_cast<TShaderParameterPlugin*>(found)->SetParameter(nullptr, shader, &parameter, nullptr, nullptr);
        return parameter;
    }

private:
    TPluginRegistry* previousRegistry = nullptr;
};

TEST_F(EffectPluginsTest, EachPluginCopiesItsValueWithItsSetter)
{
    g_WaterAnimation = TVector(0.5f, 0.0f, 0.0f, 0.0f);
    TEffectParameter water = Write("TTextureAnimationParam");
    EXPECT_EQ(water.setter, "SetVectorArray");
    EXPECT_EQ(water.values, (std::vector<float>{0.5f, 0.0f, 0.0f, 0.0f}));

    // Each vector begins with its own index, so the last one's 3 is found at 3 * 4 = 12 and shows
    // that all four arrived in order.
    for (int i = 0; i < 4; ++i)
        effects->transition.current.ambientOcclusion[i] = TVector(i, 1.0f, 2.0f, 3.0f);
    TEffectParameter occlusion = Write("TAOParameters");
    EXPECT_EQ(occlusion.setter, "SetVectorArray");
    ASSERT_EQ(occlusion.count, 4);
    EXPECT_EQ(occlusion.values[12], 3.0f);

    g_FinalMatrixPrevious = TMatrix(2.0f);
    TEffectParameter previous = Write("TFinalMatrixPrev");
    EXPECT_EQ(previous.setter, "SetMatrix");
    EXPECT_EQ(previous.values[0], 2.0f);
    EXPECT_EQ(previous.values[15], 2.0f);

    g_MotionBlurParameters.rotation = TMatrix(1.0f);
    g_MotionBlurParameters.vectors = TMatrix(0.0f);
    // Row 1 of the second matrix comes after 16 + 4 floats, so it is looked for at 20 to 23. The
    // rotation has to come first, as the 1 at index 0 shows.
    g_MotionBlurParameters.vectors.SetRow(1, TVector(4.0f, 5.0f, 6.0f, 1.0f));
    TEffectParameter motion = Write("TMotionBlurObjectParam");
    EXPECT_EQ(motion.setter, "SetMatrixArray");
    ASSERT_EQ(motion.count, 2);
    EXPECT_EQ(motion.values[0], 1.0f);
    EXPECT_EQ(std::vector<float>(motion.values.begin() + 20, motion.values.begin() + 24),
              (std::vector<float>{4.0f, 5.0f, 6.0f, 1.0f}));
}

// The screen blur's one matrix: the drawing camera's world matrix, then last
// frame's final matrix; like the camera's own matrices, nothing while no
// viewport is drawn.
TEST_F(EffectPluginsTest, TheMotionReprojectionIsTheCamerasWorldThenLastFramesFinalMatrix)
{
    TCameraManager cameras;
    TCamera camera;
    TCameraManager* previousCameras = g_CameraManager;
    g_CameraManager = &cameras;
    cameras.SetActiveCamera(&camera);
    camera.world = TMatrix(1.0f);
    camera.world.m[12] = 3.0f;
    g_FinalMatrixPrevious = TMatrix(1.0f);
    g_FinalMatrixPrevious.m[0] = 2.0f;

    // No viewport is current yet, so no setter may be called even though a camera is active.
    EXPECT_EQ(Write("TMotionReprojection").setter, "");

    viewports->pCurrentViewport = &AddViewport("Main", 0);
    const TEffectParameter written = Write("TMotionReprojection");
    // The camera and its manager are local, so the globals let go of them before the results are
    // checked.
    viewports->pCurrentViewport = nullptr;
    cameras.SetActiveCamera(nullptr);
    g_CameraManager = previousCameras;

    // A view-space point moves 3 across into the world, and last frame's
    // matrix doubles its x: (x + 3) * 2.
    EXPECT_EQ(written.setter, "SetMatrix");
    std::vector<float> expected(16, 0.0f);
    expected[0] = 2.0f;
    expected[5] = expected[10] = expected[15] = 1.0f;
    // The move of 3 is doubled because the world matrix comes first. Multiplied the other way
    // round, this element would stay 3.
    expected[12] = 6.0f;
    EXPECT_EQ(written.values, expected);
}

// A shader drawn before the first update sees the values the program starts
// with: checked in a process of its own, where no test has written them.
TEST_F(EffectPluginsTest, BeforeAnyUpdateEachPluginGivesItsStartValue)
{
    // The number of plug-ins that write other values than their start.
    const auto wrongStarts = [this] {
        // Ones at 0, 5, 10 and 15, the diagonal. Last frame's final matrix starts as this, while
        // the other values start at zero.
        std::vector<float> identity(16, 0.0f);
        for (int i = 0; i < 4; ++i)
            identity[i * 5] = 1.0f;
        const struct
        {
            const char* plugin;
            std::vector<float> values;
        } starts[] = {
            {"TTextureAnimationParam", std::vector<float>(4, 0.0f)},
            {"THazeParameters", std::vector<float>(16, 0.0f)},
            {"TAOParameters", std::vector<float>(16, 0.0f)},
            {"TFinalMatrixPrev", identity},
            {"TMotionBlurObjectParam", std::vector<float>(32, 0.0f)},
        };
        // Becomes the exit code of the child process, so 0 means that all five matched. The
        // vectors are compared with their lengths, so a plug-in that wrote nothing counts as wrong
        // too.
        int wrong = 0;
        for (const auto& start : starts)
            if (Write(start.plugin).values != start.values)
            {
                std::fprintf(stderr, "%s starts with other values\n", start.plugin);
                ++wrong;
            }
        return wrong;
    };
    // The test binary's death tests start the binary again (threadsafe), so
    // the child's values are the program's start values. It leaves straight
    // out, without the fixture's tear-down.
    EXPECT_EXIT(_exit(wrongStarts()), ::testing::ExitedWithCode(0), "");
}

TEST_F(EffectPluginsTest, HazeWithoutAShaderOnlySetsTheVectors)
{
    TEffectSettings& current = effects->transition.current;
    for (int i = 0; i < 4; ++i)
        current.haze[i] = TVector(10.0f * i, 1.0f, 2.0f, 3.0f);
    current.hazeTexture[0] = TextureHandle(0);
    TEffectParameter vectors = Write("THazeParameters");
    EXPECT_EQ(vectors.setter, "SetVectorArray");
    ASSERT_EQ(vectors.count, 4);
    EXPECT_EQ(vectors.values[12], 30.0f);
    // A texture is set, but without a shader to bind it to the plug-in must not request it.
    EXPECT_EQ(textures.records[0].state, TResource::StateUnloaded);
}

TEST_F(EffectPluginsTest, HazeWithAShaderRequestsBothTexturesOfATransitionAndBindsTheCurrentOne)
{
    AddEffectShaders();
    effects->transition.current.hazeTexture[0] = TextureHandle(0);
    effects->transition.start.hazeTexture[0] = TextureHandle(1);
    // While a transition runs, the texture it started from is requested along with the current
    // one, though only the current one is bound.
    effects->transition.active = 1;
    Write("THazeParameters", haze);
    EXPECT_NE(textures.records[0].state, TResource::StateUnloaded);
    EXPECT_NE(textures.records[1].state, TResource::StateUnloaded);
    EXPECT_EQ(TDeferredCanvas::Describe(haze), "Haze[7=HazeA]");

    // Without a current texture slot 7 is cleared.
    effects->transition.current.hazeTexture[0] = 0;
    // The transition is still active and its start texture still set, but that one must not take
    // the empty place. The slot has to be cleared, not left with the texture from the call before.
    Write("THazeParameters", haze);
    EXPECT_EQ(TDeferredCanvas::Describe(haze), "Haze[]");
    effects->transition.active = 0;
}

} // namespace
