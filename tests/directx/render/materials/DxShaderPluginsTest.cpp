/*
 * Checks the values that shader plug-ins write into an effect when a shader begins. The fixture
 * generates an effect from the parameter table, with every component starting at 7, and puts its
 * own mesh manager and timer in the globals. The value tests set up such a source, call Begin and
 * read the effect back through Value; a 7 that is still there shows that nothing was written. The
 * first test looks only at registration and binding, and the last draws four instances and checks
 * the pixels.
 */
#include "directx/render/DxShaderFixture.h"

#include "core/math/TPerlinNoise.h"
#include "core/math/TRandom.h"
#include "core/system/TTimer.h"
#include "directx/render/device/DeviceVariables.h"
#include "directx/render/meshes/TDxMeshManager.h"
#include "directx/render/renderers/TDxRenderTarget.h"
#include "directx/render/renderers/TDxRenderTargetManager.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/render/materials/TMaterial.h"
#include "engine/render/meshes/TMesh.h"
#include "engine/render/materials/TShaderParameterPlugin.h"
#include "engine/render/meshes/TVertexFormat.h"
#include "engine/render/scene/TViewport.h"
#include "engine/renderinterfaces/TViewportManager.h"
#include "engine/system/nodes/TNode.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

// name, type and array count of every plug-in parameter the back end offers.
const struct
{
    const char* name;
    const char* type;
    // Zero marks a plain parameter and not an array. It decides the brackets in the declaration,
    // the (0) in the read and the number of starting values.
    int elements;
} Parameters[] = {
    {"TObjectMatrix", "float4x4", 0},   {"TObjectInstanceMatrix", "float4x4", 4},
    {"TObjectInstanceColor", "float4", 4}, {"TMeshVelocity", "float4", 0},
    {"TCameraMatrix", "float4x4", 0},   {"TCameraMatrix2", "float4x4", 0},
    {"TProjectionMatrix", "float4x4", 0}, {"TFinalMatrix", "float4x4", 0},
    {"TPlayerMatrix", "float4x4", 0},   {"TDeviceSize", "float4", 2},
    {"TRenderTargetSize", "float4", 2}, {"TShaderNoise", "float4", 4},
    {"TShaderRandom", "float4", 4},
};

// A shader whose effect has one parameter per plug-in, each starting at 7 in
// every component, read back from the effect after a Begin.
class DxShaderPluginsTest : public DxShaderTest
{
protected:
    void SetUp() override
    {
        DxShaderTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so this one has to
        // stop by itself before it uses what was not set up.
        if (HasFatalFailure())
            return;
        // The format must be set before the variant is made, because the variant is filed under
        // the format's key.
        const TVertexElement position{TName(), 1, 3, 0};
        TVertexFormat::Set(&format, 1, &position);
        std::string source;
        // The pixel program reads every parameter, so each is bound.
        std::string sum = "0.0";
        for (const auto& parameter : Parameters)
        {
            // One component of each parameter is enough, for example TObjectMatrix[0][0] or
            // TDeviceSize(0).x.
            sum += std::string(" + ") + parameter.name + (parameter.elements > 0 ? "(0)" : "") +
                   (std::string(parameter.type) == "float4x4" ? "[0][0]" : ".x");
            // A matrix has 16 floats and a vector 4, times the array count: TObjectInstanceMatrix
            // needs 4 * 16 = 64 starting values.
            const int components = (std::string(parameter.type) == "float4x4" ? 16 : 4) *
                                   (parameter.elements > 0 ? parameter.elements : 1);
            // For TDeviceSize this writes a float4 with [ 2 ] and eight sevens, followed by the
            // annotation block that marks it as a plug-in parameter.
            source += std::string("parameter ") + parameter.type + " " + parameter.name;
            if (parameter.elements > 0)
                source += " [ " + std::to_string(parameter.elements) + " ]";
            source += " =";
            for (int i = 0; i < components; ++i)
                source += i == 0 ? " 7" : ", 7";
            source += "\n{\n    string plugin = \"yes\"\n}\n";
        }
        source += R"(
technique defaultshader
{
    pass p0
    {
        vertex <<<
        in vec4 POSITION0;
        void main() { gl_Position = POSITION0; }
        >>>
        pixel <<<
        out vec4 COLOR0;
        void main() { COLOR0 = vec4(1.0) + vec4(SUM) * 0.0; }
        >>>
    }
}
)";
        // The sum can be put in only now that the loop has named every parameter. The program
        // multiplies it by zero, so the reads don't affect the colour.
        source.replace(source.find("SUM"), 3, sum);
        variants = {Variant(format.key, TName(), 0, Compiled(source))};
        shader = Load("plugins", variants);
        previousMeshes = g_MeshManager;
        g_MeshManager = &meshes;
        previousTimer = g_Timer;
        g_Timer = &timer;
    }
    void TearDown() override
    {
        // The fixture's mesh manager and timer are destroyed after TearDown, so the globals must
        // stop pointing at them here.
        g_Timer = previousTimer;
        g_MeshManager = previousMeshes;
        DxShaderTest::TearDown();
    }

    // Begins and ends the shader for the object.
    void Begin(TRenderObject* object = nullptr)
    {
        device->BeginScene();
        ASSERT_EQ(shader->Begin(object, &format, nullptr), 0) << LogText();
        // The effect keeps its parameter values after End, which is why Value can read them once
        // the scene is over.
        shader->End();
        device->EndScene();
    }

    // The parameter's floats as the effect holds them.
    std::vector<float> Value(const char* name, size_t count)
    {
        ID3DXEffect* effect = shader->GetEffect(0);
        std::vector<float> values(count);
        // The count is in floats and GetValue wants bytes, hence the 4. Callers pass the whole
        // array: 8 for a float4[2], 64 for a float4x4[4].
        EXPECT_EQ(effect->GetValue(effect->GetParameterByName(nullptr, name), values.data(),
                                   static_cast<UINT>(count * 4)),
                  D3D_OK)
            << name;
        return values;
    }
    // The 16 floats are taken in the order of m, so the comparisons also show that the values
    // arrive without being transposed.
    static std::vector<float> Floats(const TMatrix& matrix) { return std::vector<float>(matrix.m, matrix.m + 16); }
    static std::vector<float> Floats(const TVector& vector) { return {vector.x, vector.y, vector.z, vector.w}; }

    TVertexFormat format;
    std::vector<TDxShaderProgramData> variants;
    TDxShader* shader = nullptr;
    TDxMeshManager meshes;
    TTimer timer;

private:
    TMeshManager* previousMeshes = nullptr;
    TTimer* previousTimer = nullptr;
};

TEST_F(DxShaderPluginsTest, EveryPluginIsRegisteredUnderItsNameAndBoundByTheShader)
{
    ASSERT_NE(g_PluginRegistry, nullptr);
    const TName interfaceName("TShaderParameterPlugin");
    for (const auto& parameter : Parameters)
    {
        TPlugin* plugin = g_PluginRegistry->Find(interfaceName, TName(parameter.name));
        ASSERT_NE(plugin, nullptr) << parameter.name;
        EXPECT_EQ(plugin->GetName(), TName(parameter.name));
        // The shader manager's plug-in set holds it for the shaders it binds.
        const TDxShaderManager::TPluginEntry* entry = manager->FindPlugin(TName(parameter.name));
        ASSERT_NE(entry, nullptr) << parameter.name;
        EXPECT_EQ(static_cast<TPlugin*>(entry->plugin), plugin) << parameter.name;
    }
    // Looking up a plug-in does not show that the shader found it; the absence of both log lines
    // covers the binding done while loading.
    EXPECT_EQ(LogLines("unable to find shader parameter plugin").size(), 0u) << LogText();
    EXPECT_EQ(LogLines("undeclared shader plugin").size(), 0u) << LogText();
}

TEST_F(DxShaderPluginsTest, SizesOfTheDeviceAndOfTheColourTarget)
{
    using DeviceVariables::size;
    // The size variable is global, so its value is kept and stored back at the end.
    const TVariableValue saved = size.value;
    DeviceVariables::Store(size, TVariableValue::Float4(1280.0f, 800.0f, 0.0f, 1.0f));
    TDxRenderTarget target;
    target.width = 256;
    target.height = 128;
    TDxRenderTargetManager* targets = TDxRenderTargetManager::Instance();
    ASSERT_NE(targets, nullptr);
    // The binding is an array of MaxOutputs entries; those after the first are null.
    TRenderTarget* bound[TDxRenderTarget::MaxOutputs] = {&target};
    targets->RememberBinding(bound, nullptr);
    Begin();
    // The eight floats are the size, half the size, one over the size and half of that. For a
    // width of 1280 they are 1280, 640, 1 / 1280 = 0.00078125 and 0.000390625.
    EXPECT_EQ(Value("TDeviceSize", 8),
              (std::vector<float>{1280, 800, 640, 400, 0.00078125f, 0.00125f, 0.000390625f, 0.000625f}));
    EXPECT_EQ(Value("TRenderTargetSize", 8),
              (std::vector<float>{256, 128, 128, 64, 1.0f / 256, 1.0f / 128, 0.5f / 256, 0.5f / 128}));

    // With no colour target bound the size counts as 1 by 1, so no division by zero arises.
    // Binding nothing also drops the pointer to the local target before it goes out of scope.
    TRenderTarget* none[TDxRenderTarget::MaxOutputs] = {};
    targets->RememberBinding(none, nullptr);
    Begin();
    EXPECT_EQ(Value("TRenderTargetSize", 8), (std::vector<float>{1, 1, 0.5f, 0.5f, 1, 1, 0.5f, 0.5f}));
    DeviceVariables::Store(size, saved);
}

TEST_F(DxShaderPluginsTest, TheObjectsMatrixVelocityAndInstances)
{
    TMatrix world(1);
    world.m[12] = 3.0f;
    meshes.currentObjectMatrix = world;
    Begin();
    EXPECT_EQ(Value("TObjectMatrix", 16), Floats(world));
    // Without an object the velocity is zero with a fourth component of 1; with a mesh, below, all
    // four components come from its node.
    EXPECT_EQ(Value("TMeshVelocity", 4), (std::vector<float>{0, 0, 0, 1}));
    // Outside a batch the instance parameters keep their values.
    EXPECT_EQ(Value("TObjectInstanceColor", 16), std::vector<float>(16, 7.0f));

    TNode node;
    node.velocity = TVector(1.5f, -2.0f, 0.25f, 0.0f);
    TMesh mesh;
    mesh.pNode = &node;
    TMatrix matrices[2] = {TMatrix(1), TMatrix(2)};
    const float colours[2][4] = {{1, 0, 0, 1}, {0, 0, 1, 0.5f}};
    meshes.currentObjectMatrix = TMatrix(1);
    // Only two of the four array elements are published, so the test can tell written elements
    // from untouched ones.
    meshes.PublishInstances(2, matrices, colours);
    Begin(&mesh);
    // The arrays are locals and are withdrawn again; the effect already holds its copy of the
    // values.
    meshes.PublishInstances(0, nullptr, nullptr);
    EXPECT_EQ(Value("TObjectMatrix", 16), Floats(TMatrix(1)));
    EXPECT_EQ(Value("TMeshVelocity", 4), (std::vector<float>{1.5f, -2.0f, 0.25f, 0.0f}));
    std::vector<float> instances = Floats(matrices[0]);
    const std::vector<float> second = Floats(matrices[1]);
    instances.insert(instances.end(), second.begin(), second.end());
    // Two matrices fill 32 floats, and the other 32 must still be the starting 7. The colours
    // follow the same pattern with 8 of 16.
    instances.resize(64, 7.0f);
    EXPECT_EQ(Value("TObjectInstanceMatrix", 64), instances);
    std::vector<float> colourValues = {1, 0, 0, 1, 0, 0, 1, 0.5f};
    colourValues.resize(16, 7.0f);
    EXPECT_EQ(Value("TObjectInstanceColor", 16), colourValues);
}

TEST_F(DxShaderPluginsTest, CameraMatricesOnlyWhileAViewportIsDrawn)
{
    ASSERT_NE(g_CameraManager, nullptr);
    ASSERT_NE(g_ViewportManager, nullptr);
    TCamera* previousActive = g_CameraManager->GetActiveCamera();
    TCamera* previousMain = g_CameraManager->GetMainCamera();
    TViewport* previousViewport = g_ViewportManager->pCurrentViewport;

    TNode cameraNode, playerNode;
    // The two nodes get different marks, m[13] and m[14], so a matrix taken from the wrong camera
    // would show.
    cameraNode.worldMatrix.m[13] = 5.0f;
    playerNode.worldMatrix.m[14] = -4.0f;
    TCamera camera, player;
    camera.pNode = &cameraNode;
    player.pNode = &playerNode;
    g_CameraManager->SetActiveCamera(&camera);
    g_CameraManager->SetMainCamera(&player);

    // This case has to come first: after a Begin with a viewport the effect would hold matrices
    // and no longer the sevens.
    g_ViewportManager->pCurrentViewport = nullptr;
    Begin();
    for (const char* name : {"TCameraMatrix", "TCameraMatrix2", "TProjectionMatrix", "TFinalMatrix", "TPlayerMatrix"})
        EXPECT_EQ(Value(name, 16), std::vector<float>(16, 7.0f)) << name;

    TViewport viewport;
    g_ViewportManager->pCurrentViewport = &viewport;
    Begin();
    EXPECT_EQ(Value("TCameraMatrix", 16), Floats(camera.world));
    EXPECT_EQ(Value("TCameraMatrix2", 16), Floats(camera.world));
    EXPECT_EQ(Value("TProjectionMatrix", 16), Floats(camera.projection));
    EXPECT_EQ(Value("TFinalMatrix", 16), Floats(camera.viewProjection));
    // The player matrix comes from the main camera's node, while the other four come from the
    // active camera.
    EXPECT_EQ(Value("TPlayerMatrix", 16), Floats(playerNode.worldMatrix));
    // The test never writes camera.world itself, so the 5 can only have come from the camera's
    // node.
    EXPECT_EQ(camera.world.m[13], 5.0f);

    // The cameras and the viewport are locals, so the managers must get their previous pointers
    // back before the test returns.
    g_ViewportManager->pCurrentViewport = previousViewport;
    g_CameraManager->SetMainCamera(previousMain);
    g_CameraManager->SetActiveCamera(previousActive);
}

TEST_F(DxShaderPluginsTest, NoiseAndRandomVectorsCarryTheTimesInTheirFourthComponents)
{
    // The scale differs from 1 so that it can be recognised as the last component of both arrays.
    timer.SetScale(0.5f, TName("slow", 1));
    timer.Update();
    const float t = timer.GetGameTime();
    // Seeding comes right before Begin, since any draw in between would shift the sequence that
    // the replay below repeats.
    g_Random.Seed(1234);
    Begin();
    // Taken after Begin, this time is an upper limit for the clock value that the plug-ins read
    // during it.
    const double since = timer.GetTime();
    const std::vector<float> noise = Value("TShaderNoise", 16);
    const std::vector<float> random = Value("TShaderRandom", 16);

    // The first two vectors sample the noise at the game time, 0.1 apart; the other two run at a
    // fifth of the speed, 0.5 apart.
    const TVector expectedNoise[4] = {TPerlinNoise::Vector1D(t, 1.0f), TPerlinNoise::Vector1D(t + 0.1f, 1.0f),
                                      TPerlinNoise::Vector1D(t * 0.2f + 0.2f, 1.0f),
                                      TPerlinNoise::Vector1D(t * 0.2f + 0.7f, 1.0f)};
    TRandom replay(1234);
    for (int k = 0; k < 4; ++k)
    {
        // One vector is drawn per element and in the same order as the plug-in does, so both
        // generators stay in step.
        const TVector expectedRandom = replay.GetVector(1.0f);
        for (int c = 0; c < 3; ++c)
        {
            // Only the first three components are compared, at 4 * k + c: for k = 2 and c = 1 that
            // is float 9. The fourth is replaced by a time.
            EXPECT_EQ(noise[4 * k + c], Floats(expectedNoise[k])[c]) << k;
            EXPECT_EQ(random[4 * k + c], Floats(expectedRandom)[c]) << k;
        }
    }
    for (const std::vector<float>* vectors : {&noise, &random})
    {
        // The fourth components lie at 3, 7, 11 and 15 and hold the game time, the clock time, the
        // frame time and the time scale, the same in both arrays.
        EXPECT_EQ((*vectors)[3], t);
        EXPECT_GT((*vectors)[7], 0.0f);
        // The limit is narrowed to float like the stored value; comparing with the double could
        // fail through rounding alone.
        EXPECT_LE((*vectors)[7], static_cast<float>(since));
        EXPECT_EQ((*vectors)[11], timer.GetFrameTime());
        EXPECT_EQ((*vectors)[15], 0.5f);
    }
}

// Instancing through the plug-ins: every instance is drawn at its own matrix
// in its own colour, and the object matrix is the identity meanwhile.
TEST_F(DxShaderPluginsTest, InstancesAreDrawnAtTheirOwnMatricesInTheirOwnColours)
{
    // Four copies of a small square around the origin; z carries the copy's
    // instance index.
    std::vector<float> positions;
    std::vector<uint16_t> indices;
    for (int copy = 0; copy < 4; ++copy)
    {
        const float k = static_cast<float>(copy);
        positions.insert(positions.end(), {-0.2f, 0.2f, k, 0.2f, 0.2f, k, -0.2f, -0.2f, k, 0.2f, -0.2f, k});
        // Two triangles per square, moved on by four vertices per copy: copy 2 uses 8, 9, 10 and
        // 9, 11, 10.
        for (int index : {0, 1, 2, 1, 3, 2})
            indices.push_back(static_cast<uint16_t>(4 * copy + index));
    }
    // The vertex program adds 0.5 to z before cutting it to an integer, so a slightly low 2 still
    // picks element 2. Position and colour both come from that element of the two plug-in arrays.
    std::vector<TDxShaderProgramData> placed = {Variant(format.key, TName(), 0, Compiled(R"(
parameter float4x4 TObjectInstanceMatrix[4]
{
    string plugin = "yes"
}
parameter float4 TObjectInstanceColor[4]
{
    string plugin = "yes"
}
technique defaultshader
{
    pass p0
    {
        state ZEnable = 0
        vertex <<<
        in vec4 POSITION0;
        out vec4 tint;
        void main()
        {
            int i = int(POSITION0.z + 0.5);
            gl_Position = TObjectInstanceMatrix(i) * vec4(POSITION0.xy, 0.5, 1.0);
            tint = TObjectInstanceColor(i);
        }
        >>>
        pixel <<<
        in vec4 tint;
        out vec4 COLOR0;
        void main() { COLOR0 = tint; }
        >>>
    }
}
)"))};
    TDxShader* instanced = Load("instanced", placed);
    TMaterial material;
    material.pShader = instanced;
    // The one surface covers all four copies: 16 vertices and 8 triangles, which are the 24
    // indices given to SetGeometry.
    const TMeshSurface surface = {0, 0, 16, 0, 8, &material};
    auto* data = static_cast<TDxMeshData*>(meshes.CreateMeshData(TName("squares", 1)));
    meshes.SetDevice(device, filter.get());
    data->SetVertexFormat(&format);
    data->SetGeometry(16, 24, &surface, 1);
    std::memcpy(data->LockVertices(), positions.data(), positions.size() * 4);
    data->UnlockVertices();
    std::memcpy(data->LockIndices(), indices.data(), indices.size() * 2);
    data->UnlockIndices();
    TMeshDataInstancing* record = data->CreateInstancing(4, nullptr);
    meshes.PrepareInstanceBuffers();

    // One instance per quarter centre, each its own colour.
    const float centres[4][2] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}};
    const float colours[4][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
    TMatrix world(1);
    // A shift of 9 would move every square out of view if it reached the drawing. Reading 0 there
    // after the flush shows that the matrix was replaced.
    world.m[13] = 9.0f;
    meshes.currentObjectMatrix = world;
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    for (int i = 0; i < 4; ++i)
    {
        TMatrix at(1);
        // The shift lies in m[12] and m[13]. A square reaching 0.2 each way around -0.5 covers
        // -0.7 to -0.3, well inside its quarter.
        at.m[12] = centres[i][0];
        at.m[13] = centres[i][1];
        ASSERT_EQ(record->AddInstance(&at, instanced, colours[i]), 0);
    }
    // Direct3D 9 draws only between BeginScene and EndScene, so the batch is flushed before the
    // scene ends. The flush also leaves no instances published.
    meshes.FlushInstancing();
    device->EndScene();
    EXPECT_EQ(meshes.currentObjectMatrix.m[13], 0.0f);
    EXPECT_EQ(meshes.instanceCount, 0);

    int width = 0, height = 0;
    const std::vector<uint32_t> pixels = TDxQuadPainter::ReadBack(device, width, height);
    const auto pixel = [&](int x, int y) { return pixels[y * width + x]; };
    // Clip space has y upwards and the picture has it downwards, so the centre (-0.5, 0.5) is the
    // pixel at a quarter of the width and height. The values read back carry no alpha.
    EXPECT_EQ(pixel(Width / 4, Height / 4), 0xFF0000u);
    EXPECT_EQ(pixel(3 * Width / 4, Height / 4), 0x00FF00u);
    EXPECT_EQ(pixel(Width / 4, 3 * Height / 4), 0x0000FFu);
    EXPECT_EQ(pixel(3 * Width / 4, 3 * Height / 4), 0xFFFFFFu);
    // Between the squares nothing is drawn.
    EXPECT_EQ(pixel(Width / 2, Height / 2), 0u);
    // The device goes with the fixture; the buffers go first.
    data->Release();
}

} // namespace
