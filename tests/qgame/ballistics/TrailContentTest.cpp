// The trail objects of the content library: built after the engine's
// content, named by their user ids, and refused without their picture or
// their shader.
#include "EngineCoreFixture.h"
#include "InstalledManagers.h"
#include "core/cluster/TCluster.h"
#include "directx/render/materials/TDxMaterialManager.h"
#include "engine/render/materials/TMaterial.h"
#include "qgame/ballistics/TBallisticsManager.h"
#include "tools/content/EngineContent.h"
#include "tools/content/TrailContent.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Builds the trail texture and material from their text file and checks that the cluster finds
// them by the user ids the ballistics manager uses. SetUp prepares an engine core, a cluster and a
// material manager. The trail build takes its shader from the repository that the engine content
// has filled, so BuildEngineContent must run first on the same one.
class TrailContentTest : public EngineCoreTest
{
protected:
    void SetUp() override
    {
        // Calls PlatformTest directly and passes over EngineCoreTest's own SetUp, because the core
        // is installed below with this test's arguments. TearDown does the same.
        PlatformTest::SetUp();
        InstallEngineCore(nullptr, {"Normal"});
        installed.BeginEngineCluster();
        installed.Install<TDxMaterialManager>(g_MaterialManager);
        g_Cluster->__BuildTypeTable();
    }
    void TearDown() override
    {
        // The managers are restored before the core beneath them is removed.
        installed.Restore();
        RemoveEngineCore();
        PlatformTest::TearDown();
    }
    // The cast is unchecked, so T must match the object behind the id; the test below compares the
    // type ids first.
    template <class T>
    T* Named(const char* userId)
    {
        return static_cast<T*>(g_Cluster->GetObject(g_Cluster->FindUserIdObject(TName(userId))));
    }

    TEngineContent engine;
    TContentError error;
    TInstalledManagers installed;
};

TEST_F(TrailContentTest, TheTrailTextureAndMaterialFollowTheEngineContent)
{
    ASSERT_TRUE(BuildEngineContent(QUELLARY_ENGINE_CONTENT, engine, error)) << error.Format();
    ASSERT_TRUE(BuildTrailContent(QUELLARY_BALLISTICS_CONTENT "/trail.txt", engine.repository, error))
        << error.Format();
    EXPECT_EQ(g_Cluster->FindUserIdObject(TBallisticsManager::TrailTextureId).TypeId(), TTexture::TypeId);
    EXPECT_EQ(g_Cluster->FindUserIdObject(TBallisticsManager::TrailShaderId).TypeId(), TMaterial::TypeId);
    auto* texture = Named<TTexture>("TrailTexture");
    auto* material = Named<TMaterial>("TrailShader");
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(texture->width, 16);
    EXPECT_EQ(texture->height, 8);
    ASSERT_NE(material->pShader, nullptr);
    EXPECT_EQ(material->pShader->name, TName("Shader_particle_alphablend"));
    EXPECT_EQ(material->aTexture[0], texture);
    // Only bit 0 is set, for the one texture in slot 0.
    EXPECT_EQ(material->textureMask, 1u);
    EXPECT_EQ(TrailContentManager(), g_MaterialManager);
}

TEST_F(TrailContentTest, TrailsNeedTheirPictureAndTheEngineShader)
{
    // The engine content is not built yet, so the shader is missing although the picture file is
    // the right one.
    ASSERT_FALSE(BuildTrailContent(QUELLARY_BALLISTICS_CONTENT "/trail.txt", engine.repository, error));
    EXPECT_EQ(error.text, "the trail material needs the shader 'Shader_particle_alphablend'");
    ASSERT_TRUE(BuildEngineContent(QUELLARY_ENGINE_CONTENT, engine, error)) << error.Format();
    const std::string other = (folder->Path() / "other.txt").string();
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is read. Its picture is named differently, which leaves the name as the only thing missing.
    std::ofstream(other) << "texture SomethingElse 2 2\nrect 0 0 2 2 0xFFFFFFFF\n";
    ASSERT_FALSE(BuildTrailContent(other, engine.repository, error));
    EXPECT_EQ(error.text, "the pictures hold no 'TrailTexture'");
    EXPECT_EQ(error.file, other);
}

} // namespace
