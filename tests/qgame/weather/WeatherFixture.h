/*
 * Captures what the weather manager writes and draws, so that a test can read it back afterwards.
 * The mesh manager hands out recording meshes that share the fixture's journal; a lock reserves
 * room in plain vectors, and a draw stores the counts written so far, the shader, its first
 * texture and a copy of the weather constants. SetUp replaces the global mesh and weather managers
 * and switches the weather on; a test then sets the rain and the camera, runs its frames and looks
 * at Mesh(). TearDown puts the globals back.
 */
#pragma once
// The weather tests' fixture: the frame fixture (its render manager records
// the pipeline steps, shaders resolve by user id) with a dynamic mesh
// manager whose meshes keep the bytes written into them and record every
// draw together with the weather constants of that moment, the active
// camera on a node at the origin looking down +z, the drop texture
// "Texture_drops", the shader "Shader_dynamicweather", and a weather manager
// of the test's own installed as the program's.
#include "FixedClusterArray.h"
#include "core/system/TPluginRegistry.h"
#include "engine/render/FrameFixture.h"
#include "engine/render/meshes/TDynamicMeshData.h"
#include "engine/render/meshes/TDynamicMeshManager.h"
#include "engine/render/materials/TShaderParameterPlugin.h"
#include "engine/render/materials/TTexture.h"
#include "engine/system/variables/TDeferredVariable.h"
#include "engine/system/nodes/TNode.h"
#include "engine/system/variables/TVariable.h"
#include "qgame/weather/TDynamicWeatherManager.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

struct TWeatherDraw
{
    // Both counts are what the locks had handed out by the time of the draw, not the arguments
    // given to Draw; those go to the journal.
    int vertexCount;
    int indexCount;
    TShader* shader;
    TTexture* texture;
    std::array<TVector, TDynamicWeatherManager::ConstantCount> constants;
};

class TWeatherRecordingMesh : public TDynamicMeshData
{
public:
    explicit TWeatherRecordingMesh(TRenderJournal& journal) : journal(journal) {}

    int IsCreated() override { return created ? 1 : 0; }
    void SetFormat(int vertexCapacity, int indexCapacity, const TVertexFormat* vertexFormat, TShader* shader) override
    {
        journal.Add("Mesh", "SetFormat", vertexCapacity, indexCapacity, vertexFormat ? vertexFormat->stride : 0);
        format = *vertexFormat;
        // A new format starts over: both buffers are refilled to the new capacities and the
        // written counts return to 0, so earlier contents are lost.
        vertices.assign(static_cast<size_t>(vertexCapacity), TWeatherDropVertex{});
        indices.assign(static_cast<size_t>(indexCapacity), 0);
        pShader = shader;
        writtenVertices = writtenIndices = 0;
        created = true;
    }
    // Only the flag falls. Locks are refused from here until the next SetFormat, but the old bytes
    // and the recorded draws stay readable.
    void ReleaseBuffers() override { created = false; }
    void* LockIndices(int count) override
    {
        // Locks append. With room for 6 indices and 4 written, a lock of 3 would reach 7 and
        // returns null, leaving the count at 4; a lock of 2 still fits.
        if (refuseLocks || !created || writtenIndices + count > static_cast<int>(indices.size()))
            return nullptr;
        void* room = &indices[static_cast<size_t>(writtenIndices)];
        writtenIndices += count;
        return room;
    }
    void* LockVertices(int count) override
    {
        if (refuseLocks || !created || writtenVertices + count > static_cast<int>(vertices.size()))
            return nullptr;
        // The address stays good until the next SetFormat, the only place in this class that
        // resizes the vector.
        void* room = &vertices[static_cast<size_t>(writtenVertices)];
        writtenVertices += count;
        return room;
    }
    void Unlock() override {}
    // Only the counts are rewound; the bytes stay until later locks hand the same room out again.
    void Reset() override { writtenVertices = writtenIndices = 0; }
    void Draw(int vertexCount, int indexCount, int reset) override
    {
        // The reset argument is only journalled; the written counts go on until Reset or SetFormat
        // is called.
        journal.Add("Mesh", "Draw", vertexCount, indexCount, reset);
        TWeatherDraw draw{writtenVertices, writtenIndices, pShader, pShader ? pShader->aTexture[0] : nullptr, {}};
        if (weather)
            memcpy(draw.constants.data(), weather->Constants(), sizeof(draw.constants));
        draws.push_back(draw);
    }

    TRenderJournal& journal;
    const TDynamicWeatherManager* weather = nullptr;
    TVertexFormat format;
    std::vector<TWeatherDropVertex> vertices;
    std::vector<uint16_t> indices;
    int writtenVertices = 0;
    int writtenIndices = 0;
    bool created = false;
    // Set by a test to make both locks return null although there is room.
    bool refuseLocks = false;
    std::vector<TWeatherDraw> draws;
};

class TWeatherRecordingMeshManager : public TDynamicMeshManager
{
public:
    explicit TWeatherRecordingMeshManager(TRenderJournal& journal) : journal(journal) {}

    TDynamicMeshData* CreateMeshData(const TDynamicMeshDescription*) override
    {
        journal.Add("DynamicMesh", "CreateMeshData");
        // Each mesh is held by its own pointer, so addresses already handed out survive the
        // vector's growth.
        meshes.push_back(std::make_unique<TWeatherRecordingMesh>(journal));
        // A mesh takes the weather pointer once, at its creation; setting the manager's pointer
        // later doesn't reach meshes that already exist.
        meshes.back()->weather = weather;
        return meshes.back().get();
    }
    void DeleteMeshData(TDynamicMeshData* data) override
    {
        journal.Add("DynamicMesh", "DeleteMeshData");
        // The mesh itself is kept, so a test can still read its draws after the weather manager
        // has given it up.
        data->ReleaseBuffers();
    }

    TRenderJournal& journal;
    const TDynamicWeatherManager* weather = nullptr;
    std::vector<std::unique_ptr<TWeatherRecordingMesh>> meshes;
};

class WeatherTest : public FrameTest
{
protected:
    // The class description and the user id's handle must both carry this id, as together they
    // lead from the name to the texture record.
    static constexpr uint16_t TextureType = 902;

    void SetUp() override
    {
        FrameTest::SetUp();
        Intern({"Texture_drops", "Shader_dynamicweather", "DynamicWeather"});
        previousMeshes = g_DynamicMeshManager;
        g_DynamicMeshManager = &meshManager;
        g_Cluster->AddManager(&textures, &TextureDescription());
        textures.records[0].name = TName("Texture_drops");
        // Index 0 of the handle is the record named on the line before, the only one in the array.
        g_Cluster->AddUserId(TName("Texture_drops"), TClusterHandle::Make(TextureType, 0));
        rain = &AddShader("Shader_dynamicweather", "rain");

        cameraNode.name = TName("camera");
        ActivateCamera(camera, cameraNode);
        PlaceCamera(TVector(0.0f, 0.0f, 0.0f));

        previousWeather = g_DynamicWeatherManager;
        weather = TrackedNew<TDynamicWeatherManager>();
        g_DynamicWeatherManager = weather;
        g_Cluster->__BuildTypeTable();
        // Has to come before the first frame that creates a mesh, or that mesh records its draws
        // without constants.
        meshManager.weather = weather;
        TDynamicWeatherManager::GetEnableVariable().SetInt(1);
        UseDetailLevel(nullptr);
    }
    void TearDown() override
    {
        // The detail and enable variables are reached through static functions and outlast the
        // fixture; resetting them keeps one test's choice, or a pointer to its local variable, out
        // of the next.
        UseDetailLevel(nullptr);
        TDynamicWeatherManager::GetEnableVariable().SetInt(1);
        g_DynamicWeatherManager = previousWeather;
        TrackedDelete(weather);
        g_DynamicMeshManager = previousMeshes;
        FrameTest::TearDown();
    }

    // The camera's node at the point with the identity rotation, the
    // camera's matrices refreshed.
    void PlaceCamera(const TVector& at)
    {
        TMatrix world(1.0f);
        // Row 3 holds the translation; the identity's other rows leave the camera looking down +z.
        world.SetRow(3, TVector(at.x, at.y, at.z, 1.0f));
        cameraNode.worldMatrix = world;
        camera.UpdateMatrices();
    }

    // Rain with the drop texture at the intensity, the other words their
    // defaults.
    void Rain(float intensity)
    {
        TWeatherSettings settings = TWeatherSettings::Defaults();
        settings.intensity = intensity;
        settings.textureName = TName("Texture_drops").Value();
        weather->SetCurrentSettings(settings);
    }

    // The detail variable the drop count follows; null: the variable is
    // missing.
    static void UseDetailLevel(TVariable* variable)
    {
        TDeferredVariable& level = TDynamicWeatherManager::GetDetailLevelVariable();
        level.variable = variable;
        // The state is set along with the pointer, so that null counts as looked up and missing.
        level.state = variable ? TDeferredVariable::StateFound : TDeferredVariable::StateMissing;
    }

    static TClassDescription& TextureDescription()
    {
        // A function-local static, because the textures member already needs the description while
        // the fixture is being constructed, before SetUp runs.
        static TClassDescription description("TWeatherTestTexture", TextureType, sizeof(TTexture), nullptr, 0, {});
        return description;
    }

    // The shader-parameter plug-in "TShaderWeatherSettings" from a registry
    // of the program's plug-ins.
    static TShaderParameterPlugin* FindWeatherPlugin()
    {
        TPluginRegistry* previous = g_PluginRegistry;
        g_PluginRegistry = TrackedNew<TPluginRegistry>();
        TPlugin* found = g_PluginRegistry->Find(TName("TShaderParameterPlugin"), TName("TShaderWeatherSettings"));
        TrackedDelete(g_PluginRegistry);
        g_PluginRegistry = previous;
        return dynamic_cast<TShaderParameterPlugin*>(found);
    }

    // The first mesh created; at() throws when the weather manager has not asked for one yet.
    TWeatherRecordingMesh& Mesh() { return *meshManager.meshes.at(0); }

    TWeatherRecordingMeshManager meshManager{journal};
    TFixedClusterArray<TTexture, 1> textures{TextureDescription()};
    TRecordingShader* rain = nullptr;
    TNode cameraNode;
    TCamera camera;
    TDynamicWeatherManager* weather = nullptr;

private:
    TDynamicMeshManager* previousMeshes = nullptr;
    TDynamicWeatherManager* previousWeather = nullptr;
};
