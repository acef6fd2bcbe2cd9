/*
 * Feeds the environment manager arrays through the cluster interface and reads them back, either
 * with FindEnvironment or through the reflection plug-in, as one or two textures and a blend.
 * Entry 0 plays the global fallback; later entries are local, with bounds, a reach and usually a
 * node. The manager reads the caller's array in place, so a test keeps its array alive while it is
 * set and detaches it with a null array afterwards.
 */
#include "engine/render/scene/TEnvironmentManager.h"

#include "RecordingBackEnd.h"
#include "SceneFixture.h"
#include "core/cluster/TClassDescription.h"
#include "core/system/TPluginRegistry.h"
#include "engine/render/scene/TRenderObject.h"
#include "engine/render/materials/TShaderParameter.h"
#include "engine/render/materials/TShaderParameterPlugin.h"
#include "engine/system/nodes/TNode.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

// A render object that draws nothing; only its node matters.
class TTestObject : public TRenderObject
{
public:
    TTestObject() : TRenderObject(TName("TTestObject")) {}
    void Render(TShader*) override {}
    void RenderInstanced() override {}
    const TBox* GetBoundingBox() override { return nullptr; }
};

class TEnvironmentManagerTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        manager = TrackedNew<TEnvironmentManager>();
    }
    void TearDown() override
    {
        // The manager goes before the scene fixture is torn down, in reverse order of SetUp.
        TrackedDelete(manager);
        SceneTest::TearDown();
    }

    // A local environment of the given radius and reach at a node at x.
    TEnvironment Local(float x, float radius, float reach, TTexture* texture)
    {
        // A deque keeps the addresses of its existing elements when it grows at the end, so the
        // pNode of earlier environments stays valid as more are added.
        nodes.emplace_back();
        nodes.back().SetLocalTransform(Translation(x, 0.0f, 0.0f), TName());
        TEnvironment environment;
        environment.pNode = &nodes.back();
        // The two points lie on the x axis, so half the box's diagonal, which is what GetRadius
        // yields, is the radius asked for. With radius 2 the box runs from -2 to 2 in x and is
        // flat in y and z.
        environment.bounds.AddPoint(TVector(-radius, 0.0f, 0.0f));
        environment.bounds.AddPoint(TVector(radius, 0.0f, 0.0f));
        environment.bounds.Update();
        environment.reach = reach;
        environment.pTexture = texture;
        return environment;
    }

    TEnvironmentManager* manager = nullptr;
    std::deque<TNode> nodes;
    TRecordingTexture global{"Global"};
    TRecordingTexture first{"First"};
    TRecordingTexture second{"Second"};
};

TEST_F(TEnvironmentManagerTest, TheConstructorProvidesADefaultGlobalEnvironment)
{
    ASSERT_EQ(manager->GetEnvironmentCount(), 1);
    const TEnvironment& fallback = *manager->GetEnvironment(0);
    EXPECT_EQ(fallback.pNode, nullptr);
    EXPECT_TRUE(fallback.bounds.IsEmpty());
    EXPECT_EQ(fallback.reach, 1.0f);
    EXPECT_EQ(fallback.pTexture, nullptr);
    EXPECT_EQ(fallback.typeName, TName("TEnvironment"));
    // The constructor also registers the manager for the type; the cast makes both sides base
    // class pointers.
    EXPECT_EQ(g_Cluster->GetType(TEnvironment::TypeId).manager, static_cast<TClusterManager*>(manager));

    void* base = nullptr;
    int32_t count = 0;
    TClassDescription* description = nullptr;
    // A return of 0 means the type is served and the outputs are filled. Type 44 is not one of the
    // manager's and gives 1 from both GetArray and SetArray.
    EXPECT_EQ(manager->GetArray(TEnvironment::TypeId, &base, &count, &description), 0);
    EXPECT_EQ(base, manager->GetEnvironment(0));
    EXPECT_EQ(count, 1);
    EXPECT_STREQ(description->GetName(), "TEnvironment");
    EXPECT_EQ(description->GetFieldCount(), 2);
    EXPECT_EQ(manager->GetArray(44, &base, &count, &description), 1);
    EXPECT_EQ(manager->SetArray(44, nullptr, 0), 1);
}

TEST_F(TEnvironmentManagerTest, CopyingMarksTheBoundsValidAndRecomputesThem)
{
    TEnvironment source;
    // The corners are written directly, with neither AddPoint nor Update, so the derived members
    // do not follow from them yet. The copy has to compute them: size.x is 1 - (-1) = 2, and the
    // radius, half the diagonal, is sqrt(1 + 4 + 4) = 3.
    source.bounds.minimum = TVector(-1.0f, -2.0f, -2.0f, 0.0f);
    source.bounds.maximum = TVector(1.0f, 2.0f, 2.0f, 0.0f);
    source.reach = 3.0f;
    const TEnvironment copy(source);
    EXPECT_FALSE(copy.bounds.IsEmpty());
    EXPECT_EQ(copy.bounds.size.x, 2.0f);
    EXPECT_EQ(copy.GetRadius(), 3.0f);
    EXPECT_EQ(copy.reach, 3.0f);
}

// A query point and the outputs expected for it. Textures are compared by address, and a null
// second means there is nothing to blend with.
struct TFindCase
{
    const char* what;
    TVector point;
    TTexture* texture;
    TTexture* second;
    float blend;
};

TEST_F(TEnvironmentManagerTest, FindEnvironmentPicksTheNearestLocalInReach)
{
    // Radius 2 around x = 0 and x = 10 with reach 4; the second one's sphere
    // overlaps the first's reach.
    std::vector<TEnvironment> array;
    array.push_back(TEnvironment());
    array[0].pTexture = &global;
    array.push_back(Local(0.0f, 2.0f, 4.0f, &first));
    array.push_back(Local(10.0f, 2.0f, 4.0f, &second));
    manager->SetArray(TEnvironment::TypeId, array.data(), static_cast<int32_t>(array.size()));

    // Outside a sphere the blend is (distance - radius) / reach. At x = 4 the first gives (4 - 2)
    // / 4 = 0.5. At x = 5 both centres are 5 away and give 0.75, so the order decides. At x = 6.5
    // the first's limit of 2 + 4 = 6 is passed and the second gives (3.5 - 2) / 4 = 0.375.
    const TFindCase cases[] = {
        {"inside a local sphere", {1.0f, 0.0f, 0.0f}, &first, nullptr, 1.0f},
        {"half-way through the reach", {4.0f, 0.0f, 0.0f}, &first, &global, 0.5f},
        {"equal distances pick the later entry", {5.0f, 0.0f, 0.0f}, &second, &global, 0.75f},
        {"the nearer one wins", {6.5f, 0.0f, 0.0f}, &second, &global, 0.375f},
        {"out of every reach", {30.0f, 0.0f, 0.0f}, &global, nullptr, 1.0f},
    };
    for (const TFindCase& c : cases)
    {
        // The outputs start with values no case expects, so one that is left unwritten fails its
        // check.
        TTexture* texture = reinterpret_cast<TTexture*>(1);
        TTexture* other = reinterpret_cast<TTexture*>(1);
        float blend = -1.0f;
        manager->FindEnvironment(c.point, &texture, &other, &blend);
        EXPECT_EQ(texture, c.texture) << c.what;
        EXPECT_EQ(other, c.second) << c.what;
        EXPECT_FLOAT_EQ(blend, c.blend) << c.what;
    }

    // Without a global texture no candidate means blend 0.
    array[0].pTexture = nullptr;
    // The global texture was removed in the caller's array after SetArray and the change still
    // counts, because the manager works on that memory.
    TTexture* texture = &first;
    TTexture* other = &first;
    float blend = -1.0f;
    manager->FindEnvironment(TVector(30.0f, 0.0f, 0.0f), &texture, &other, &blend);
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(blend, 0.0f);

    // After an unload the array is empty: no texture and blend 0.
    manager->SetArray(TEnvironment::TypeId, nullptr, 0);
    EXPECT_EQ(manager->GetEnvironmentCount(), 0);
    texture = &first;
    blend = -1.0f;
    manager->FindEnvironment(TVector(1.0f, 0.0f, 0.0f), &texture, &other, &blend);
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(blend, 0.0f);
}

TEST_F(TEnvironmentManagerTest, ALocalEnvironmentWithoutANodeMeasuresFromTheOrigin)
{
    std::vector<TEnvironment> array(2);
    array[0].pTexture = &global;
    array[1] = Local(0.0f, 1.0f, 2.0f, &first);
    array[1].pNode = nullptr;
    manager->SetArray(TEnvironment::TypeId, array.data(), 2);
    TTexture* texture = nullptr;
    TTexture* other = nullptr;
    float blend = 0.0f;
    // Measured from the origin the point is 2 away, and (2 - 1) / 2 gives 0.5.
    manager->FindEnvironment(TVector(2.0f, 0.0f, 0.0f), &texture, &other, &blend);
    EXPECT_EQ(texture, &first);
    EXPECT_EQ(other, &global);
    EXPECT_FLOAT_EQ(blend, 0.5f);
    manager->SetArray(TEnvironment::TypeId, nullptr, 0);
}

} // namespace

namespace {

// Keeps the four floats of the one vector the plug-in writes.
class TVectorRecorder : public TShaderParameter
{
public:
    void SetVector(const float* vector) override { values.assign(vector, vector + 4); }
    std::vector<float> values;
};

TEST_F(TEnvironmentManagerTest, TheReflectionPluginBindsTheFoundTexturesAndTheBlend)
{
    // The plug-in is looked up in a fresh registry and works with the global manager, so both
    // globals are swapped for the test and put back at its end.
    TPluginRegistry* previousRegistry = g_PluginRegistry;
    g_PluginRegistry = TrackedNew<TPluginRegistry>();
    TEnvironmentManager* previousManager = g_EnvironmentManager;
    g_EnvironmentManager = manager;
    auto* plugin = static_cast<TShaderParameterPlugin*>(
        g_PluginRegistry->Find(TName("TShaderParameterPlugin"), TName("TReflection")));
    ASSERT_NE(plugin, nullptr);

    std::vector<TEnvironment> array(2);
    array[0].pTexture = &global;
    array[1] = Local(0.0f, 2.0f, 4.0f, &first);
    manager->SetArray(TEnvironment::TypeId, array.data(), 2);
    for (TRecordingTexture* texture : {&global, &first, &second})
        texture->state = TResource::StateLoaded;
    TRecordingShader shader(journal, "Shader");
    TTestObject object;

    struct TCase
    {
        const char* what;
        TNode* node;
        float x;
        TTexture* slot4;
        TTexture* slot5;
        float blend;
    };
    nodes.emplace_back();
    TNode& place = nodes.back();
    const TCase cases[] = {
        {"inside", &place, 1.0f, &first, &second, 1.0f},
        {"half-way", &place, 4.0f, &first, &global, 0.5f},
        {"no object measures from the origin", nullptr, 0.0f, &first, &second, 1.0f},
        {"out of reach", &place, 50.0f, &global, &second, 1.0f},
    };
    for (const TCase& c : cases)
    {
        // Both slots start with second, which belongs to no environment here. Where a case finds a
        // single texture, slot 5 is expected to keep it, which shows that the plug-in leaves that
        // slot untouched.
        shader.SetTexture(4, &second);
        shader.SetTexture(5, &second);
        place.SetLocalTransform(Translation(c.x, 0.0f, 0.0f), TName());
        object.pNode = c.node;
        TVectorRecorder parameter;
        plugin->SetParameter(c.node ? &object : nullptr, &shader, &parameter, nullptr, nullptr);
        EXPECT_EQ(shader.aTexture[4], c.slot4) << c.what;
        EXPECT_EQ(shader.aTexture[5], c.slot5) << c.what;
        // The blend fills x, y and z, while w stays 1.
        EXPECT_EQ(parameter.values, (std::vector<float>{c.blend, c.blend, c.blend, 1.0f})) << c.what;
    }

    manager->SetArray(TEnvironment::TypeId, nullptr, 0);
    g_EnvironmentManager = previousManager;
    TrackedDelete(g_PluginRegistry);
    g_PluginRegistry = previousRegistry;
}

} // namespace
