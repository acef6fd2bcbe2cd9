// Drawing one flare: the occlusion test and fade, the cone, the sprite axes
// and its six vertices in the batch.
#include "core/math/TMatrix.h"
#include "core/system/TSystemLog.h"
#include "core/system/TTimer.h"
#include "engine/render/scene/TCamera.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/render/device/TRenderQuery.h"
#include "engine/render/materials/TShader.h"
#include "engine/system/nodes/TNode.h"
#include "qgame/effects/TLensFlare.h"
#include "qgame/effects/TLensFlareManager.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int OcclusionQueryType = 4;
constexpr int CreateAutomatic = -1;
// Canvas shader kinds of the blend modes 0, 1 and 2.
constexpr int BlendShaderKinds[] = {8, 10, 11};
// Taken from the table, so DrawFlare's range check follows when a kind is added.
constexpr int BlendModeCount = static_cast<int>(sizeof(BlendShaderKinds) / sizeof(BlendShaderKinds[0]));

// Reads one row of the matrix: axis 1 is m[4] to m[6], and axis 3 is the translation in m[12] to
// m[14].
TVector Axis(const TMatrix& m, int axis)
{
    return TVector(m.m[axis * 4], m.m[axis * 4 + 1], m.m[axis * 4 + 2]);
}

TVector Position(const TMatrix& m)
{
    return Axis(m, 3);
}

// a + b x u + c x v.
TVector Combine(const TVector& a, const TVector& u, float b, const TVector& v, float c)
{
    return TVector(a.x + u.x * b + v.x * c, a.y + u.y * b + v.y * c, a.z + u.z * b + v.z * c);
}

// Only x and y count here, because the points compared are screen positions.
float Side(const TVector& a, const TVector& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Heron's formula on the screen positions.
float TriangleArea(const TVector& a, const TVector& b, const TVector& c)
{
    const float ab = Side(a, b);
    const float bc = Side(b, c);
    const float ca = Side(c, a);
    const float s = (ab + bc + ca) * 0.5f;
    // Rounding can push the product of a flat triangle slightly below 0, and the clamp keeps the
    // root from becoming NaN. Sides 3, 4 and 5 give s = 6 and the root of 6 x 3 x 2 x 1 = 36, an
    // area of 6.
    return std::sqrt(std::max(0.0f, s * (s - ab) * (s - bc) * (s - ca)));
}

// The four corners of the square centre +/- size x right +/- size x up, in
// the order that makes the triangles (0, 1, 2) and (0, 2, 3).
void SquareCorners(const TVector& centre, const TVector& right, const TVector& up, float size, TVector corners[4])
{
    corners[0] = Combine(centre, right, -size, up, -size);
    corners[1] = Combine(centre, right, size, up, -size);
    corners[2] = Combine(centre, right, size, up, size);
    corners[3] = Combine(centre, right, -size, up, size);
}

// The brightness of the view direction d (a cosine) within the cones.
float ConeFactor(float d, float fullCone, float zeroCone)
{
    // This test comes first so that equal cones form a hard edge: a cosine at or above them gives
    // 1, one below gives 0, and the division is not reached. With a full cone of 0.9 and a zero
    // cone of 0.5, a cosine of 0.7 gives 0.2 / 0.4 = 0.5.
    if (d >= fullCone)
        return 1.0f;
    if (d < zeroCone)
        return 0.0f;
    // Here zeroCone <= d < fullCone, so the span is not 0.
    return (d - zeroCone) / (fullCone - zeroCone);
}

} // namespace

void TLensFlareManager::DrawFlare(TLensFlare& flare, const TCamera& camera)
{
    if (!flare.pNode || !flare.pNode->IsEnabled() || !camera.pNode)
        return;
    // The blend mode indexes BlendShaderKinds just below, so a value outside the table has to
    // leave here.
    if (flare.facingMode < TLensFlare::FacingCamera || flare.facingMode > TLensFlare::FacingUpright ||
        flare.blendMode < 0 || flare.blendMode >= BlendModeCount)
        return;
    TShader* shader = g_CanvasManager ? g_CanvasManager->GetShader(BlendShaderKinds[flare.blendMode]) : nullptr;
    // No sprite is drawn without a shader.
    if (!shader)
        return;
    // Comes after the other checks, so a flare that cannot draw neither creates a query nor issues
    // a test.
    if (!_Occlusion(flare, camera))
        return;
    _DrawSprite(flare, camera, shader);
}

// Works across frames: it reads the count of a test issued by an earlier call, fades towards it,
// and issues the next test once the query is idle. A result that is not ready is not waited for
// and leaves the visibility as it was. Where no measurement is possible the visibility becomes 1,
// so the flare shows unoccluded.
bool TLensFlareManager::_Occlusion(TLensFlare& flare, const TCamera& camera)
{
    const float size = flare.testSize;
    TShader* testShader = occlusionShader.GetAs<TShader>();
    // Without a test square to draw there is nothing to measure.
    if (size <= 0.0f || !testShader || !g_CanvasManager || !g_DeviceManager)
    {
        flare.visibility = 1.0f;
        return true;
    }
    // Marks a query made in this call. It has no count to report yet, so the flare starts at full
    // visibility and fades from there when the first result arrives.
    bool fresh = false;
    if (!flare.pQuery)
    {
        flare.pQuery = g_DeviceManager->CreateRenderQuery(OcclusionQueryType, CreateAutomatic);
        fresh = true;
    }
    TRenderQuery* query = flare.pQuery;
    if (!query)
    {
        flare.visibility = 1.0f;
        return true;
    }
    if (query->GetState() == TRenderQuery::StateIssued)
    {
        uint32_t pixels = 0;
        if (query->GetData(&pixels, sizeof(pixels), 1) == 0)
        {
            const TMatrix& view = camera.pNode->worldMatrix;
            TVector corners[4];
            SquareCorners(Position(flare.pNode->worldMatrix), Axis(view, 0), Axis(view, 1), size, corners);
            TVector screen[4];
            for (int i = 0; i < 4; ++i)
            {
                screen[i] = camera.WorldToScreen(corners[i]);
                // A corner with w at or below 0 has no usable screen position, so no area can be
                // formed. The flare is skipped with its visibility unchanged, and this call issues
                // no new test.
                if (screen[i].w <= 0.0f)
                    return false;
            }
            // The two triangles share the diagonal from corner 0 to corner 2 and together cover
            // the projected square.
            const float area =
                TriangleArea(screen[0], screen[1], screen[2]) + TriangleArea(screen[0], screen[2], screen[3]);
            // An area of 400 with 200 counted pixels gives 200 / 400 x 1.05 = 0.525, while all 400
            // give 1.05, clamped to 1. A square seen with no area counts as hidden, which also
            // avoids dividing by 0.
            const float measured =
                area > 0.0f ? std::clamp(static_cast<float>(pixels) / area * PixelFactor, 0.0f, 1.0f) : 0.0f;
            _Fade(flare, measured);
        }
    }
    else if (fresh)
        flare.visibility = 1.0f;
    // The state is asked again because reading the result above may have changed it. A query still
    // waiting for its result must not be begun a second time.
    if (query->GetState() == TRenderQuery::StateIdle)
        _IssueTest(flare, camera, testShader);
    return true;
}

// Moves linearly, so a full change from 0 to 1 takes the fade time, and the min or max stops it at
// the measured value. With a fade-out time of 0.5, a frame time of 0.1 and a measured 0.3, a
// visibility of 1 drops by 0.2 to 0.8. A fade time of 0 or less jumps straight to the measured
// value; without a timer the step is 0.
void TLensFlareManager::_Fade(TLensFlare& flare, float measured)
{
    const float dt = g_Timer ? g_Timer->GetFrameTime() : 0.0f;
    float visibility = flare.visibility;
    if (measured < visibility)
        visibility = flare.fadeOutTime > 0.0f ? std::max(measured, visibility - dt / flare.fadeOutTime) : measured;
    else if (measured > visibility)
        visibility = flare.fadeInTime > 0.0f ? std::min(measured, visibility + dt / flare.fadeInTime) : measured;
    flare.visibility = std::clamp(visibility, 0.0f, 1.0f);
}

void TLensFlareManager::_IssueTest(TLensFlare& flare, const TCamera& camera, TShader* testShader)
{
    const TMatrix& world = flare.pNode->worldMatrix;
    const TVector& offset = flare.testOffset;
    // The offset is given in the node's space: its components run along the node's three axes, and
    // the translation is added last.
    const TVector centre(offset.x * world.m[0] + offset.y * world.m[4] + offset.z * world.m[8] + world.m[12],
                         offset.x * world.m[1] + offset.y * world.m[5] + offset.z * world.m[9] + world.m[13],
                         offset.x * world.m[2] + offset.y * world.m[6] + offset.z * world.m[10] + world.m[14]);
    const TMatrix& view = camera.pNode->worldMatrix;
    TVector corners[4];
    SquareCorners(centre, Axis(view, 0), Axis(view, 1), flare.testSize, corners);
    const int order[6] = {0, 1, 2, 0, 2, 3};
    TCanvasVertex vertices[6];
    for (int i = 0; i < 6; ++i)
    {
        const TVector& corner = corners[order[i]];
        vertices[i] = TCanvasVertex{corner.x, corner.y, corner.z, 0.0f, 0.0f, 0xFFFFFFFFu};
    }
    // The count must cover this square alone. RenderManager has flushed the canvas beforehand, and
    // the flush before End sends the square's vertices out while the query is still counting.
    flare.pQuery->Begin();
    g_CanvasManager->DrawTexturedVertices(6, vertices, testShader);
    g_CanvasManager->Flush();
    flare.pQuery->End();
}

void TLensFlareManager::_DrawSprite(TLensFlare& flare, const TCamera& camera, TShader* shader)
{
    const TMatrix& world = flare.pNode->worldMatrix;
    const TMatrix& view = camera.pNode->worldMatrix;
    const TVector p = Position(world);
    // Points from the flare towards the camera.
    const TVector e = TVector::Normalized(TVector::Subtract(Position(view), p));
    const TVector up = Axis(view, 1);
    const TVector nodeZ = TVector::Normalized(Axis(world, 2));
    // The cosine is 1 when the camera lies straight along the node's z axis, and falls as it moves
    // aside.
    const float alpha =
        ConeFactor(TVector::Dot(e, nodeZ), flare.fullCone, flare.zeroCone) * flare.visibility;

    TVector a;
    TVector b;
    switch (flare.facingMode)
    {
    case TLensFlare::FacingCamera:
        // Both axes lie across the view direction. With up = (0, 1, 0) and e = (0, 0, 1), a is (1,
        // 0, 0) and b is (0, -1, 0), so b runs against the camera's up.
        a = TVector::Cross(up, e);
        b = TVector::Cross(a, e);
        break;
    case TLensFlare::FacingNode:
        a = TVector::Normalized(Axis(world, 0));
        b = nodeZ;
        break;
    // DrawFlare has already turned away unknown modes, so only the upright facing arrives here: a
    // turns with the camera while b stays on the node's z axis.
    default:
        a = TVector::Cross(up, e);
        b = nodeZ;
        break;
    }

    // The batch holds one shader and one texture at a time, so vertices gathered under the old
    // pair must go out before either changes. Neighbouring flares that share both stay in one
    // batch.
    if (shader != batch.GetShader() || flare.pTexture != batch.GetTexture())
    {
        if (batch.GetShader())
            batch.Flush();
        batch.SetShader(shader);
        batch.SetTexture(flare.pTexture);
    }
    // Each sprite takes six vertices, so the batch's capacity of 3072 equals 512 sprites.
    TPosTexColorVertex* room = batch.Reserve(6);
    if (!room)
    {
        LOG_ERROR("TLensFlareManager::RenderManager(): error: ", "no batch region could be locked; flares skipped");
        lockFailed = true;
        return;
    }
    // The factor shrinks the sprite as well as its opacity. Width and height are half extents:
    // along a unit axis, a width of 2 at alpha 0.5 reaches 1 to either side.
    const float sx = flare.width * alpha;
    const float sy = flare.height * alpha;
    const TColor& c = flare.color;
    const uint32_t color = TColor(c.r, c.g, c.b, c.a * alpha).ToARGB();
    const TVector first = Combine(p, a, -sx, b, sy);
    const TVector second = Combine(p, a, sx, b, sy);
    const TVector third = Combine(p, a, sx, b, -sy);
    const TVector fourth = Combine(p, a, -sx, b, -sy);
    // Two triangles, first-second-third and first-third-fourth, share a diagonal; the +b edge
    // takes the texture's v of 1.
    room[0].Set(first, 0.0f, 1.0f, color);
    room[1].Set(second, 1.0f, 1.0f, color);
    room[2].Set(third, 1.0f, 0.0f, color);
    room[3].Set(first, 0.0f, 1.0f, color);
    room[4].Set(third, 1.0f, 0.0f, color);
    room[5].Set(fourth, 0.0f, 0.0f, color);
}
