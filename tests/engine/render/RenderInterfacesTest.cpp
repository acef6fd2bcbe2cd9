// The engine-side code of the render interfaces, driven through the
// recording back end.
#include "FatalMatcher.h"
#include "RecordingBackEnd.h"
#include "RenderFixture.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/render/meshes/TDynamicMeshData.h"
#include "engine/render/text/TFontData.h"
#include "engine/render/meshes/TMeshDataInstancing.h"
#include "engine/render/meshes/TMeshData.h"
#include "engine/render/meshes/TMeshManager.h"
#include "engine/render/device/TRenderQuery.h"
#include "engine/render/renderers/TRenderTarget.h"
#include "engine/render/renderers/TRenderTargetManager.h"
#include "engine/render/materials/TShaderManager.h"
#include "engine/render/materials/TShaderParameter.h"
#include "engine/render/materials/TTextureAnimation.h"
#include "engine/render/scene/TViewport.h"
#include "engine/renderinterfaces/TViewportManager.h"
#include "engine/renderinterfaces/TFontManager.h"
#include "engine/render/meshes/TDynamicMeshManager.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using RenderInterfacesTest = RenderTest;
using Calls = std::vector<std::string>;

// Bit n of the mask says that slot n holds a texture. Clearing slot 3 must drop bit 3 and leave
// bit 13 standing, so the mask ends as 8192 and not 0. The call returns the shader itself.
TEST_F(RenderInterfacesTest, SetTextureKeepsTheMaskInStep)
{
    TRecordingShader shader(journal, "Shader");
    TRecordingTexture texture("Texture_a");
    EXPECT_EQ(shader.SetTexture(3, &texture), &shader);
    EXPECT_EQ(shader.aTexture[3], &texture);
    EXPECT_EQ(shader.textureMask, 1u << 3);
    shader.SetTexture(13, &texture);
    shader.SetTexture(3, nullptr);
    EXPECT_EQ(shader.aTexture[3], nullptr);
    EXPECT_EQ(shader.textureMask, 1u << 13);
}

// Unlike SetTexture, the linked form also records a dependency, kept on both sides: in the
// shader's dependencies and in the texture's dependents. The two lists have to change together, so
// the test looks at both. The call returns the slot number.
TEST_F(RenderInterfacesTest, SetTextureLinkedMovesTheDependency)
{
    TRecordingShader shader(journal, "Shader");
    TRecordingTexture first("Texture_first");
    TRecordingTexture second("Texture_second");

    EXPECT_EQ(shader.SetTextureLinked(2, &first), 2);
    ASSERT_EQ(shader.dependencies.Count(), 1);
    EXPECT_EQ(shader.dependencies[0].resource, &first);
    EXPECT_EQ(shader.textureMask, 1u << 2);

    // The held texture again: no second link.
    EXPECT_EQ(shader.SetTextureLinked(2, &first), 2);
    EXPECT_EQ(shader.dependencies.Count(), 1);
    EXPECT_EQ(first.dependents.Count(), 1);

    EXPECT_EQ(shader.SetTextureLinked(2, &second), 2);
    ASSERT_EQ(shader.dependencies.Count(), 1);
    EXPECT_EQ(shader.dependencies[0].resource, &second);
    // The replaced texture has to forget the shader too, or its list would name a dependent that
    // no longer uses it.
    EXPECT_EQ(first.dependents.Count(), 0);
    EXPECT_EQ(second.dependents.Count(), 1);

    // A null texture takes away the link as well as the mask bit.
    shader.SetTextureLinked(2, nullptr);
    EXPECT_EQ(shader.dependencies.Count(), 0);
    EXPECT_EQ(shader.textureMask, 0u);
}

// Writing to a material's texture array does not touch the mask, so UpdateTextureMask has to
// follow; slots 0 and 13 give 1 + 8192 = 8193.
TEST_F(RenderInterfacesTest, MaterialMaskAndItsShadersBeginAndEnd)
{
    TRecordingShader shader(journal, "Shader");
    TRecordingTexture texture("Texture_a");
    TMaterial material;
    EXPECT_EQ(material.kind, TResource::KindMaterial);
    material.aTexture[0] = &texture;
    material.aTexture[13] = &texture;
    material.UpdateTextureMask();
    EXPECT_EQ(material.textureMask, (1u << 0) | (1u << 13));

    material.pShader = &shader;
    // Any address will do as the context, because the journal writes a non-null pointer as "ptr".
    // The object is null here, and the third argument is the material passing itself on.
    int context = 0;
    EXPECT_EQ(material.Begin(nullptr, &context), 0);
    material.End();
    EXPECT_EQ(journal.calls, (Calls{"Shader.Begin(null,ptr,ptr)", "Shader.End"}));
}

// Begin returns 1 here and 0 on success, so a caller can skip the draw. End is called all the same
// and has to cope with the missing shader.
TEST_F(RenderInterfacesTest, AMaterialWithoutAShaderDrawsNothing)
{
    TMaterial material;
    material.name = TName("Material_bare");
    EXPECT_EQ(material.Begin(nullptr, nullptr), 1);
    material.End();
    EXPECT_EQ(LogLines("TMaterial::Begin(): error: material 'Material_bare' has no shader").size(), 1u);
}

// The search asks for the count before each index and stops at the first match. An empty manager
// is therefore asked for its count once and for no material, and a hit at index 1 costs two calls
// of each getter.
TEST_F(RenderInterfacesTest, FindMaterialWalksTheMaterials)
{
    TRecordingMaterialManager materials(journal);
    EXPECT_EQ(materials.FindMaterial(TName("Material_a")), nullptr);
    EXPECT_EQ(journal.calls, (Calls{"Material.GetMaterialCount"}));

    materials.CreateMaterial(TName("Material_a"));
    TMaterial* second = materials.CreateMaterial(TName("Material_b"));
    // Drops the two CreateMaterial lines so that only the search is compared.
    journal.Clear();
    EXPECT_EQ(materials.FindMaterial(TName("Material_b")), second);
    EXPECT_EQ(journal.calls, (Calls{"Material.GetMaterialCount", "Material.GetMaterial(0)",
                                    "Material.GetMaterialCount", "Material.GetMaterial(1)"}));
}

// The second request asks for 8 by 8 but gets the existing 64 by 32 texture back, since only the
// name decides. The journal writes numbers in decimal, so the format 0x102 appears as 258.
TEST_F(RenderInterfacesTest, FindOrCreateTextureCreatesOnlyWhatIsMissing)
{
    TRecordingTextureManager textures(journal);
    TTexture* made = textures.FindOrCreateTexture(TName("Texture_glow"), 64, 32, 1, 1, TTexture::Type2D, 0x102, 1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->width, 64);
    EXPECT_EQ(textures.FindOrCreateTexture(TName("Texture_glow"), 8, 8, 1, 1, TTexture::Type2D, 0x102, 0), made);
    EXPECT_EQ(journal.calls, (Calls{"Texture.FindTexture(Texture_glow)",
                                    "Texture.CreateTextureSized(Texture_glow,64,32,1,1,3,258,1)",
                                    "Texture.FindTexture(Texture_glow)"}));
}

// Enable is static and works on whatever g_DeferredRenderer points at, so the test's renderer has
// to be installed there first. The support check must come before it, as Enable only reads the
// result.
TEST_F(RenderInterfacesTest, EnableLogsForAnUnsupportedRendererAndCreatesResourcesOnce)
{
    TRecordingRenderer deferred(journal, "deferred");
    // The renderer lives on the stack, so the old pointer must be back before the test returns.
    // The checks in between are EXPECT and not ASSERT, which would leave early and skip that step.
    TRenderer* previous = g_DeferredRenderer;
    g_DeferredRenderer = &deferred;

    // One render target is below the four the recording renderer asks for, so Enable logs a line
    // and leaves it disabled.
    const TRendererCapabilities weak{1, 2000, 0};
    deferred.CheckSupport(&weak);
    TRenderer::Enable();
    EXPECT_EQ(deferred.enabled, 0);
    EXPECT_EQ(LogLines("TRenderer::Enable(): deferred: unsupported").size(), 1u);

    const TRendererCapabilities strong{4, 3000, 1};
    deferred.CheckSupport(&strong);
    // Removes the CheckSupport lines, so the journal shows just what the two Enable calls do. The
    // second finds the renderer enabled and creates nothing.
    journal.Clear();
    TRenderer::Enable();
    TRenderer::Enable();
    EXPECT_EQ(deferred.enabled, 1);
    EXPECT_EQ(journal.calls, (Calls{"Renderer.CreateResources"}));

    // With no renderer installed, Enable has to return without touching one.
    g_DeferredRenderer = nullptr;
    TRenderer::Enable();
    g_DeferredRenderer = previous;
}

// The rectangle keeps its fractions while the device viewport holds whole pixels: 10.7 becomes x =
// 10, and the width of 100.2 becomes 100.
TEST_F(RenderInterfacesTest, SetRectDerivesTheDeviceViewport)
{
    TViewport viewport;
    EXPECT_EQ(viewport.flags, TViewport::FlagDrawScenes | TViewport::FlagFollowScreen);
    viewport.SetRect(10.7f, 20.2f, 110.9f, 220.5f);
    EXPECT_FLOAT_EQ(viewport.left, 10.7f);
    EXPECT_FLOAT_EQ(viewport.bottom, 220.5f);
    EXPECT_EQ(viewport.deviceViewport.x, 10);
    EXPECT_EQ(viewport.deviceViewport.y, 20);
    EXPECT_EQ(viewport.deviceViewport.width, 100);
    EXPECT_EQ(viewport.deviceViewport.height, 200);

    viewport.SetMinDepth(0.25f);
    viewport.SetMaxDepth(0.75f);
    EXPECT_FLOAT_EQ(viewport.GetMinDepth(), 0.25f);
    EXPECT_FLOAT_EQ(viewport.GetMaxDepth(), 0.75f);
    // SetFlag switches only the scene-drawing bit, off with 0 and on with 1; the follow-screen bit
    // must survive both.
    viewport.SetFlag(0);
    EXPECT_EQ(viewport.flags, TViewport::FlagFollowScreen);
    viewport.SetFlag(1);
    EXPECT_EQ(viewport.flags, TViewport::FlagDrawScenes | TViewport::FlagFollowScreen);
}

// An animation counts as a texture by its resource kind. Rewind does more than set the time back
// to zero: it also stops the animation.
TEST_F(RenderInterfacesTest, ANewTextureAnimationStandsStill)
{
    TTextureAnimation animation;
    EXPECT_EQ(animation.kind, TResource::KindTexture);
    EXPECT_FLOAT_EQ(animation.speed, 1.0f);
    EXPECT_EQ(animation.pTexture, nullptr);
    EXPECT_EQ(animation.running, 0);

    animation.running = 1;
    animation.time = 3.5f;
    animation.Rewind();
    EXPECT_EQ(animation.running, 0);
    EXPECT_FLOAT_EQ(animation.time, 0.0f);
}

// Every interface answers an operation its implementation does not offer
// with a fatal error naming it.
TEST_F(RenderInterfacesTest, UnofferedOperationsAreFatal)
{
    // Most of these are the interface classes themselves, which can be created because their
    // operations have bodies instead of being pure virtual. An operation that becomes pure virtual
    // would stop this test from compiling.
    TMeshManager meshes;
    TDynamicMeshManager dynamicMeshes;
    TTextureManager textures;
    TMaterialManager materials;
    TShaderManager shaders;
    TCameraManager cameras;
    TViewportManager viewports;
    TFontManager fonts;
    TCanvasManager canvas;
    TRenderTargetManager targets;
    TRecordingTexture texture("Texture_a");
    TRenderTarget target;
    TMeshData meshData;
    TDynamicMeshData dynamicMeshData;
    TTextureAnimation animation;
    TShader shader;
    TShaderParameter parameter;
    TFontData font;
    TRenderQuery query;
    TMeshDataInstancing instancing;
    TViewport viewport;
    TRenderer renderer;

    // The lambdas capture the objects above by reference and run only in the loop below, so the
    // table must stay in the same scope. The expected name is that of the operation that fails,
    // which need not be the one called: FindMaterial is real engine code and fails in
    // GetMaterialCount, the first thing it asks for.
    const struct
    {
        std::function<void()> call;
        const char* function;
    } cases[] = {
        {[&] { meshes.FlushInstancing(); }, "TMeshManager::FlushInstancing"},
        {[&] { dynamicMeshes.CreateMeshData(nullptr); }, "TDynamicMeshManager::CreateMeshData"},
        {[&] { textures.FindTexture(TName()); }, "TTextureManager::FindTexture"},
        {[&] { materials.FindMaterial(TName()); }, "TMaterialManager::GetMaterialCount"},
        {[&] { shaders.UpdateGlobalParameters(); }, "TShaderManager::UpdateGlobalParameters"},
        {[&] { cameras.GetCameraCount(); }, "TCameraManager::GetCameraCount"},
        {[&] { viewports.__CreateViewport(TName(), 1); }, "TViewportManager::__CreateViewport"},
        {[&] { fonts.CreateFont(TName(), 16); }, "TFontManager::CreateFont"},
        {[&] { canvas.DrawOrientedBox(TMatrix(), TBox(), TColor()); }, "TCanvasManager::DrawOrientedBox"},
        {[&] { canvas.EnsureBound(); }, "TCanvasManager::EnsureBound"},
        {[&] { targets.GetActiveDepthStencil(); }, "TRenderTargetManager::GetActiveDepthStencil"},
        {[&] { texture.GetTextureAnimation(); }, "TTexture::GetTextureAnimation"},
        {[&] { target.Activate(nullptr); }, "TRenderTarget::Activate"},
        {[&] { meshData.DrawWithShader(nullptr, nullptr, nullptr); }, "TMeshData::DrawWithShader"},
        {[&] { dynamicMeshData.Reset(); }, "TDynamicMeshData::Reset"},
        {[&] { animation.GetFrame(0); }, "TTextureAnimation::GetFrame"},
        {[&] { shader.SetTechnique(); }, "TShader::SetTechnique"},
        {[&] { parameter.SetVector(nullptr); }, "TShaderParameter::SetVector"},
        {[&] { font.DrawText(0, 0, 0, "", 0); }, "TFontData::DrawText"},
        {[&] { query.GetData(nullptr, 0, 0); }, "TRenderQuery::GetData"},
        {[&] { instancing.AddInstance(nullptr, nullptr, nullptr); }, "TMeshDataInstancing::AddInstance"},
        {[&] { viewport.Activate(); }, "TViewport::Activate"},
        {[&] { renderer.Render(nullptr, 0); }, "TRenderer::Render"},
    };
    // Each call must raise a fatal error that carries both the function's name and the word
    // "unimplemented", so a failure for some other reason does not pass.
    for (const auto& item : cases)
        EXPECT_FATAL(item.call(), item.function, "unimplemented");
}

} // namespace
