// The built data/engine.data loaded as the game loads it: the program's own
// managers begin, then the repository is loaded; its shaders, global
// parameter table, camera and viewport set stand in the managers.
#include "TemporaryFolder.h"

#include "core/cluster/TCluster.h"
#include "core/system/CoreStartup.h"
#include "core/system/TFileSystemLock.h"
#include "directx/render/materials/DxTextureSlots.h"
#include "directx/render/materials/TDxShaderManager.h"
#include "directx/render/materials/TDxTexture.h"
#include "engine/render/materials/TTextureManager.h"
#include "directx/render/scene/TDxViewportManager.h"
#include "engine/render/scene/TCamera.h"
#include "directx/render/meshes/TDxMeshData.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/render/meshes/TMeshManager.h"
#include "engine/render/scene/TRenderQueue.h"
#include "engine/render/scene/TRenderScene.h"
#include "engine/render/scene/TRenderSceneManager.h"
#include "engine/render/scene/TViewport.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/resources/TResourceManager.h"
#include "tools/CoreFirst.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Every shader source of the shipped content, by shader name.
std::vector<std::string> ShippedShaders()
{
    std::vector<std::string> names;
    const fs::path folder = fs::path(QUELLARY_CONTENT_PATH) / "shaders";
    if (fs::exists(folder))
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".fx")
                names.push_back(entry.path().stem().string());
    return names;
}

TEST(EngineDataLoadTest, BuiltRepositoryLoadsInTheGamesOrder)
{
    // The game's data folder holds the built file; the test runs in a folder
    // of its own, as the game would in the data folder.
    TemporaryFolder folder;
    fs::copy_file(fs::path(QUELLARY_DATA_PATH) / "engine.data", folder.Path() / "engine.data");
    g_FileSystemLock->Unlock(TName("data"));
    g_Cluster->__BuildTypeTable();
    TManager* managers[] = {g_ResourceManager, g_ShaderManager, g_CameraManager, g_ViewportManager};
    g_ManagerManager->CreateSystem(TName("main", 1));
    for (TManager* manager : managers)
        g_ManagerManager->AddInitializeManager(manager, 0);
    for (int i = 3; i >= 0; --i)
        g_ManagerManager->AddFinalizeManager(managers[i], 0);
    g_ManagerManager->Initialize();
    g_ManagerManager->Begin();
    ASSERT_EQ(g_ResourceManager->LoadRepository("engine.data", 0), 0);

    // Every shipped shader, with its variants.
    const std::vector<std::string> shaders = ShippedShaders();
    EXPECT_EQ(g_ShaderManager->GetShaderCount(), static_cast<int>(shaders.size()));
    for (const std::string& name : shaders)
    {
        auto* shader = static_cast<TDxShader*>(g_ShaderManager->FindShader(TName(name.c_str())));
        ASSERT_NE(shader, nullptr) << name;
        EXPECT_GT(shader->GetVariantCount(), 0) << name;
        EXPECT_STREQ(shader->name.asChar(), name.c_str());
        // Cluster references find it by its name as user id.
        EXPECT_EQ(g_Cluster->GetObject(g_Cluster->FindUserIdObject(TName(name.c_str()))), shader) << name;
    }

    // The global table: the canvas colour, the plug-in parameters and the
    // texture slots.
    std::vector<std::string> globals = {"CanvasColor",   "TObjectMatrix", "TObjectInstanceMatrix",
                                        "TObjectInstanceColor", "TMeshVelocity", "TCameraMatrix",
                                        "TCameraMatrix2", "TProjectionMatrix", "TFinalMatrix",
                                        "TPlayerMatrix", "TDeviceSize", "TRenderTargetSize",
                                        "TShaderNoise", "TShaderRandom"};
    for (int slot = 0; slot < DxTextureSlots::Count; ++slot)
        globals.push_back(DxTextureSlots::Name(slot));
    EXPECT_EQ(g_ShaderManager->GetGlobalParameterCount(), static_cast<int>(globals.size()));
    for (size_t i = 0; i < globals.size(); ++i)
    {
        TShaderParameter* found = g_ShaderManager->FindGlobalParameter(TName(globals[i].c_str()));
        auto* global = static_cast<TDxShaderParameter*>(found);
        ASSERT_NE(global, nullptr) << globals[i];
        // The program has every plug-in the table names: the 13 after the
        // canvas colour are fed by theirs.
        const bool plugin = i >= 1 && i <= 13;
        EXPECT_EQ((global->flags & TDxShaderParameter::FlagPlugin) != 0, plugin) << globals[i];
    }

    // The canvas's unit rectangle: four canvas vertices, two triangles.
    auto* rectangle =
        static_cast<TDxMeshData*>(g_MeshManager->FindMeshData(TName("MeshData__canvas_unit_rect")));
    ASSERT_NE(rectangle, nullptr);
    EXPECT_EQ(g_Cluster->GetObject(g_Cluster->FindUserIdObject(TName("MeshData__canvas_unit_rect"))), rectangle);
    EXPECT_EQ(rectangle->vertexCount, 4);
    EXPECT_EQ(rectangle->indexCount, 6);
    EXPECT_EQ(rectangle->vertexFormat.stride, 24);
    ASSERT_EQ(rectangle->surfaceCount, 1);
    EXPECT_EQ(rectangle->aSurface[0].primitiveCount, 2);
    EXPECT_EQ(rectangle->size, 4u * 24 + 6 * 2);

    // One camera, the main one, and one full-screen viewport through it in
    // the current set.
    ASSERT_EQ(g_CameraManager->GetCameraCount(), 1);
    TCamera* camera = g_CameraManager->GetCamera(0);
    EXPECT_EQ(g_CameraManager->GetMainCamera(), camera);
    EXPECT_FLOAT_EQ(camera->focalLength, 35.0f);
    EXPECT_FLOAT_EQ(camera->farClip, 4000.0f);
    ASSERT_EQ(g_ViewportManager->GetViewportCount(), 1);
    TViewport* viewport = g_ViewportManager->GetViewport(0);
    EXPECT_STREQ(viewport->name.asChar(), "fullscreen");
    EXPECT_EQ(viewport->pCamera, camera);
    EXPECT_NE(viewport->flags & TViewport::FlagFollowScreen, 0);
    EXPECT_FLOAT_EQ(viewport->right, 1280.0f);
    // The render scene the viewport draws, with the queues looked up by name.
    ASSERT_EQ(g_RenderSceneManager->GetRenderSceneCount(), 1);
    TRenderScene* scene = g_RenderSceneManager->GetRenderScene(0);
    ASSERT_EQ(viewport->renderSceneCount, 1);
    EXPECT_EQ(viewport->aRenderScene[0], scene);
    for (const char* queue : {"Normal", "Alpha blend", "Overlay blend"})
        EXPECT_NE(TRenderScene::FindRenderQueue(TName(queue), scene), nullptr) << queue;
    TViewportSet* set = g_ViewportManager->pCurrentSet;
    ASSERT_NE(set, nullptr);
    EXPECT_STREQ(set->name.asChar(), "main");
    ASSERT_EQ(set->count, 1);
    EXPECT_EQ(set->aViewport[0], viewport);

    // The console's pictures, found by their names as user ids: one level
    // of A8R8G8B8 pixels each.
    struct Picture
    {
        const char* name;
        int width;
        int height;
    };
    for (const Picture& picture : {Picture{"Texture_console", 64, 64}, Picture{"Texture_cursor", 4, 8}})
    {
        auto* texture = static_cast<TDxTexture*>(g_TextureManager->FindTexture(TName(picture.name)));
        ASSERT_NE(texture, nullptr) << picture.name;
        EXPECT_EQ(g_Cluster->GetObject(g_Cluster->FindUserIdObject(TName(picture.name))), texture);
        EXPECT_EQ(texture->width, picture.width);
        EXPECT_EQ(texture->height, picture.height);
        EXPECT_EQ(texture->type, TTexture::Type2D);
        EXPECT_EQ(texture->format, 0x102);
        ASSERT_EQ(texture->levelCount, 1);
        EXPECT_EQ(texture->aLevel[0].offset, 0u);
        EXPECT_EQ(texture->aLevel[0].size, static_cast<uint32_t>(picture.width * picture.height * 4));
        EXPECT_EQ(texture->size, texture->aLevel[0].size);
    }

    g_ManagerManager->End();
    g_ManagerManager->Finalize();
}

} // namespace
