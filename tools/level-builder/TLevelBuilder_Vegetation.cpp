// The level's ground vegetation: the description its "vegetation"
// statement names, built by the content library once every other mesh of
// the level is made (making meshes moves the mesh arrays the vegetation's
// records point into).
#include "tools/level-builder/TLevelBuilder.h"

#include "engine/render/meshes/TMeshData.h"
#include "engine/render/meshes/TMeshManager.h"
#include "engine/render/scene/TRenderScene.h"
#include "engine/render/scene/TRenderSceneManager.h"
#include "tools/content/VegetationContent.h"

#include <filesystem>

bool TLevelBuilder::_Vegetation(const TLevelStatement& statement, TContentError& error)
{
    if (!_Name(statement, "vegetation", error))
        return false;
    vegetationFile = (std::filesystem::path(statement.file).parent_path() / statement.Text("file", "")).string();
    return true;
}

bool TLevelBuilder::_MakeVegetation(TContentError& error)
{
    if (vegetationFile.empty())
        return true;
    const auto format = formats.find("mesh");
    if (format == formats.end())
        return FailContent(error, "vertex-formats.txt", 0, "the engine's content has no 'mesh' vertex format");
    TVegetationPlace place;
    place.addNode = [this](const std::string& name) -> TNode* {
        const float origin[3] = {0.0f, 0.0f, 0.0f};
        const int node = _AddNode(name, origin, 0.0f, false);
        if (node < 0)
            return nullptr;
        nodes[node].flags |= TNode::FlagEnabled | TNode::FlagParentEnabled;
        return &nodes[node];
    };
    place.groundHeight = [this](float x, float z) { return terrain.HeightAt(x, z); };
    if (g_RenderSceneManager->GetRenderSceneCount() > 0)
        place.queue = TRenderScene::FindRenderQueue(TName("Normal"), g_RenderSceneManager->GetRenderScene(0));
    place.format = &format->second;
    place.linked = &linked;
    // Making mesh data moves the earlier ones: the links gathered later
    // name them by their place in the array.
    std::vector<std::pair<size_t, int>> meshData;
    for (size_t i = 0; i < linked.size(); ++i)
        for (int k = 0; k < g_MeshManager->GetMeshDataCount(); ++k)
            if (linked[i] == g_MeshManager->GetMeshData(k))
                meshData.push_back({i, k});
    vegetation = std::make_unique<TVegetationContent>();
    const bool built = BuildVegetation(vegetationFile, place, repository, *vegetation, error);
    for (const auto& [i, k] : meshData)
        linked[i] = g_MeshManager->GetMeshData(k);
    return built;
}
