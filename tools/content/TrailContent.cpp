/*
 * Gives the trails their texture and a material that draws it. Control runs from the manager
 * checks to the shader lookup, then the optional painting, the texture lookup and last the
 * material, so a missing manager or shader is refused before a picture is painted. Both objects
 * are registered with the cluster under their own names.
 */
#include "tools/content/TrailContent.h"

#include "core/cluster/TCluster.h"
#include "engine/render/materials/TMaterial.h"
#include "engine/render/materials/TMaterialManager.h"
#include "engine/render/materials/TShaderManager.h"
#include "engine/render/materials/TTexture.h"
#include "engine/render/materials/TTextureManager.h"
#include "tools/content/TextureContent.h"

namespace {

constexpr const char* TrailTexture = "TrailTexture";
constexpr const char* TrailShader = "TrailShader";
constexpr const char* TrailEffect = "Shader_particle_alphablend";

} // namespace

bool BuildTrailContent(const std::string& path, RepositoryBuilder& repository, TContentError& error)
{
    if (!g_TextureManager || !g_MaterialManager || !g_ShaderManager || !g_Cluster)
        return FailContent(error, path, 0, "the program has no texture, material or shader manager");
    TShader* shader = g_ShaderManager->FindShader(TName(TrailEffect));
    if (!shader)
        return FailContent(error, path, 0, std::string("the trail material needs the shader '") + TrailEffect + "'");
    // An empty path: the picture was painted with the engine's content.
    if (!path.empty() && !BuildTextures(path, repository, error))
        return false;
    // Looked up after the painting, which may add the texture and move the array this pointer
    // refers into.
    TTexture* texture = g_TextureManager->FindTexture(TName(TrailTexture));
    if (!texture)
        return FailContent(error, path, 0, std::string("the pictures hold no '") + TrailTexture + "'");
    g_Cluster->AddUserId(texture->name, g_Cluster->GetHandle(texture));

    TMaterial* material = g_MaterialManager->CreateMaterial(TName(TrailShader, 1));
    material->pShader = shader;
    material->aTexture[0] = texture;
    // The mask follows the slots, so it is refreshed once slot 0 is set.
    material->UpdateTextureMask();
    g_Cluster->AddUserId(material->name, g_Cluster->GetHandle(material));
    return true;
}

TClusterManager* TrailContentManager()
{
    return g_MaterialManager;
}
