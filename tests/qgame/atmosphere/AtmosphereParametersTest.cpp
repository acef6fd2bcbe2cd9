#include "qgame/atmosphere/AtmosphereParameters.h"

#include "AtmosphereFixture.h"
#include "core/system/TPluginRegistry.h"
#include "engine/render/materials/TShaderParameter.h"
#include "engine/render/materials/TShaderParameterPlugin.h"

#include <cmath>
#include <vector>

namespace {

// Keeps the vectors written to it.
class TSkyRecordingParameter : public TShaderParameter
{
public:
    void SetVector(const float* vector) override { written.assign(vector, vector + 4); }
    void SetVectorArray(int count, const float* vectors) override { written.assign(vectors, vectors + 4 * count); }
    std::vector<float> written;
};

class AtmosphereParametersTest : public AtmosphereTest
{
protected:
    void SetUp() override
    {
        AtmosphereTest::SetUp();
        previousRegistry = g_PluginRegistry;
        g_PluginRegistry = TrackedNew<TPluginRegistry>();
    }
    void TearDown() override
    {
        TrackedDelete(g_PluginRegistry);
        g_PluginRegistry = previousRegistry;
        AtmosphereTest::TearDown();
    }

    std::vector<float> Value(const char* plugin)
    {
        TPlugin* found = g_PluginRegistry->Find(TName("TShaderParameterPlugin"), TName(plugin));
        EXPECT_NE(found, nullptr) << plugin;
        TSkyRecordingParameter parameter;
        if (found)
            static_cast<TShaderParameterPlugin*>(found)->SetParameter(nullptr, nullptr, &parameter, nullptr, nullptr);
        return parameter.written;
    }

    TPluginRegistry* previousRegistry = nullptr;
};

using Floats = std::vector<float>;

TEST_F(AtmosphereParametersTest, BeforeAnyUpdateThePluginsGiveTheirStartValues)
{
    EXPECT_EQ(Value("TAtmosphereColor"), (Floats{1, 1, 1, 1}));
    EXPECT_EQ(Value("TLightDirection"), (Floats{1, 1, 1, 1}));
    EXPECT_EQ(Value("TLightColor"), (Floats{1, 1, 1, 1}));
    EXPECT_EQ(Value("TAtmosphereSunAndTime"), (Floats{0.5f, 0.5f, 0.5f, 0}));
    EXPECT_EQ(Value("TAtmosphereParam"), (Floats{0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
}

TEST_F(AtmosphereParametersTest, AfterAnUpdateThePluginsGiveTheSkysValues)
{
    SetThreeKeys();
    sun.placement.SetRow(1, TVector(0.0f, 0.5f, 0.25f, 0.0f));
    Attach();
    manager->cloudDensity = 0.55f;
    UpdateAt(1.0f);
    EXPECT_EQ(Value("TLightDirection"), (Floats{0.0f, 0.5f, 0.25f, 1.0f}));
    EXPECT_EQ(Value("TLightColor"), (Floats{3, 3, 3, 1}));
    const Floats color = Value("TAtmosphereColor");
    ASSERT_EQ(color.size(), 4u);
    EXPECT_FLOAT_EQ(color[0], 0.6f * 3.0f);
    EXPECT_FLOAT_EQ(color[3], 0.5f);
    const Floats sunAndTime = Value("TAtmosphereSunAndTime");
    ASSERT_EQ(sunAndTime.size(), 4u);
    // Midnight: the sun below, behind the viewer.
    EXPECT_NEAR(sunAndTime[0], 0.0f, 1e-3f);
    EXPECT_NEAR(sunAndTime[1], -200.0f * std::sin(45.0f * 0.017453292f), 1e-2f);
    EXPECT_FLOAT_EQ(sunAndTime[3], 1.0f);
    const Floats params = Value("TAtmosphereParam");
    ASSERT_EQ(params.size(), 20u);
    EXPECT_EQ(Floats(params.begin(), params.begin() + 4), (Floats{0, 0, 0, 1}));
    EXPECT_FLOAT_EQ(params[8], 3.0f);
    EXPECT_FLOAT_EQ(params[12], 300.0f);
    EXPECT_NEAR(params[16], 16.5f, 1e-3f);
}

} // namespace
