// The day and night update: sun, light, colour keys, clouds and stars.
#include "qgame/atmosphere/TAtmosphereManager.h"

#include "core/cluster/ClassNames.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/render/scene/TLight.h"
#include "engine/render/scene/TLightManager.h"
#include "engine/system/nodes/TNode.h"
#include "qgame/atmosphere/AtmosphereParameters.h"

#include <algorithm>
#include <cmath>

namespace {

// The negative sign puts the sun opposite to the direction that row 2 of the rotations gives. The
// x and z offsets alone span 200 units, so with y added the sun stands up to about 245 units from
// the camera.
constexpr float SunDistance = -200.0f;

// The result's w is fixed at 1 and the w of both inputs is ignored, so every colour blended here
// has w = 1.
TVector Lerp(const TVector& a, const TVector& b, float f)
{
    return TVector(a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f, 1.0f);
}

// Returns a reference, so the fallback is a static that outlives the call. Without a main camera
// or its node the viewer counts as standing at the origin with an unrotated view.
const TMatrix& CameraMatrix()
{
    static const TMatrix identity(1.0f);
    TCamera* camera = g_CameraManager ? g_CameraManager->GetMainCamera() : nullptr;
    return camera && camera->pNode ? camera->pNode->worldMatrix : identity;
}

TVector Translation(const TMatrix& m)
{
    return TVector(m.m[12], m.m[13], m.m[14]);
}

// Rows 0 and 2 of a sprite that faces the viewer from position, with up u:
// row 0 = u x v, row 2 = row 0 x v (v from the sprite to the viewer; neither
// normalised); row 1 is kept.
void FaceViewer(TMatrix* matrix, const TVector& position, const TVector& viewer, const TVector& up)
{
    TVector v = TVector::Subtract(viewer, position);
    v.Normalize();
    // Since v has unit length, both rows get the length |u| times the sine of the angle between u
    // and v. A sprite seen at 30 degrees from a unit up is drawn at half scale on these rows, and
    // one seen straight along up collapses. Row 3 is not written, so the caller keeps or sets the
    // position.
    TVector row0 = TVector::Cross(up, v);
    row0.w = 1.0f;
    TVector row2 = TVector::Cross(row0, v);
    row2.w = 1.0f;
    matrix->SetRow(0, row0);
    matrix->SetRow(2, row2);
}

// The ambient clouds' opacity and the rain clouds' rule read the density.
float CloudFactor(float density)
{
    if (density <= 0.5f)
        return 0.0f;
    if (density > 0.6f)
        return 1.0f;
    // Linear ramp between the two limits: 0.55 gives about 0.5. The clamp absorbs rounding at the
    // ends.
    return std::clamp((density - 0.5f) * 9.999998f, 0.0f, 1.0f);
}

float NightFactor(float t)
{
    if (t < 0.21f || t > 0.81f)
        return 1.0f;
    if (t < 0.25f)
        return (0.25f - t) * 25.0f;
    if (t > 0.75f)
        return (t - 0.75f) * 16.666668f;
    return 0.0f;
}

} // namespace

void TAtmosphereManager::UpdateManager(float dt)
{
    TAtmosphereParameters& values = g_AtmosphereParameters;
    values.sunAndTime.w = timeOfDay;

    const bool dynamicSky = atmospheres.Count() > 0 && atmospheres[0].mode == TAtmosphere::ModeDynamic;
    // Without a dynamic first atmosphere, light 0 feeds the shared parameters. A dynamic sky fills
    // the same four slots from its own light in UpdateDynamicSky, so the slot order here and there
    // must match.
    if (!dynamicSky && g_LightManager && g_LightManager->GetLightCount() > 0)
    {
        TLight* light = g_LightManager->GetLight(0);
        values.params[1] = light->pNode ? light->pNode->worldMatrix.GetRow(2) : TVector(0.0f, 0.0f, 0.0f, 0.0f);
        values.params[2] = light->colors[0];
        values.params[3] = light->colors[1];
        values.params[4] = light->colors[3];
    }

    for (int i = 0; i < changes.Count(); ++i)
        changes[i].Update(dt);

    // Runs after the changes, so whatever they alter counts in the same frame. The dynamic skies
    // write the same global parameters; with several of them the last one wins.
    for (int i = 0; i < atmospheres.Count(); ++i)
        if (atmospheres[i].mode == TAtmosphere::ModeDynamic)
            UpdateDynamicSky(atmospheres[i], dt);
}

void TAtmosphereManager::UpdateDynamicSky(TAtmosphere& sky, float dt)
{
    TAtmosphereParameters& values = g_AtmosphereParameters;
    const float t = timeOfDay;
    const TMatrix& camera = CameraMatrix();
    const TVector c = Translation(camera);

    // Must come before the density is read, so that a density altered by the override counts. The
    // copy d then serves all the cloud decisions of this pass.
    _ApplyOverride();
    const float d = cloudDensity;

    // Stays the identity without a sun, which leaves the stars unrotated.
    TMatrix starRotation(1.0f);
    if (sky.pSun)
    {
        // Degrees: one full turn for t from 0 to 1, so t = 0.25 gives 90. The star field turns
        // with the same yaw.
        const float yaw = t * 360.0f;
        TMatrix ry;
        ry.SetRotationY(yaw);
        values.sunAndTime.x = SunDistance * ry.m[8];
        values.sunAndTime.z = SunDistance * ry.m[10];
        starRotation = TMatrix::MultiplyAffine(ry, sky.starBase);

        // Equals -45 times the cosine of yaw: -45 degrees at t = 0, 0 at 0.25, 45 at 0.5 and 0
        // again at 0.75. The sun's height offset thus crosses zero inside the dawn and dusk limits
        // of NightFactor.
        const float pitch = 45.0f * std::sin(yaw * 0.017453292f - 1.5707964f);
        TMatrix rx;
        rx.SetRotationX(pitch);
        values.sunAndTime.y = SunDistance * rx.m[9];

        TSkyElement& sun = *sky.pSun;
        // The offset is added to the camera position, so the sun keeps its distance however far
        // the viewer travels.
        const TVector sunPosition(c.x + values.sunAndTime.x, c.y + values.sunAndTime.y, c.z + values.sunAndTime.z);
        // Work on a copy: FaceViewer leaves row 1 as it is in placement, and placement itself must
        // stay unchanged because its row 1 is read again below for lightDirection.
        sun.drawing = sun.placement;
        FaceViewer(&sun.drawing, sunPosition, c, camera.GetRow(1));
        sun.drawing.SetRow(3, sunPosition);

        if (sky.pLight)
        {
            TMatrix lightMatrix;
            lightMatrix.SetRotationPitchYaw(pitch, yaw);
            lightMatrix.SetRow(3, TVector(0.0f, 0.0f, 0.0f, 1.0f));
            sky.pLight->SetWorldTransform(lightMatrix, TName());

            // Blend the two keys around t; the last key stands alone at t = 1,
            // and a count of 0 reads keys 0 and 1.
            const int count = sky.colorKeyCount;
            // With 5 keys and t = 0.6, n is 4 and position 2.4, so keys 2 and 3 are blended with f
            // = 0.4.
            const float n = static_cast<float>(count - 1);
            float position = n * t;
            // The outer max has to come last: with a count of 0, n is -1 and min yields -1, which
            // max lifts to index 0. std::clamp would be undefined with such bounds.
            position = std::max(std::min(position, n), 0.0f);
            const int i = static_cast<int>(position);
            const int j = i + 1 == count ? i : i + 1;
            const float f = position - std::floor(position);
            const TVector L = Lerp(sky.aColorKey1[i], sky.aColorKey1[j], f);
            const TVector M = Lerp(sky.aColorKey2[i], sky.aColorKey2[j], f);
            const TVector N = Lerp(sky.aColorKey3[i], sky.aColorKey3[j], f);
            values.lightColor = L;

            // Q is the second key colour up to a density of 0.5, the first key colour above 0.6,
            // and an even mix at about 0.55.
            const float k = CloudFactor(d);
            const TVector Q(k * L.x + (1.0f - k) * M.x, k * L.y + (1.0f - k) * M.y, k * L.z + (1.0f - k) * M.z,
                            k * L.w + (1.0f - k) * M.w);
            // The light object is optional; without one the colours still reach the shared
            // parameters below.
            if (auto* light = static_cast<TLight*>(sky.pLight->FindObject(ClassNames::TLight)))
            {
                TLight::SetColor(L, light);
                TLight::SetColor3(L, light);
                TLight::SetColor2(N, light);
                TLight::SetColor4(Q, light);
            }
            TVector direction = sky.pLight->worldMatrix.GetRow(2);
            direction.w = 0.0f;
            values.params[1] = direction;
            values.params[2] = L;
            values.params[3] = N;
            values.params[4] = Q;
        }
    }

    if (sky.pSun)
    {
        // The xyz part comes from the up row of the sun's placement, not from the light node; w
        // separately carries the night factor, which is written even without a sun.
        const TVector up = sky.pSun->placement.GetRow(1);
        values.lightDirection.x = up.x;
        values.lightDirection.y = up.y;
        values.lightDirection.z = up.z;
    }
    values.lightDirection.w = NightFactor(t);

    if (d > 0.5f)
    {
        // Uses 60 percent of the light colour set above. When the sky has no sun or light,
        // lightColor still holds its earlier value.
        values.atmosphereColor.x = 0.6f * values.lightColor.x;
        values.atmosphereColor.y = 0.6f * values.lightColor.y;
        values.atmosphereColor.z = 0.6f * values.lightColor.z;
        values.atmosphereColor.w = d > 0.6f ? 1.0f : (d - 0.5f) * 10.0f;
    }
    else
    {
        // Clearing w is enough to mark no cover; xyz keep their last values.
        values.atmosphereColor.w = 0.0f;
    }

    for (int e = 0; e < sky.aAmbientCloud.count; ++e)
    {
        TSkyElement* cloud = sky.aAmbientCloud.items[e];
        if (!cloud)
            continue;
        // Points at the translation row, so row[0], row[1] and row[2] are x, y and z and writes go
        // straight into the matrix.
        float* row = &cloud->placement.m[12];
        row[0] += dt * sky.ambientSpeed;
        // The wrap restarts at the exact negative limit and drops any overshoot. It tests the
        // positive side alone, so it relies on a positive speed.
        if (row[0] > sky.ambientWrapDistance)
            row[0] = -sky.ambientWrapDistance;
        // Dome shape: full height at distance 0, zero at ambientRadius, negative beyond it; the
        // radius must not be 0. The distance includes the y of the previous update, so the new
        // height depends on the old one too.
        row[1] = (1.0f - std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]) / sky.ambientRadius) *
                 sky.ambientHeight;
    }

    const TVector worldUp(0.0f, 1.0f, 0.0f);
    for (int e = 0; e < sky.aRainCloud.count; ++e)
    {
        TSkyElement* cloud = sky.aRainCloud.items[e];
        if (!cloud)
            continue;
        float* row = &cloud->placement.m[12];
        row[0] += dt * sky.rainSpeed;
        if (row[0] > sky.rainWrapDistance)
        {
            // Rain clouds appear and vanish only as they re-enter.
            row[0] = -sky.rainWrapDistance;
            cloud->visible = d >= 0.5f ? 1 : 0;
        }
        // Here the distance uses x and z alone: half of rainRadius out, the cloud sits at half of
        // rainHeight.
        row[1] = (1.0f - std::sqrt(row[0] * row[0] + row[2] * row[2]) / sky.rainRadius) * sky.rainHeight;
        // Called after the move, so it turns the cloud from its new position. Rows 1 and 3
        // survive, which lets placement be rewritten in place each frame.
        FaceViewer(&cloud->placement, Translation(cloud->placement), c, worldUp);
    }

    const TVector cameraUp = camera.GetRow(1);
    for (int e = 0; e < sky.aSkyElement.count; ++e)
    {
        TSkyElement* element = sky.aSkyElement.items[e];
        if (!element)
            continue;
        float* row = &element->placement.m[12];
        row[0] += dt * 60.0f;
        if (row[0] > 20000.0f)
            row[0] = -20000.0f;
        // The factor is 1 / 30000, so a distance of 15000 gives a height of 1000. As for the
        // ambient clouds, the old y takes part.
        row[1] = (1.0f - std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]) * 0.000033333334f) * 2000.0f;
        FaceViewer(&element->placement, Translation(element->placement), c, cameraUp);
    }

    for (int e = 0; e < sky.aStars.count; ++e)
    {
        TSkyElement* star = sky.aStars.items[e];
        if (!star)
            continue;
        // Each frame starts again from basePosition, so rotation does not accumulate. The camera
        // position is added after the rotation; added before, it would be rotated as well and the
        // stars would not stay centred on the viewer.
        star->placement.SetRow(3, star->basePosition);
        star->drawing = TMatrix::MultiplyAffine(star->placement, starRotation);
        star->drawing.m[12] += c.x;
        star->drawing.m[13] += c.y;
        star->drawing.m[14] += c.z;
    }
}
