// The canvas's bookkeeping over neighbours that keep what it asked: the
// batches, the aperture, fonts and texts, shaders and the fatal paths. The
// shapes' vertices are in TDxCanvasManager_ShapesTest, drawing on a device
// in TDxCanvasDrawTest.
#include "directx/render/CanvasFixture.h"
#include "FatalMatcher.h"

#include "core/system/TPluginRegistry.h"
#include "directx/render/scene/DxScreenMatrix.h"
#include "engine/render/materials/TShaderParameterPlugin.h"
#include "engine/render/materials/TTexture.h"
#include "engine/system/localization/TLocalizationManager.h"

#include <functional>

namespace
{

// The fixture hands over a canvas that has already begun, so this reads what beginning left in the
// neighbours. The first two rows of the table are the line batches and the last two the triangle
// batches. Their capacities are whole shapes: 2048 vertices are 1024 lines, 1152 are 384
// triangles.
TEST_F(TDxCanvasManagerTest, BeginMakesFourBatchesTakesArialAndTheScreenAperture)
{
    const struct
    {
        int capacity;
        int primitive;
    } expected[TDxCanvasManager::BatchCount] = {{2048, 1}, {8192, 1}, {1152, 3}, {768, 3}};
    ASSERT_EQ(meshes.meshes.size(), 4u);
    for (int i = 0; i < TDxCanvasManager::BatchCount; ++i)
    {
        EXPECT_EQ(canvas.GetBatch(i).capacity, expected[i].capacity) << i;
        EXPECT_EQ(Mesh(i)->capacity, expected[i].capacity) << i;
        EXPECT_EQ(Mesh(i)->primitiveKind, expected[i].primitive) << i;
        EXPECT_EQ(Mesh(i)->format.stride, 24) << i;
        EXPECT_EQ(Mesh(i)->format.count, 3) << i;
        // Beginning leaves the meshes without a shader; binding comes later, with the cluster
        // load.
        EXPECT_EQ(Mesh(i)->pShader, nullptr) << i;
    }
    const TVertexFormat& format = canvas.GetVertexFormat();
    EXPECT_EQ(format.aElement[0].name, TName("__Pos"));
    EXPECT_EQ(format.aElement[1].usage, 6);
    EXPECT_EQ(format.aElement[2].type, 5);
    // Exactly one font request proves that beginning takes the default font once and asks for
    // nothing else.
    ASSERT_EQ(fonts.asked.size(), 1u);
    EXPECT_EQ(fonts.asked[0], (std::pair<std::string, int>("Arial", 16)));
    EXPECT_EQ(canvas.GetCurrentFont(), fonts.fonts[0].get());
    // The aperture starts as the fake device's 320x200, so one canvas unit is one screen pixel
    // until a size is set.
    EXPECT_EQ(canvas.GetApertureWidth(), 320.0f);
    EXPECT_EQ(canvas.GetApertureHeight(), 200.0f);
    EXPECT_FALSE(canvas.IsFixedAperture());

    // Ending deletes the four meshes.
    canvas.EndManager();
    EXPECT_EQ(meshes.deleted.size(), 4u);
    // The batch must drop its pointer along with the mesh, or later calls would reach a deleted
    // mesh.
    EXPECT_EQ(canvas.GetBatch(0).pMesh, nullptr);
}

// The fake screen is 320x200, a ratio of 1.6. With fit set, one side of the asked size grows until
// the aperture has that ratio, and neither side shrinks: 640x480 becomes 480 * 1.6 = 768 wide, and
// 800x400 becomes 800 / 1.6 = 500 high.
TEST_F(TDxCanvasManagerTest, ApertureSizesScalesAndTheApertureVector)
{
    const struct
    {
        float width, height;
        int fit;
        float expectedWidth, expectedHeight;
    } cases[] = {
        {640.0f, 480.0f, 0, 640.0f, 480.0f},
        // The screen is wider than 4:3: the width grows to keep the height.
        {640.0f, 480.0f, 1, 768.0f, 480.0f},
        // Narrower than 2:1: the height grows.
        {800.0f, 400.0f, 1, 800.0f, 500.0f},
    };
    for (const auto& c : cases)
    {
        canvas.SetApertureSize(c.width, c.height, c.fit);
        EXPECT_FLOAT_EQ(canvas.GetApertureWidth(), c.expectedWidth);
        EXPECT_FLOAT_EQ(canvas.GetApertureHeight(), c.expectedHeight);
        // With fit the scale is screen over aperture and comes out the same both ways: 320 / 768
        // and 200 / 480 are both about 0.417. Without fit it stays 1, even though 640x480 differs
        // from the screen.
        EXPECT_FLOAT_EQ(canvas.GetScaleX(), c.fit ? 320.0f / c.expectedWidth : 1.0f);
        EXPECT_FLOAT_EQ(canvas.GetScaleY(), c.fit ? 200.0f / c.expectedHeight : 1.0f);
        // The vectors lie in one flat float array, four to a vector, so the index of a vector is
        // multiplied by 4.
        const float* aperture = DxScreenMatrix::Vectors() + DxScreenMatrix::ApertureMapping * 4;
        // Taken as pairs of scale and offset, the four numbers carry x from 0..width to -0.5..0.5,
        // and y from 0..height to 0.5..-0.5, which turns y upwards.
        EXPECT_FLOAT_EQ(aperture[0], 1.0f / c.expectedWidth);
        EXPECT_FLOAT_EQ(aperture[1], -0.5f);
        EXPECT_FLOAT_EQ(aperture[2], -1.0f / c.expectedHeight);
        EXPECT_FLOAT_EQ(aperture[3], 0.5f);
    }

    // A fixed aperture survives a device reset; clearing the flag takes the
    // screen's size.
    canvas.SetFixedAperture(1);
    device->width = 400;
    canvas.OnDeviceReset();
    EXPECT_EQ(canvas.GetApertureWidth(), 800.0f);
    // Clearing the flag acts at once, without waiting for another reset, and puts the scale back
    // to 1.
    canvas.SetFixedAperture(0);
    EXPECT_EQ(canvas.GetApertureWidth(), 400.0f);
    EXPECT_EQ(canvas.GetScaleX(), 1.0f);
    // With the flag clear a device reset follows the new screen size.
    device->width = 320;
    canvas.OnDeviceReset();
    EXPECT_EQ(canvas.GetApertureWidth(), 320.0f);
    // An unfitted 10x10 aperture is plainly not the screen's size, so the 200 read back can come
    // only from the reset.
    canvas.SetApertureSize(10.0f, 10.0f, 0);
    canvas.ResetAperture();
    EXPECT_EQ(canvas.GetApertureHeight(), 200.0f);
}

TEST_F(TDxCanvasManagerTest, FontSizesFollowTheVerticalScale)
{
    // A square screen and a square aperture need no growth, so the scale is exactly 300 / 200 =
    // 1.5 and can be compared without tolerance.
    device->width = 300;
    device->height = 300;
    canvas.SetApertureSize(200.0f, 200.0f, 1);
    ASSERT_EQ(canvas.GetScaleY(), 1.5f);
    // The font is asked for at the size it will have on the screen: 16 * 1.5 = 24.
    canvas.SetFont(TName("Tahoma"), 16.0f);
    EXPECT_EQ(fonts.asked.back(), (std::pair<std::string, int>("Tahoma", 24)));
    // The cast is unchecked; it holds because the fixture's font manager hands out fake fonts.
    auto* font = static_cast<TFakeFont*>(canvas.GetCurrentFont());
    // The widths are the font's own, in screen pixels, and are not divided by the scale. Here they
    // come to seven for a character.
    EXPECT_EQ(canvas.GetMarkupTextWidth("abc", -1), 21);
    EXPECT_EQ(canvas.GetWideTextWidth(u"ab", -1), 14);

    // Texts are placed in screen pixels, coloured red lowest.
    canvas.DrawWideText(10.0f, 20.0f, TColor(1.0f, 0.0f, 0.0f, 1.0f), u"hi", 1);
    ASSERT_EQ(font->drawn.size(), 1u);
    // The point is multiplied by the scale: 10 * 1.5 = 15 and 20 * 1.5 = 30.
    EXPECT_EQ(font->drawn[0].x, 15);
    EXPECT_EQ(font->drawn[0].y, 30);
    EXPECT_EQ(font->drawn[0].color, 0xFF0000FFu);
    EXPECT_EQ(font->drawn[0].alignment, 1);
    EXPECT_EQ(font->drawn[0].text, "hi");
    // The rectangle's last two numbers are its far edges, not a size, and are scaled like the
    // first two: 2, 4, 20, 40 become 3, 6, 30, 60.
    canvas.DrawTextInRect(TCanvasRect{2.0f, 4.0f, 20.0f, 40.0f}, TColor(0.0f, 0.0f, 1.0f, 1.0f), "^cred", 2);
    canvas.DrawText(4.0f, 6.0f, TColor(0.0f, 1.0f, 0.0f, 1.0f), "plain", 0);
    ASSERT_EQ(font->drawn.size(), 3u);
    EXPECT_EQ(font->drawn[1].x, 3);
    EXPECT_EQ(font->drawn[1].y, 6);
    EXPECT_EQ(font->drawn[1].right, 30);
    EXPECT_EQ(font->drawn[1].bottom, 60);
    EXPECT_EQ(font->drawn[1].color, 0xFFFF0000u);
    // The canvas passes markup on untouched; reading the caret codes is the font's work.
    EXPECT_EQ(font->drawn[1].text, "^cred");
    EXPECT_EQ(font->drawn[2].x, 6);
    EXPECT_EQ(font->drawn[2].y, 9);
    EXPECT_EQ(font->drawn[2].color, 0xFF00FF00u);

    // Without a current language a localized text is empty: nothing draws.
    TLocalizationManager localization;
    // The global points at a local object for these two calls, so the old pointer has to be back
    // before the function returns.
    TLocalizationManager* previousLocalization = g_LocalizationManager;
    g_LocalizationManager = &localization;
    canvas.DrawLocalizedText(1.0f, 2.0f, TColor(1.0f, 1.0f, 1.0f, 1.0f), TName("menu.quit"), 0);
    canvas.DrawLocalizedTextInRect(TCanvasRect{0, 0, 10, 10}, TColor(1.0f, 1.0f, 1.0f, 1.0f), TName("menu.quit"), 0);
    g_LocalizationManager = previousLocalization;
    // The count is still the three texts drawn above, so neither localized call reached the font.
    EXPECT_EQ(font->drawn.size(), 3u);

    // The default is the font taken at the beginning, the first the fake manager made, and not a
    // new one at the current scale.
    canvas.SetDefaultFont();
    EXPECT_EQ(canvas.GetCurrentFont(), fonts.fonts[0].get());
}

// A second canvas is needed because the fixture's own has already taken its font. The checks are
// EXPECT and not ASSERT, so a failure still reaches the line that restores the global.
TEST_F(TDxCanvasManagerTest, WithoutAFontWidthsAreMinusOneAndTextIsReported)
{
    g_FontManager = nullptr;
    TDxCanvasManager bare;
    bare.BeginManager();
    EXPECT_EQ(bare.GetMarkupTextWidth("word", -1), -1);
    EXPECT_EQ(bare.GetWideTextWidth(u"word", -1), -1);
    bare.DrawWideText(1.0f, 2.0f, TColor(1.0f, 1.0f, 1.0f, 1.0f), u"lonely", 0);
    bare.DrawText(1.0f, 2.0f, TColor(1.0f, 1.0f, 1.0f, 1.0f), "lonely", 0);
    bare.DrawTextInRect(TCanvasRect{0, 0, 1, 1}, TColor(1.0f, 1.0f, 1.0f, 1.0f), "lonely", 0);
    // Three draws, plain, wide and in a rectangle, give one warning apiece with the same wording.
    EXPECT_EQ(LogLines("TFont::Write(): warning: font with no font data (text 'lonely')").size(), 3u);
    // The missing manager is reported once up to here, and the three draws add nothing to it. The
    // count is taken before the SetFont call below.
    EXPECT_EQ(LogLines("no font manager").size(), 1u);
    // Asking for a font without a manager must leave the current font null and go on.
    bare.SetFont(TName("Arial"), 12.0f);
    EXPECT_EQ(bare.GetCurrentFont(), nullptr);
    bare.EndManager();
    g_FontManager = &fonts;
}

TEST_F(TDxCanvasManagerTest, AFullBatchDrawsItselfAndStartsAgain)
{
    // The cluster load binds the batch's shader, which the check of the first draw compares.
    canvas.OnClusterLoad();
    for (int i = 0; i < 1025; ++i)
        canvas.DrawLine(static_cast<float>(i), 0.0f, static_cast<float>(i), 10.0f, TColor(1, 1, 1, 1));
    TFakeDynamicMesh* mesh = Mesh(TDxCanvasManager::BatchLines2D);
    ASSERT_EQ(mesh->draws.size(), 1u);
    EXPECT_EQ(mesh->draws[0].vertices.size(), 2048u);
    // Vertex 2046 starts the last line that fitted, number 1023 counted from zero; the next line,
    // at x 1024, is the first of the new batch.
    EXPECT_EQ(mesh->draws[0].vertices[2046].x, 1023.0f);
    EXPECT_EQ(mesh->draws[0].shader, shaders.FindShader(TName("Shader_canvas2dline")));
    ASSERT_EQ(canvas.GetBatch(TDxCanvasManager::BatchLines2D).count, 2);
    EXPECT_EQ(Held(TDxCanvasManager::BatchLines2D)[0].x, 1024.0f);

    // The flush draws the rest, with a white colour and the aperture in
    // vector 0.
    canvas.SetColor(TColor(0.5f, 0.5f, 0.5f, 0.5f));
    canvas.Flush();
    ASSERT_EQ(mesh->draws.size(), 2u);
    EXPECT_EQ(mesh->draws[1].vertices.size(), 2u);
    EXPECT_EQ(shaders.canvasColor.value[0], 1.0f);
    EXPECT_EQ(shaders.canvasColor.value[3], 1.0f);
    // Vector 0 now has the aperture's scales for 320x200, the same numbers the aperture vector
    // carries.
    EXPECT_FLOAT_EQ(DxScreenMatrix::Vectors()[0], 1.0f / 320.0f);
    EXPECT_FLOAT_EQ(DxScreenMatrix::Vectors()[2], -1.0f / 200.0f);
    EXPECT_EQ(canvas.GetBatch(TDxCanvasManager::BatchLines2D).count, 0);
}

// The four allocators share one limit rule, so a table of callables runs the same two requests on
// each.
TEST_F(TDxCanvasManagerTest, RequestsBeyondABatchAreRefused)
{
    const struct
    {
        std::function<TCanvasVertex*(int)> alloc;
        int capacity;
    } batches[] = {
        {[&](int n) { return canvas.AllocLineVertices2D(n, nullptr, nullptr); }, 2048},
        {[&](int n) { return canvas.AllocLineVertices3D(n, nullptr, nullptr); }, 8192},
        {[&](int n) { return canvas.AllocTriangleVertices2D(n, nullptr, nullptr); }, 1152},
        {[&](int n) { return canvas.AllocTriangleVertices3D(n, nullptr, nullptr); }, 768},
    };
    for (const auto& batch : batches)
    {
        // One vertex too many gives null, and a request of exactly the capacity still succeeds
        // afterwards, so a refusal leaves the batch usable.
        EXPECT_EQ(batch.alloc(batch.capacity + 1), nullptr);
        EXPECT_NE(batch.alloc(batch.capacity), nullptr);
    }
    EXPECT_EQ(LogLines("TDxCanvasManager::AllocVertices(): error: 2049 vertices asked of a batch that holds 2048")
                  .size(),
              1u);
    // One message per batch, for 2049, 8193, 1153 and 769 vertices.
    EXPECT_EQ(LogLines("vertices asked of a batch").size(), 4u);
    // Caller vertices past the batch are refused as a whole.
    std::vector<TCanvasVertex> many(769);
    canvas.DrawTexturedVertices(769, many.data(), nullptr);
    // The loop's refusal was the first line with 769; the second shows that these vertices go to
    // the batch of 768.
    EXPECT_EQ(LogLines("769 vertices asked of a batch that holds 768").size(), 2u);
}

// A batch is drawn with one shader and one texture, so a change of either has to send off what was
// gathered under the old pair.
TEST_F(TDxCanvasManagerTest, ChangingShaderOrTextureDrawsTheBatchFirst)
{
    TFakeShader* first = shaders.Add("first");
    TFakeShader* second = shaders.Add("second");
    TTexture texture;
    texture.state = TResource::StateLoaded;
    TTexture before;
    // Another texture sits in slot 0 beforehand, so that putting it back can be told from merely
    // clearing the slot.
    second->SetTexture(0, &before);
    ASSERT_NE(canvas.AllocTriangleVertices2D(3, second, &texture), nullptr);
    // Same shader, no texture: the batch goes on.
    ASSERT_NE(canvas.AllocTriangleVertices2D(3, second, nullptr), nullptr);
    TFakeDynamicMesh* mesh = Mesh(TDxCanvasManager::BatchTriangles2D);
    EXPECT_TRUE(mesh->draws.empty());
    ASSERT_NE(canvas.AllocTriangleVertices2D(3, first, nullptr), nullptr);
    ASSERT_EQ(mesh->draws.size(), 1u);
    // Both allocations of three went out in one draw, before the new shader took the batch.
    EXPECT_EQ(mesh->draws[0].vertices.size(), 6u);
    EXPECT_EQ(mesh->draws[0].shader, second);
    // The batch's texture sat in slot 0 while it drew, and left again.
    EXPECT_EQ(mesh->draws[0].slot0, &texture);
    EXPECT_EQ(second->aTexture[0], &before);
    // The mesh already carries the new shader, ready for the three vertices just allocated.
    EXPECT_EQ(mesh->pShader, first);
}

// Lines may be gathered while no scene is open, but they cannot be drawn. What happens to them
// depends on who finds them: an aperture change logs an error, a flush does not, and both empty
// the batches.
TEST_F(TDxCanvasManagerTest, VerticesOutsideAnOpenSceneAreDropped)
{
    render.sceneOpen = 0;
    canvas.DrawLine(0, 0, 10, 10, TColor(1, 1, 1, 1));
    canvas.DrawLine3D(TVector(0, 0, 0), TVector(1, 1, 1), TColor(1, 1, 1, 1));
    // Sampled after the lines went in, so the difference counts just the reset made by the drop.
    const int resets = Mesh(0)->resets;
    canvas.SetApertureSize(100.0f, 100.0f, 0);
    // Two batches held lines, yet the error is logged once for the whole change.
    EXPECT_EQ(LogLines("TDxCanvasManager::_SetApertureSize(): error: render data but not in render begin").size(),
              1u);
    EXPECT_EQ(canvas.GetBatch(0).count, 0);
    EXPECT_EQ(canvas.GetBatch(1).count, 0);
    EXPECT_EQ(Mesh(0)->resets, resets + 1);
    // A flush outside the scene drops silently; nothing was ever drawn.
    canvas.DrawLine(0, 0, 10, 10, TColor(1, 1, 1, 1));
    canvas.Flush();
    EXPECT_EQ(canvas.GetBatch(0).count, 0);
    EXPECT_TRUE(Mesh(0)->draws.empty());
    canvas.SetApertureSize(200.0f, 100.0f, 0);
    // The flush has already emptied the batches, so this change finds nothing to lose and adds no
    // second error.
    EXPECT_EQ(LogLines("render data but not in render begin").size(), 1u);

    // Inside a scene the aperture change draws what the batches hold.
    render.sceneOpen = 1;
    canvas.DrawLine(0, 0, 10, 10, TColor(1, 1, 1, 1));
    canvas.SetApertureSize(300.0f, 100.0f, 0);
    // This is the first draw the mesh has seen, which also shows that the lines dropped earlier
    // did not come back.
    EXPECT_EQ(Mesh(0)->draws.size(), 1u);
    EXPECT_EQ(LogLines("render data but not in render begin").size(), 1u);
}

// A batch with vertices keeps a pointer into its mesh's memory. Losing the device ends that
// memory, so pointer and count are cleared together, and the next flush has nothing to draw.
TEST_F(TDxCanvasManagerTest, ALostDeviceTakesWhatTheBatchesHold)
{
    canvas.DrawLine(0, 0, 10, 10, TColor(1, 1, 1, 1));
    ASSERT_NE(canvas.GetBatch(0).pVertices, nullptr);
    canvas.OnDeviceLost();
    EXPECT_EQ(canvas.GetBatch(0).pVertices, nullptr);
    EXPECT_EQ(canvas.GetBatch(0).count, 0);
    canvas.Flush();
    EXPECT_TRUE(Mesh(0)->draws.empty());
}

// Before binding, the colour pointer is null. The expected names follow the batch order: lines in
// 2D and 3D, then triangles in 2D and 3D.
TEST_F(TDxCanvasManagerTest, ClusterLoadBindsTheColourAndTheBatchShaders)
{
    EXPECT_EQ(canvas.GetCanvasColor(), nullptr);
    canvas.EnsureBound();
    EXPECT_EQ(canvas.GetCanvasColor(), &shaders.canvasColor);
    const char* expected[] = {"Shader_canvas2dline", "Shader_canvas3dline", "Shader_canvas2d", "Shader_canvas3d"};
    for (int i = 0; i < TDxCanvasManager::BatchCount; ++i)
        EXPECT_EQ(Mesh(i)->pShader, shaders.FindShader(TName(expected[i]))) << i;
    // Kinds without a number of their own are the plain canvas shader.
    EXPECT_EQ(canvas.GetShader(0), shaders.FindShader(TName("Shader_canvas")));
    EXPECT_EQ(canvas.GetShader(12), canvas.GetShader(0));
    EXPECT_EQ(canvas.GetShader(-3), canvas.GetShader(0));
    // Kind 8 does not fall back to the plain shader; it gives null here, so a caller has to be
    // ready for that.
    EXPECT_EQ(canvas.GetShader(8), nullptr);
    TTexture texture;
    texture.state = TResource::StateLoaded;
    TShader* shader = canvas.GetTextureShader(&texture, 5);
    // The texture goes into slot 0 of the returned shader itself, and bit 0 of the mask marks that
    // slot as filled.
    EXPECT_EQ(shader->aTexture[0], &texture);
    EXPECT_EQ(shader->textureMask & 1u, 1u);

    // Shapes draw with "CanvasColor" white; SetColor writes it.
    canvas.SetColor(TColor(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(shaders.canvasColor.value[2], 0.75f);
    // Adding the line is enough to turn the colour white again; no flush is needed.
    canvas.DrawLine(0, 0, 1, 1, TColor(1, 0, 0, 1));
    EXPECT_EQ(shaders.canvasColor.value[2], 1.0f);

    // Unloading forgets the colour and what the batches held.
    canvas.OnClusterUnload();
    // The line drawn above was still waiting in batch 0; unloading discards it and takes the
    // shader from the mesh.
    EXPECT_EQ(canvas.GetCanvasColor(), nullptr);
    EXPECT_EQ(canvas.GetBatch(0).count, 0);
    EXPECT_EQ(Mesh(0)->pShader, nullptr);
}

TEST_F(TDxCanvasManagerTest, FatalPaths)
{
    EXPECT_FATAL(canvas.GetShader(2), "TDxCanvasManager::GetShader", "unimplemented");
    // Without the shared parameter there is no colour to bind, and the cluster load stops the
    // program instead of going on without one.
    shaders.declared = false;
    EXPECT_FATAL(canvas.OnClusterLoad(), "TDxCanvasManager::OnClusterLoad",
                 "'CanvasColor' undeclared shared shader manager parameter");
}

// The plugin is looked up by type and name in a registry made just for this. It is used after that
// registry is deleted, so it must not belong to it.
TEST_F(TDxCanvasManagerTest, TheScreenMatrixPluginWritesTheThreeVectors)
{
    TPluginRegistry* previous = g_PluginRegistry;
    g_PluginRegistry = TrackedNew<TPluginRegistry>();
    TPlugin* plugin = g_PluginRegistry->Find(TName("TShaderParameterPlugin"), TName("TScreenMatrix"));
    TrackedDelete(g_PluginRegistry);
    // The old registry is put back before the ASSERT, which would otherwise leave the global
    // pointing at a deleted one on failure.
    g_PluginRegistry = previous;
    ASSERT_NE(plugin, nullptr);
    canvas.SetApertureSize(100.0f, 50.0f, 0);
    TFakeParameter parameter;
    // Everything but the parameter is null, so the plugin has to work from the parameter and the
    // shared vectors alone.
    static_cast<TShaderParameterPlugin*>(plugin)->SetParameter(nullptr, nullptr, &parameter, nullptr, nullptr);
    // Three vectors of four floats make twelve. The third starts at index 8 and holds the
    // aperture's scales: 1 / 100 = 0.01 and, at index 10, -1 / 50 = -0.02.
    ASSERT_EQ(parameter.array.size(), 12u);
    EXPECT_FLOAT_EQ(parameter.array[8], 0.01f);
    EXPECT_FLOAT_EQ(parameter.array[10], -0.02f);
}

} // namespace
