// The light list and the shapes of the enabled, flagged lights.
#include "core/math/TMatrix.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/render/scene/TLight.h"
#include "engine/render/scene/TLightManager.h"
#include "engine/system/nodes/TNode.h"
#include "qgame/debug/DebugText.h"
#include "qgame/debug/TDebugManager.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

using namespace DebugColor;

constexpr TColor ShapeColor(0.0f, 0.149f, 0.6f, 1.0f);
constexpr TColor RangeGrey(0.5f, 0.5f, 0.5f, 1.0f);
constexpr int KindNames = 6;
// Indexed by TLight's kind value, so the order of the names has to follow those values, and
// KindNames has to grow with the list.
constexpr const char* LightKindNames[KindNames] = {"ambient", "directional", "point", "spot", "area", "volume"};
constexpr float RadiansToDegrees = 180.0f / std::numbers::pi_v<float>;

// Returns a + b * scale. A scale of -1 subtracts, which the callers also use with a zero vector to
// negate a direction.
TVector Add(const TVector& a, const TVector& b, float scale)
{
    return TVector(a.x + b.x * scale, a.y + b.y * scale, a.z + b.z * scale);
}

// A flat arrow along the third axis through the point, from one length
// behind it to one ahead.
void ArrowPair(const TVector& at, const TVector& ahead, const TVector& side, float head, float scale)
{
    const TVector from = Add(at, ahead, -1.0f);
    const TVector to = Add(at, ahead, 1.0f);
    g_CanvasManager->DrawFlatArrow(from, to, side, head, ShapeColor, scale);
    g_CanvasManager->DrawFlatArrow(from, to, Add(TVector(0.0f, 0.0f, 0.0f), side, -1.0f), head, ShapeColor, scale);
}

// Draws one larger arrow pair at the light and four smaller ones 0.3 to either side along the
// first two axes. Rows 0 to 2 of the matrix are taken as the axes and row 3 as the position.
void DrawDirectional(const TMatrix& world)
{
    const TVector first = world.GetRow(0);
    const TVector second = world.GetRow(1);
    const TVector third = world.GetRow(2);
    const TVector position = world.GetRow(3);
    ArrowPair(position, third, first, 0.4f, 0.3f);
    for (const TVector& offset : {first, second})
        for (float sign : {-1.0f, 1.0f})
            ArrowPair(Add(position, offset, 0.3f * sign), third, first, 0.4f, 0.2f);
}

// Works on the canvas, not in the scene: the light's position is projected and the symbol drawn
// around it at a fixed size, whatever the distance. Just the grey circle depends on the light's
// range.
void DrawPoint(const TLight& light, const TMatrix& world)
{
    TCamera* camera = g_CameraManager ? g_CameraManager->GetActiveCamera() : nullptr;
    if (!camera)
        return;
    const TVector position = world.GetRow(3);
    const TVector screen = camera->WorldToScreen(position);
    // A depth outside 0 to 1 is not in front of the camera within its view range, and its x and y
    // would put the symbol in a misleading place.
    if (screen.z >= 1.0f || screen.z < 0.0f)
        return;
    const float x = screen.x;
    const float y = screen.y;
    g_CanvasManager->DrawCircle(x, y, 4.0f, ShapeColor);
    g_CanvasManager->DrawLine(x - 9.0f, y, x - 4.0f, y, ShapeColor);
    g_CanvasManager->DrawLine(x + 4.0f, y, x + 9.0f, y, ShapeColor);
    g_CanvasManager->DrawLine(x, y - 9.0f, x, y - 4.0f, ShapeColor);
    g_CanvasManager->DrawLine(x, y + 4.0f, x, y + 9.0f, ShapeColor);
    g_CanvasManager->DrawLine(x - 6.0f, y - 6.0f, x + 6.0f, y + 6.0f, ShapeColor);
    g_CanvasManager->DrawLine(x - 6.0f, y + 6.0f, x + 6.0f, y - 6.0f, ShapeColor);
    // The range is measured by projecting a second point, shadowDistance away along the camera's
    // own side axis. Going sideways keeps the offset from being foreshortened: a centre at (400,
    // 300) and an edge at (460, 300) give a radius of 60. A camera without a node falls back to
    // the world's x axis.
    const TVector cameraSide = camera->pNode ? camera->pNode->worldMatrix.GetRow(0) : TVector(1.0f, 0.0f, 0.0f);
    const TVector edge = camera->WorldToScreen(Add(position, cameraSide, light.shadowDistance));
    g_CanvasManager->DrawCircle(x, y, std::hypot(edge.x - x, edge.y - y), RangeGrey);
}

// Outlines both cone angles, each with a ring near the apex and one at the light's range.
void DrawSpot(const TLight& light, const TMatrix& world)
{
    const TVector first = world.GetRow(0);
    const TVector second = world.GetRow(1);
    const TVector third = world.GetRow(2);
    const TVector apex = world.GetRow(3);
    for (int outline = 0; outline < 2; ++outline)
    {
        // The cone angles are stored in radians.
        const float spread = std::tan(light.cone[outline] * 0.5f);
        for (float distance : {1.3f, light.shadowDistance})
        {
            const TVector centre = Add(apex, third, distance);
            // The stored angle spans the whole cone, so the tangent of its half is the radius per
            // unit of distance: a cone of 90 degrees has a spread of 1 and a radius of 1.3 at
            // distance 1.3.
            const float radius = distance * spread;
            TVector previous = Add(centre, first, radius);
            // Steps of 5 degrees close the ring at step 72; the last two draw its first segments
            // again. Fewer than 72 would leave a gap.
            for (int step = 1; step <= 74; ++step)
            {
                const float angle = step * 5.0f / RadiansToDegrees;
                const TVector point =
                    Add(Add(centre, first, radius * std::cos(angle)), second, radius * std::sin(angle));
                g_CanvasManager->DrawLine3D(previous, point, ShapeColor);
                previous = point;
            }
            // Four edge lines join the apex to the near ring of the first cone. The exact
            // comparison holds because the distance comes from the same literal in the loop above.
            if (outline == 0 && distance == 1.3f)
                for (const TVector& corner : {first, second})
                    for (float sign : {-1.0f, 1.0f})
                        g_CanvasManager->DrawLine3D(apex, Add(centre, corner, radius * sign), ShapeColor);
        }
    }
    // The same arrow is drawn with two different sides, so a view that sees one of them edge-on
    // can still make out the other.
    g_CanvasManager->DrawFlatArrow(apex, Add(apex, third, 1.0f), first, 0.25f, ShapeColor, 0.2f);
    g_CanvasManager->DrawFlatArrow(apex, Add(apex, third, 1.0f), second, 0.25f, ShapeColor, 0.2f);
}

} // namespace

// Every light gets a line of text, but a shape is drawn just for those that are shown and are
// directional, point or spot.
void TDebugManager::DrawLights()
{
    if (!g_LightManager)
        return;
    g_CanvasManager->SetFont(TName("Arial"), 10.0f);
    const float x = g_CanvasManager->GetApertureWidth() - 1000.0f;
    for (int i = 0; i < g_LightManager->GetLightCount(); ++i)
    {
        const TLight& light = *g_LightManager->GetLight(i);
        // A kind from data outside the table prints as "unknown".
        const char* kind = light.kind >= 0 && light.kind < KindNames ? LightKindNames[light.kind] : "unknown";
        const TColor color(light.colors[0].x, light.colors[0].y, light.colors[0].z, light.colors[0].w);
        // A light without a node can never be shown, which is what lets the code below the test
        // read the node's matrix unchecked.
        const bool shown = light.pNode && light.pNode->IsEnabled() && (light.reserved & 1) != 0;
        char text[512];
        // A missing node prints as empty text, since a null pointer must not reach %s. Overlong
        // lines are cut at the buffer's end.
        snprintf(text, sizeof(text), "%s(%s) %s col%08x rng%.1f pow%.2f int%.2f sh%d shb%.3f shrng%.1f shspl%d",
                 light.pNode ? light.pNode->name.asChar() : "", light.pNode ? light.pNode->GetPath() : "", kind,
                 color.Pack(), double(light.shadowDistance), double(light.multiplier), double(light.intensity),
                 static_cast<int>(light.castsShadow), double(light.depthBiasStep), double(light.shadowRange),
                 static_cast<int>(light.splitCount));
        // Placed by light index, so hidden lights keep their row in blue and the others do not
        // move when one is switched.
        g_CanvasManager->DrawText(x, 200.0f + 20.0f * i, shown ? White : Blue, text, 0);
        if (!shown)
            continue;
        const TMatrix& world = light.pNode->worldMatrix;
        if (light.kind == TLight::KindDirectional)
            DrawDirectional(world);
        else if (light.kind == TLight::KindPoint)
            DrawPoint(light, world);
        else if (light.kind == TLight::KindSpot)
            DrawSpot(light, world);
    }
}
