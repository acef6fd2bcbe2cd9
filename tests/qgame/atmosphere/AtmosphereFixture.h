#pragma once
// The atmosphere tests' fixture: over the frame fixture, a fresh atmosphere
// manager installed as the program's, a recording dynamic mesh for the sprite
// batch, and one dynamic sky built in memory: a dome, a sun, a light node
// with a directional light, colour keys, a vertex pool whose template 0 is a
// six-vertex sprite and template 1 a three-vertex one (stars), and shaders
// for the dome, the sun and the sky elements. Attach hands the records to the
// manager as a cluster load would.
#include "FrameFixture.h"
#include "engine/render/meshes/TDynamicMeshData.h"
#include "engine/render/meshes/TDynamicMeshManager.h"
#include "engine/render/scene/TLight.h"
#include "qgame/atmosphere/AtmosphereParameters.h"
#include "qgame/atmosphere/TAtmosphereManager.h"

#include <deque>
#include <vector>

// Keeps every locked buffer and journals each draw with its vertex count and
// shader.
class TSkyRecordingMesh : public TDynamicMeshData
{
public:
    explicit TSkyRecordingMesh(TRenderJournal& journal) : journal(journal) { state = StateLoaded; }

    int IsCreated() override { return 1; }
    void SetFormat(int vertexCapacity, int indexCapacity, const TVertexFormat* newFormat, TShader* shader) override
    {
        journal.Add("SkyMesh", "SetFormat", vertexCapacity, indexCapacity, newFormat->count);
        capacity = vertexCapacity;
        format = *newFormat;
        pShader = shader;
    }
    void* LockVertices(int count) override
    {
        ++locks;
        locked.assign(static_cast<size_t>(count), TSkyVertex{});
        return locked.data();
    }
    void Unlock() override {}
    void Reset() override { journal.Add("SkyMesh", "Reset"); }
    void Draw(int vertexCount, int indexCount, int reset) override
    {
        journal.Add("SkyMesh", "Draw", vertexCount, indexCount, reset, pShader ? pShader->name.asChar() : "null");
        drawn.insert(drawn.end(), locked.begin(), locked.begin() + vertexCount);
    }

    TRenderJournal& journal;
    int capacity = 0;
    int locks = 0;
    TVertexFormat format;
    std::vector<TSkyVertex> locked;
    std::vector<TSkyVertex> drawn;
};

class TSkyMeshManager : public TDynamicMeshManager
{
public:
    explicit TSkyMeshManager(TRenderJournal& journal) : mesh(journal) {}
    TDynamicMeshData* CreateMeshData(const TDynamicMeshDescription*) override { return &mesh; }
    TSkyRecordingMesh mesh;
};

class AtmosphereTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Intern({"TAtmosphere", "TLight", "Atmosphere", "__Pos", "__Normal", "__TexCoord"});
        previousMeshes = g_DynamicMeshManager;
        g_DynamicMeshManager = &meshes;
        previousManager = g_AtmosphereManager;
        manager = TrackedNew<TAtmosphereManager>();
        g_AtmosphereManager = manager;
        g_AtmosphereParameters = TAtmosphereParameters::Start();
        BuildSky();
    }
    void TearDown() override
    {
        pool.__ResetRuntime();
        g_AtmosphereParameters = TAtmosphereParameters::Start();
        g_AtmosphereManager = previousManager;
        TrackedDelete(manager);
        g_DynamicMeshManager = previousMeshes;
        FrameTest::TearDown();
    }

    // One dynamic sky, drawn and lit; its sun uses template 0.
    void BuildSky()
    {
        domeShader.name = TName("Dome");
        sunShader.name = TName("Sun");
        elementsShader.name = TName("Elements");
        light.kind = TLight::KindDirectional;
        lightNode.AddObject(&light);
        sky.mode = TAtmosphere::ModeDynamic;
        sky.pNode = &skyNode;
        sky.pMeshData = &dome;
        sky.pShader = &domeShader;
        sky.pSkySunShader = &sunShader;
        sky.pSkyElementsShader = &elementsShader;
        sky.pLight = &lightNode;
        sky.pSun = &sun;
        AddTemplate(6); // template 0: a six-vertex sprite
        AddTemplate(3); // template 1: a star
    }

    // count vertices at x = 1 .. count with direction (0, 0, 1), and the
    // template that names them.
    void AddTemplate(int count)
    {
        const int first = static_cast<int>(vertices.size());
        for (int i = 0; i < count; ++i)
        {
            TSkyVertex vertex{};
            vertex.position[0] = static_cast<float>(i + 1);
            vertex.direction[2] = 0x3C00; // 1.0 as a half float
            vertex.texCoord[0] = static_cast<uint32_t>(first + i);
            vertices.push_back(vertex);
        }
        templateTable.push_back(TSkyElementTemplate{first, count});
        pool.pVertices = vertices.data();
        pool.pTemplates = templateTable.data();
        pool.templateCount = static_cast<int32_t>(templateTable.size());
        pool.vertexCount = static_cast<int32_t>(vertices.size());
    }

    // Hands the sky, the changes and the pool to the manager and loads.
    void Attach()
    {
        manager->SetArray(TAtmosphere::TypeId, &sky, 1);
        manager->SetArray(TAtmosphereChange::TypeId, changes.empty() ? nullptr : changes.data(),
                          static_cast<int32_t>(changes.size()));
        pool.state = TResource::StateLoaded;
        manager->SetArray(TAtmosphereVertexPool::TypeId, &pool, 1);
        manager->OnClusterLoad();
        journal.Clear();
    }

    // Three colour keys: 1, 2 and 3 in every component of table 1, 10, 20
    // and 30 in table 2, 100, 200 and 300 in table 3.
    void SetThreeKeys()
    {
        sky.colorKeyCount = 3;
        for (int i = 0; i < 3; ++i)
        {
            const float v = static_cast<float>(i + 1);
            sky.aColorKey1[i] = TVector(v, v, v, 0.0f);
            sky.aColorKey2[i] = TVector(10 * v, 10 * v, 10 * v, 0.0f);
            sky.aColorKey3[i] = TVector(100 * v, 100 * v, 100 * v, 0.0f);
        }
    }

    // One update at a time of day.
    void UpdateAt(float t, float dt = 0.0f)
    {
        manager->timeOfDay = t;
        manager->UpdateManager(dt);
    }

    // The sky mesh's draws with a shader's name.
    int DrawsWith(const char* shaderName) const
    {
        int found = 0;
        for (const std::string& call : journal.Matching("SkyMesh.Draw("))
            if (call.find(std::string(",") + shaderName + ")") != std::string::npos)
                ++found;
        return found;
    }

    TSkyMeshManager meshes{journal};
    TAtmosphereManager* manager = nullptr;
    TRecordingShader domeShader{journal, "Dome"};
    TRecordingShader sunShader{journal, "Sun"};
    TRecordingShader elementsShader{journal, "Elements"};
    TRecordingMeshData dome{journal, "Dome"};
    TNode skyNode;
    TNode lightNode;
    TLight light;
    TSkyElement sun;
    TAtmosphere sky;
    std::deque<TSkyElement> extra;
    std::vector<TAtmosphereChange> changes;
    std::vector<TSkyVertex> vertices;
    std::vector<TSkyElementTemplate> templateTable;
    TAtmosphereVertexPool pool;

private:
    TDynamicMeshManager* previousMeshes = nullptr;
    TAtmosphereManager* previousManager = nullptr;
};
