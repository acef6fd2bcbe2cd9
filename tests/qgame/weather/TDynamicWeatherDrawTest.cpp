// The weather's render step on recording meshes: the drop mesh, the layers
// drawn with their opacities, the frame's shader vectors, the pipeline step
// and the cases that draw nothing.
#include "WeatherFixture.h"

#include "engine/render/scene/TLight.h"
#include "engine/render/materials/TShaderParameter.h"
#include "qgame/atmosphere/TAtmosphereManager.h"

#include <cmath>
#include <set>
#include <tuple>

namespace {

// The test's own detail variable, which the manager is pointed at.
TVariable s_WeatherTestDetail("weathertest_detaillevel", "", TVariable::FlagNeverSaved, TVariableValue::Int(0));

// Adds what the draw tests share: a frame made of one update and one render, and readers of the
// calls kept by the first mesh record. Those calls add up over the frames until a test clears
// them, so later frames are read by index or from the back.
class DynamicWeatherDrawTest : public WeatherTest
{
protected:
    // One update of dt, then one frame.
    void Frame(float dt = 0.1f)
    {
        // The order matters: the render step draws what the update worked out, such as the layer
        // count, and draws nothing before an update with time passing.
        weather->UpdateManager(dt);
        weather->RenderManager();
    }
    // Reads one opacity per recorded draw, in drawing order, from the x of its opacity vector.
    std::vector<float> Opacities() const
    {
        std::vector<float> found;
        // Before the first drawn frame there is no mesh record and Draws() would throw, so the
        // loop then runs over the empty list. Both arms are lvalues of the same type, so the
        // recorded draws aren't copied.
        for (const TWeatherDraw& draw : meshManager.meshes.empty() ? none : Draws())
            found.push_back(draw.constants[TDynamicWeatherManager::LayerOpacity].x);
        return found;
    }
    // Throws std::out_of_range while no mesh record exists; a test that may draw nothing has to go
    // through Opacities().
    const std::vector<TWeatherDraw>& Draws() const { return meshManager.meshes.at(0)->draws; }

    std::vector<TWeatherDraw> none;
};

// Compares the four components separately within 1e-4, so that a failure shows which of them
// differ; the text names the vector in the message.
void ExpectVector(const TVector& found, const TVector& expected, const char* what)
{
    EXPECT_NEAR(found.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(found.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(found.z, expected.z, 1e-4f) << what;
    EXPECT_NEAR(found.w, expected.w, 1e-4f) << what;
}

TEST_F(DynamicWeatherDrawTest, TheIntensityGivesTheLayersAndTheLastOnesOpacity)
{
    // Factors of the full opacity, one per expected layer. Intensity 2.5 gives two full layers and
    // one at the remaining half; 25 stops at twenty full layers, with no fraction left over.
    const struct
    {
        float intensity;
        std::vector<float> opacities;
    } cases[] = {
        {2.5f, {1.0f, 1.0f, 0.5f}},
        {0.0f, {}},
        {25.0f, std::vector<float>(20, 1.0f)},
    };
    for (const auto& c : cases)
    {
        // Drops the draws of the case before but keeps the record, which the manager goes on
        // using. In the first round there is no record yet and the loop does nothing.
        for (auto& mesh : meshManager.meshes)
            mesh->draws.clear();
        Rain(c.intensity);
        Frame();
        // A full layer has opacity 0.3 here, so intensity 2.5 expects 0.3, 0.3 and 0.15.
        std::vector<float> expected;
        for (float factor : c.opacities)
            expected.push_back(0.3f * factor);
        const std::vector<float> found = Opacities();
        // Has to end the test on a mismatch, because the loop below indexes both lists by the size
        // of one.
        ASSERT_EQ(found.size(), expected.size()) << c.intensity;
        for (size_t i = 0; i < found.size(); ++i)
            EXPECT_FLOAT_EQ(found[i], expected[i]) << c.intensity << " layer " << i;
    }
}

TEST_F(DynamicWeatherDrawTest, EachLayerDrawsTheWholeMeshWithTheTextureInTheShadersFirstSlot)
{
    // A whole intensity has no fraction, so 2.0 gives exactly two draws and no third, fainter one.
    Rain(2.0f);
    Frame();
    ASSERT_EQ(Draws().size(), 2u);
    for (const TWeatherDraw& draw : Draws())
    {
        EXPECT_EQ(draw.shader, rain);
        EXPECT_EQ(draw.texture, &textures.records[0]);
        // The detail level's default, 3, while the variable is missing.
        EXPECT_EQ(draw.vertexCount, 4 * 7500);
        EXPECT_EQ(draw.indexCount, 6 * 7500);
    }
    // The buffers stay for the next layer and frame.
    EXPECT_EQ(journal.Matching("Mesh.Draw"), (std::vector<std::string>{"Mesh.Draw(0,0,0)", "Mesh.Draw(0,0,0)"}));
    // One format call for two draws shows that the geometry is built once and shared by the
    // layers.
    EXPECT_EQ(journal.Matching("Mesh.SetFormat").size(), 1u);
}

TEST_F(DynamicWeatherDrawTest, TheDropsShareOnePositionPerQuadInsideTheSecondBox)
{
    // Level 0 is the smallest mesh, 2000 quads, which makes the 8000 vertices and 12000 indices of
    // the format call below.
    UseDetailLevel(&s_WeatherTestDetail);
    s_WeatherTestDetail.SetInt(0);
    Rain(1.0f);
    Frame();
    const TWeatherRecordingMesh& mesh = Mesh();
    EXPECT_EQ(journal.Matching("Mesh.SetFormat"), (std::vector<std::string>{"Mesh.SetFormat(8000,12000,16)"}));
    EXPECT_EQ(mesh.format.count, 2);
    EXPECT_EQ(mesh.format.aElement[0].name, TName("__Pos"));
    EXPECT_EQ(mesh.format.aElement[1].name, TName("__TexCoord"));
    EXPECT_EQ(mesh.primitiveKind, TDynamicMeshData::TriangleList);
    const int16_t corners[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    // Two triangles that share the edge from corner 0 to corner 2. The indices of quad k start at
    // 4k, so quad 1 has 4, 5, 6, 6, 7, 4.
    const uint16_t order[6] = {0, 1, 2, 2, 3, 0};
    // Equal positions fall together in the set, so its size counts the different ones; the check
    // at the end lets at most nine of the 2000 be lost that way.
    std::set<std::tuple<float, float, float>> positions;
    for (int k = 0; k < 2000; ++k)
    {
        const TWeatherDropVertex& first = mesh.vertices[4 * k];
        for (float coordinate : {first.x, first.y, first.z})
        {
            // The box is 60 units wide, so the second one spans 60 up to but not including 120 on
            // the three axes.
            ASSERT_GE(coordinate, 60.0f) << k;
            ASSERT_LT(coordinate, 120.0f) << k;
        }
        positions.insert({first.x, first.y, first.z});
        for (int corner = 0; corner < 4; ++corner)
        {
            // The four corners lie on one point and differ only in u and v, so the quad has no
            // area in the mesh itself.
            const TWeatherDropVertex& vertex = mesh.vertices[4 * k + corner];
            ASSERT_EQ(vertex.x, first.x);
            ASSERT_EQ(vertex.y, first.y);
            ASSERT_EQ(vertex.z, first.z);
            ASSERT_EQ(vertex.u, corners[corner][0]);
            ASSERT_EQ(vertex.v, corners[corner][1]);
        }
        for (int i = 0; i < 6; ++i)
            ASSERT_EQ(mesh.indices[6 * k + i], 4 * k + order[i]) << k;
    }
    // The drops are spread, not stacked.
    EXPECT_GT(positions.size(), 1990u);
}

TEST_F(DynamicWeatherDrawTest, TheDetailLevelSetsTheDropCountTheNearestEntryOutsideTheTable)
{
    // The table has entries for levels 0 to 5: -1 takes the first one's 2000 quads and 9 the last
    // one's 10000.
    const struct
    {
        int level;
        int quads;
    } cases[] = {{-1, 2000}, {0, 2000}, {1, 3500}, {2, 5000}, {3, 7500}, {4, 8500}, {5, 10000}, {9, 10000}};
    UseDetailLevel(&s_WeatherTestDetail);
    Rain(1.0f);
    for (const auto& c : cases)
    {
        s_WeatherTestDetail.SetInt(c.level);
        // An unload gives the buffers back: the next frame builds again.
        weather->OnClusterUnload();
        Frame();
        EXPECT_EQ(Mesh().vertices.size(), static_cast<size_t>(4 * c.quads)) << c.level;
        EXPECT_EQ(Mesh().indices.size(), static_cast<size_t>(6 * c.quads)) << c.level;
    }
    // Without a variable the count returns to the default 7500, not to the 10000 of the last level
    // set above.
    UseDetailLevel(nullptr);
    weather->OnClusterUnload();
    Frame();
    EXPECT_EQ(Mesh().vertices.size(), 4u * 7500u);
    // One record all along.
    EXPECT_EQ(meshManager.meshes.size(), 1u);
}

TEST_F(DynamicWeatherDrawTest, TheFrameVectorsDescribeTheCameraTheLayerAndTheLight)
{
    // The three coordinates differ, so a swapped axis would show in the position vectors.
    PlaceCamera(TVector(1.0f, 2.0f, 3.0f));
    Rain(1.0f);
    // Without wind a layer moves along y alone, which keeps the expected motion below to the fall.
    weather->block.current.wind = 0.0f;
    Frame(0.1f);
    ASSERT_EQ(Draws().size(), 1u);
    const auto& v = Draws()[0].constants;
    for (int row = 0; row < 4; ++row)
    {
        ExpectVector(v[row], camera.viewProjection.GetRow(row), "view-projection");
        // The first frame has no earlier one: its own matrix.
        ExpectVector(v[4 + row], camera.viewProjection.GetRow(row), "previous view-projection");
        ExpectVector(v[8 + row], weather->occlusion.GetRow(row), "occlusion");
    }
    // Row 3 of the occlusion matrix: with no roofed area set, it holds the far offset.
    EXPECT_EQ(v[11].x, -10000.0f);
    const TDynamicWeatherManager::TLayer& layer = weather->layers[0];
    const float fall = 1.5f * layer.fallFactor;
    // Camera, base offset and drift are added and wrapped into the 60 unit box. With camera x at
    // 1, an offset of 59.5 and no drift, 60.5 becomes 0.5. The terms are not negative here, so
    // fmod gives no negative result.
    const TVector position(std::fmod(1.0f + layer.baseOffset.x + layer.drift.x, 60.0f),
                           std::fmod(2.0f + layer.baseOffset.y + layer.drift.y, 60.0f),
                           std::fmod(3.0f + 30.0f + layer.baseOffset.z + layer.drift.z, 60.0f), 0.0f);
    ExpectVector(v[12], position, "layer position");
    // The way fallen in this frame: 0.15 units in 0.1 seconds for a layer whose fall factor is 1.
    ExpectVector(v[13], TVector(0.0f, fall * 0.1f, 0.0f, 0.0f), "layer motion");
    ExpectVector(v[14], TVector(0.3f, 0.3f, 0.3f, 0.3f), "layer opacity");
    ExpectVector(v[15], TVector(1.0f, 2.0f, 3.0f, 1.0f), "camera position");
    // The y is the streak length over the way fallen in the frame without the layer's own factor:
    // 0.04 / (1.5 x 0.1), about 0.267.
    ExpectVector(v[16], TVector(camera.projection.m[5] * 0.56232184f * 0.04f, 0.04f / 1.5f / 0.1f, 0.0f, 0.0f),
                 "drop shape");
    ExpectVector(v[17], TVector(1.0f, 1.0f, 1.0f, 1.0f), "light without a sky");
    ExpectVector(v[18], TVector(0.0f, 0.0f, 18.0f, 0.0f), "camera axis");
    ExpectVector(v[19], TVector(0.0f, 0.0f, 0.0f, 0.0f), "unused");

    // The next frame's previous matrix is this one's.
    const TMatrix first = camera.viewProjection;
    PlaceCamera(TVector(1.0f, 2.0f, 4.0f));
    Frame(0.1f);
    // The first frame's draw is still in the list, so the second frame's is at index 1.
    ASSERT_EQ(Draws().size(), 2u);
    ExpectVector(Draws()[1].constants[4], first.GetRow(0), "previous row 0");
    ExpectVector(Draws()[1].constants[7], first.GetRow(3), "previous row 3");
    ExpectVector(Draws()[1].constants[0], camera.viewProjection.GetRow(0), "current row 0");
}

TEST_F(DynamicWeatherDrawTest, TheSkyLightColoursTheDrops)
{
    TAtmosphereManager* atmosphere = TrackedNew<TAtmosphereManager>();
    TAtmosphereManager* previous = g_AtmosphereManager;
    // The render step finds the sky through this global, so the test's manager takes its place for
    // one frame.
    g_AtmosphereManager = atmosphere;
    TNode lightNode;
    TLight light;
    lightNode.AddObject(&light);
    light.colors[0] = TVector(0.25f, 0.5f, 0.75f, 1.0f);
    TAtmosphere sky;
    sky.pLight = &lightNode;
    atmosphere->SetArray(TAtmosphere::TypeId, &sky, 1);
    Rain(1.0f);
    Frame();
    // Put back before the assertion below, which leaves the test on failure and would keep the
    // global on a deleted manager.
    g_AtmosphereManager = previous;
    // The sky is a local of this test, so the manager is told to let go of it before being
    // deleted.
    atmosphere->SetArray(TAtmosphere::TypeId, nullptr, 0);
    TrackedDelete(atmosphere);
    ASSERT_EQ(Draws().size(), 1u);
    ExpectVector(Draws()[0].constants[TDynamicWeatherManager::LightColor], TVector(0.25f, 0.5f, 0.75f, 1.0f),
                 "sky light");
}

TEST_F(DynamicWeatherDrawTest, AFastCameraFadesTheDropsDownToFourFifths)
{
    // Distances are what the camera moves in one frame of 0.1 seconds. Seven lies halfway between
    // 3 and 11 and gets the fade halfway between 1 and 0.8.
    const struct
    {
        float distance;
        float fade;
    } cases[] = {{11.0f, 0.8f}, {20.0f, 0.8f}, {3.0f, 1.0f}, {0.0f, 1.0f}, {7.0f, 0.9f}};
    Rain(1.0f);
    float x = 0.0f;
    // Gives the first case an earlier camera position to be measured from.
    Frame(0.1f);
    for (const auto& c : cases)
    {
        // The positions add up, so the distance counts from the last frame and not from the
        // origin: the third case stands at 34 and still expects no fade.
        x += c.distance;
        PlaceCamera(TVector(x, 0.0f, 0.0f));
        Frame(0.1f);
        EXPECT_FLOAT_EQ(weather->fade, c.fade) << c.distance;
        // The newest draw is the last one; a fade of 0.8 brings the opacity from 0.3 to 0.24.
        EXPECT_FLOAT_EQ(Draws().back().constants[TDynamicWeatherManager::LayerOpacity].x, 0.3f * c.fade)
            << c.distance;
    }
}

TEST_F(DynamicWeatherDrawTest, StillDropsHaveNoStreak)
{
    Rain(1.0f);
    weather->block.current.fallSpeed = 0.0f;
    Frame();
    ASSERT_EQ(Draws().size(), 1u);
    const TVector& shape = Draws()[0].constants[TDynamicWeatherManager::DropShape];
    // The streak is otherwise divided by the fall speed, so a speed of zero needs its own result,
    // 0, instead of an infinity.
    EXPECT_EQ(shape.y, 0.0f);
    EXPECT_TRUE(std::isfinite(shape.x));
}

TEST_F(DynamicWeatherDrawTest, TheFrameIsRecordedAsTheDynamicWeatherStep)
{
    // Must be on before the frame is rendered, or there would be no record to look at.
    render->captureOn = 1;
    Rain(1.0f);
    Frame();
    ASSERT_EQ(render->GetCaptureCount(), 1);
    const uint32_t* record = render->GetCaptureRecord(0);
    // The record is an array of 32-bit words in which names stand as their values.
    EXPECT_EQ(record[TRenderManager::CapturePass], TName("DynamicWeather").Value());
    EXPECT_EQ(record[TRenderManager::CaptureShader], rain->name.Value());
}

TEST_F(DynamicWeatherDrawTest, NothingIsDrawnSwitchedOffWithoutTextureDisabledOrBeforeTime)
{
    render->captureOn = 1;
    // Drawing before any update with time passing.
    Rain(3.0f);
    // Three layers are asked for, but an update of zero time works out none, so the render step
    // has nothing to draw.
    weather->UpdateManager(0.0f);
    weather->RenderManager();
    EXPECT_TRUE(journal.Matching("DynamicMesh.").empty());
    EXPECT_EQ(render->GetCaptureCount(), 0);
    for (const char* why : {"switched off", "no texture", "disabled"})
    {
        Rain(3.0f);
        // Made a string so that the comparisons below look at the text and not at pointers.
        const std::string reason = why;
        if (reason == "switched off")
            TDynamicWeatherManager::GetEnableVariable().SetInt(0);
        else if (reason == "no texture")
            weather->block.current.textureName = 0;
        else
            weather->enabled = 0;
        Frame();
        // Both switches go back on at once, so that the next round is stopped by its own reason
        // alone.
        TDynamicWeatherManager::GetEnableVariable().SetInt(1);
        weather->enabled = 1;
        EXPECT_TRUE(journal.Matching("Mesh.").empty()) << why;
        EXPECT_TRUE(journal.Matching("DynamicMesh.").empty()) << why;
        EXPECT_EQ(render->GetCaptureCount(), 0) << why;
    }
}

TEST_F(DynamicWeatherDrawTest, AMeshThatCouldNotBeFilledIsNotDrawnAndIsBuiltAgain)
{
    Rain(2.0f);
    weather->UpdateManager(0.1f);
    // The mesh record is made at the first draw; refuse its locks then.
    meshManager.weather = weather;
    weather->RenderManager();
    ASSERT_EQ(meshManager.meshes.size(), 1u);
    // The record exists only after the first render, so the draws can be cleared and the locks
    // refused from here on. The unload then makes the next render fill the buffers again.
    Mesh().draws.clear();
    weather->OnClusterUnload();
    Mesh().refuseLocks = true;
    weather->RenderManager();
    EXPECT_TRUE(Mesh().draws.empty());
    Mesh().refuseLocks = false;
    // No new update is needed: the layer count of the one above still holds, and the render step
    // tries the build again by itself.
    weather->RenderManager();
    EXPECT_EQ(Mesh().draws.size(), 2u);
    EXPECT_EQ(Mesh().writtenVertices, 4 * 7500);
}

TEST_F(DynamicWeatherDrawTest, EveryUnloadGivesTheBuffersBackAndTheOneRecordIsSetUpAgain)
{
    Rain(1.0f);
    for (int load = 0; load < 40; ++load)
    {
        Frame();
        weather->OnClusterUnload();
    }
    // Forty rounds of frame and unload: the buffers are given back and set up forty times, but the
    // record behind them is created once.
    EXPECT_EQ(journal.Matching("DynamicMesh.CreateMeshData").size(), 1u);
    EXPECT_EQ(journal.Matching("DynamicMesh.DeleteMeshData").size(), 40u);
    EXPECT_EQ(journal.Matching("Mesh.SetFormat").size(), 40u);
    EXPECT_EQ(Draws().size(), 40u);
}

// Keeps the vectors a plug-in hands over.
class TWeatherRecordingParameter : public TShaderParameter
{
public:
    void SetVectorArray(int count, const float* vectors) override
    {
        // The count is in vectors of four floats, so twenty give 80 values. They are copied to be
        // read after the call has returned.
        values.assign(vectors, vectors + 4 * count);
    }
    std::vector<float> values;
};

TEST_F(DynamicWeatherDrawTest, ThePluginHandsTheShaderTheTwentyVectors)
{
    PlaceCamera(TVector(5.0f, 6.0f, 7.0f));
    Rain(1.0f);
    Frame();
    TShaderParameterPlugin* plugin = FindWeatherPlugin();
    ASSERT_NE(plugin, nullptr);
    TWeatherRecordingParameter parameter;
    // The plug-in gets just the shader and the parameter here; the values come from the frame
    // rendered before.
    plugin->SetParameter(nullptr, rain, &parameter, nullptr, nullptr);
    ASSERT_EQ(parameter.values.size(), 80u);
    // Vector 15, the camera position, starts at float 60, so its z is at 62; vector 14 is the
    // layer opacity.
    EXPECT_EQ(parameter.values[4 * 15], 5.0f);
    EXPECT_EQ(parameter.values[4 * 15 + 2], 7.0f);
    EXPECT_EQ(parameter.values[4 * 14], 0.3f);
}

} // namespace
