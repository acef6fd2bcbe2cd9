/*
 * Checks that a shader parameter plugin can be found in the registry by interface and class name,
 * and that calling it through the interface writes its value into a parameter. A recording
 * parameter keeps the four floats so the test can read them back.
 */
#include "engine/render/materials/TShaderParameterPlugin.h"

#include "RecordingBackEnd.h"
#include "RenderFixture.h"
#include "core/system/TPluginRegistry.h"
#include "engine/render/materials/TShaderParameter.h"

namespace {

// A parameter that keeps the vector written to it.
class TRecordingParameter : public TShaderParameter
{
public:
    // Reads four floats, so the caller has to pass at least that many.
    void SetVector(const float* vector) override
    {
        for (int i = 0; i < 4; ++i)
            written[i] = vector[i];
    }
    float written[4] = {};
};

// Writes (1 with a material else 0, 0.5, 0.25, 1).
class TTestTint : public TShaderParameterPlugin
{
public:
    void SetParameter(TRenderObject* object, TShader* shader, TShaderParameter* parameter, TMaterial* material,
                      void* context) override
    {
        (void)object, (void)shader, (void)context;
        const float tint[4] = {material ? 1.0f : 0.0f, 0.5f, 0.25f, 1.0f};
        parameter->SetVector(tint);
    }
};

// Registers the class at namespace scope, outside any registry object, so the registry created
// inside the test can still find it.
QUELLARY_PLUGIN(TTestTint, TShaderParameterPlugin);

using TShaderParameterPluginTest = RenderTest;

TEST_F(TShaderParameterPluginTest, APluginIsFoundUnderItsInterfaceAndWritesItsValue)
{
    TPluginRegistry* previous = g_PluginRegistry;
    g_PluginRegistry = TrackedNew<TPluginRegistry>();

    TPlugin* found = g_PluginRegistry->Find(TName("TShaderParameterPlugin"), TName("TTestTint"));
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->GetName().asChar(), "TTestTint");
    EXPECT_STREQ(found->GetData()->GetInterfaceName().asChar(), "TShaderParameterPlugin");

    TRecordingParameter parameter;
    TMaterial material;
    // The plugin ignores object, shader and context, so null will do for them; a non-null material
    // turns the first component from 0 to 1.
    static_cast<TShaderParameterPlugin*>(found)->SetParameter(nullptr, nullptr, &parameter, &material, nullptr);
    EXPECT_FLOAT_EQ(parameter.written[0], 1.0f);
    EXPECT_FLOAT_EQ(parameter.written[2], 0.25f);

    TrackedDelete(g_PluginRegistry);
    // Puts the earlier registry back so that later tests do not use the deleted one.
    g_PluginRegistry = previous;
}

} // namespace
