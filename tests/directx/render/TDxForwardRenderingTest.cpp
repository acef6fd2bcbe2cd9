// The forward renderer on the real back end with the shipped light shaders:
// the program's renderer draws a viewport of one render scene whose meshes
// (lit vertex format) are lit by the light manager's lights, and the frame
// is read back.
#include "DxForwardSceneFixture.h"

#include "engine/render/imposters/TImposter.h"
#include "engine/render/imposters/TImposterData.h"
#include "engine/render/imposters/TImposterManager.h"

#include <cmath>
#include <vector>

namespace {

using TDxForwardRenderingTest = DxForwardSceneTest;

// Seen from above the +x, +z corner: the face towards the light is lit by
// N.L times its colour texture, the face away from it stays black, the
// background keeps the clear colour; a second light adds onto the first.
TEST_F(TDxForwardRenderingTest, ADirectionalLightLightsTheFacesTurnedTowardsIt)
{
    TMaterial material;
    material.aTexture[0] = Texture(0xFFFF8040);
    material.UpdateTextureMask();
    AddMesh("MeshData_forward_box", Box(), &material);
    Look(TVector(3.0f, 2.5f, 3.5f), TVector(0.0f, 0.0f, 0.0f));
    const TVector texture(1.0f, 128.0f / 255.0f, 64.0f / 255.0f);

    // Towards the light: (1, 0, -1); the +x face is turned to it by 45
    // degrees, the +z face away from it.
    const TVector towards = Unit(TVector(1.0f, 0.0f, -1.0f, 0.0f));
    AddLight(TLight::KindDirectional, Facing(TVector(5.0f, 0.0f, -5.0f), TVector(-towards.x, 0.0f, -towards.z)),
             TVector(1.0f, 1.0f, 1.0f, 1.0f));
    std::vector<uint32_t> pixels = Frame();
    const float lambert = Dot(towards, TVector(1.0f, 0.0f, 0.0f));
    ExpectColour(At(pixels, TVector(1.0f, -0.2f, 0.2f)), lambert * texture.x, lambert * texture.y,
                 lambert * texture.z, "the face towards the light");
    ExpectColour(At(pixels, TVector(0.2f, -0.2f, 1.0f)), 0.0f, 0.0f, 0.0f, "the face away from the light");
    ExpectColour(At(pixels, TVector(0.2f, 1.0f, 0.2f)), 0.0f, 0.0f, 0.0f, "the face along the light");
    EXPECT_EQ(pixels[0], background);
    EXPECT_EQ(pixels[Width - 1], background);

    // A green light from +z at half strength adds onto the +z face only.
    TLight& second = AddLight(TLight::KindDirectional, Facing(TVector(0.0f, 0.0f, 5.0f), TVector(0.0f, 0.0f, -1.0f)),
                              TVector(0.0f, 1.0f, 0.0f, 1.0f));
    second.multiplier = 0.5f;
    pixels = Frame();
    ExpectColour(At(pixels, TVector(1.0f, -0.2f, 0.2f)), lambert * texture.x, lambert * texture.y,
                 lambert * texture.z, "the face lit by the first light");
    ExpectColour(At(pixels, TVector(0.2f, -0.2f, 1.0f)), 0.0f, 0.5f * texture.y, 0.0f, "the face lit by the second");
    EXPECT_EQ(pixels[0], background);
}

// A spot light over a floor that a dim sun lights from straight above: the
// floor inside the spot's cone gets the spot's light on top of the sun's,
// falling off with N.L and distance; outside it, the sun's alone.
TEST_F(TDxForwardRenderingTest, ASpotLightLightsTheFloorInsideItsConeOnly)
{
    std::vector<TLitVertex> floor = {{-5, 0, -5, 0, 1, 0, 0, 0}, {5, 0, -5, 0, 1, 0, 1, 0},
                                     {5, 0, 5, 0, 1, 0, 1, 1},   {-5, 0, 5, 0, 1, 0, 0, 1}};
    AddMesh("MeshData_forward_floor", floor, nullptr);
    Look(TVector(0.0f, 6.0f, -0.5f), TVector(0.0f, 0.0f, 0.0f));
    const float sun = 0.2f;
    AddLight(TLight::KindDirectional, Facing(TVector(0.0f, 10.0f, 0.0f), TVector(0.0f, -1.0f, 0.0f)),
             TVector(sun, sun, sun, 1.0f));
    const float height = 4.0f, reach = 20.0f;
    const float halfAngle = 30.0f * 3.14159265f / 180.0f;
    TLight& spot = AddLight(TLight::KindSpot, Facing(TVector(0.0f, height, 0.0f), TVector(0.0f, -1.0f, 0.0f)),
                            TVector(1.0f, 0.5f, 0.0f, 1.0f));
    // The renderer's reach test and the shader's range.
    spot.shadowDistance = reach;
    spot.lighting[0] = TVector(reach, 0.0f, 0.0f, 0.0f);
    spot.cone[0] = spot.cone[1] = 30.0f;
    // A hard edge at 30 degrees: outer and inner cosines alike.
    spot.lighting[1] = TVector(std::cos(halfAngle), std::cos(halfAngle), 0.0f, 0.0f);
    const std::vector<uint32_t> pixels = Frame();

    // The light falls on a point x along the floor at cos = h / d, from
    // d = sqrt(h^2 + x^2), with the falloff (1 - d / reach)^2.
    for (float x : {0.0f, 1.5f})
    {
        const float d = std::sqrt(height * height + x * x);
        const float falloff = (1.0f - d / reach) * (1.0f - d / reach);
        const float light = height / d * falloff;
        ExpectColour(At(pixels, TVector(x, 0.0f, 0.0f)), sun + light, sun + 0.5f * light, sun, "inside the cone");
    }
    // tan 30 x 4 = 2.3: these lie outside.
    for (const TVector& outside : {TVector(3.2f, 0.0f, 0.0f), TVector(-2.2f, 0.0f, 2.2f)})
        ExpectColour(At(pixels, outside), sun, sun, sun, "outside the cone");
}

// An imposter quad standing at the origin, turned to +z, is drawn by the
// imposter manager with the forward imposter shader in each directional
// light's pass: lit by N.L on the side the camera sees, its colour texture
// times its colour.
TEST_F(TDxForwardRenderingTest, AnImposterIsLitOnTheSideTheCameraSees)
{
    TImposterManager* previousImposters = g_ImposterManager;
    auto* imposters = TrackedNew<TImposterManager>();
    g_ImposterManager = imposters;
    Published("Shader_imposter_forwardrendering");
    g_ForwardRenderer->RefreshResources();
    TImposterData data;
    // Half width 1, height 2, position scale 1, cut-off 0.5.
    data.shaderVectors[0] = TVector(1.0f, 2.0f, 1.0f, 0.5f);
    data.pTextureColor = Texture(0xFFFF8040);
    data.bounds.AddPoint(TVector(-1.0f, 0.0f, -1.0f));
    data.bounds.AddPoint(TVector(1.0f, 2.0f, 1.0f));
    data.bounds.Update();
    imposters->SetArray(TImposterData::TypeId, &data, 1);
    imposters->OnClusterLoad();
    sceneManager.AddMethod(imposters);
    queue.flags |= TRenderQueue::FlagNotify;
    TImposter imposter;
    imposter.pImposterData = &data;
    imposter.fade = 1.0f;
    const float tint[4] = {0.5f, 1.0f, 1.0f, 1.0f};
    std::copy(tint, tint + 4, imposter.color);
    TNode node;
    node.AddObject(&imposter);
    node.SetLocalTransform(TMatrix(1.0f), TName());
    node.UpdateTransform(TName());
    imposter.SetRenderQueue(&queue);
    // A light on the camera's side lights it fully, whichever side that
    // is; one on the other side not at all.
    struct Case
    {
        float eye;
        float towards;
        float lit;
        const char* what;
    };
    for (const Case& test : {Case{4.0f, 1.0f, 1.0f, "front, lit from the front"},
                             Case{4.0f, -1.0f, 0.0f, "front, lit from behind"},
                             Case{-4.0f, -1.0f, 1.0f, "back, lit from behind"}})
    {
        Look(TVector(0.0f, 1.0f, test.eye), TVector(0.0f, 1.0f, 0.0f));
        lightCount = 0;
        AddLight(TLight::KindDirectional,
                 Facing(TVector(0.0f, 1.0f, 5.0f * test.towards), TVector(0.0f, 0.0f, -test.towards)),
                 TVector(1.0f, 1.0f, 1.0f, 1.0f));
        const std::vector<uint32_t> pixels = Frame();
        ExpectColour(At(pixels, TVector(0.0f, 1.0f, 0.0f)), test.lit * 0.5f, test.lit * 128.0f / 255.0f,
                     test.lit * 64.0f / 255.0f, test.what);
        EXPECT_EQ(pixels[0], background);
    }

    imposter.Unlink();
    imposters->SetArray(TImposterData::TypeId, nullptr, 0);
    g_ImposterManager = previousImposters;
    TrackedDelete(imposters);
}

} // namespace
