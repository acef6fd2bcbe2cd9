// The orbit cameras' presets against the level's buildings: every preset
// puts the camera where the camera's own update puts it at the start (the
// preset in the pivot's frame), and from there the machine must be in
// sight: the camera stands in no building, nor closer to one than the lens
// reaches, and the line from it to the pivot passes through none. The
// ground needs no check: the camera's update keeps it above the ground.
#include "tools/level-builder/TLevelBuilder.h"

#include "game/logic/TOrbitCamera.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// How near a wall the camera may come: its lens's near plane, with room.
constexpr float LensMargin = 0.5f;

// Where along the segment from a to b (0 to 1) it first enters the box
// [lo, hi]; -1 when it misses it.
float EnterBox(const TVector& a, const TVector& b, const float lo[3], const float hi[3])
{
    float enter = 0.0f;
    float leave = 1.0f;
    const float from[3] = {a.x, a.y, a.z};
    const float to[3] = {b.x, b.y, b.z};
    for (int k = 0; k < 3; ++k)
    {
        const float d = to[k] - from[k];
        if (d == 0.0f)
        {
            if (from[k] < lo[k] || from[k] > hi[k])
                return -1.0f;
            continue;
        }
        float t0 = (lo[k] - from[k]) / d;
        float t1 = (hi[k] - from[k]) / d;
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave)
            return -1.0f;
    }
    return enter;
}

} // namespace

void TLevelBuilder::_AddSolid(const std::string& name, int node, const float size[3], const float at[3])
{
    // The box as TLevelGeometry::AddBox makes it: centred across x and z,
    // standing on its place.
    if (node < 0)
        return;
    TLevelSolid solid{name, node, {}, {}};
    solid.lo[0] = at[0] - size[0] * 0.5f;
    solid.hi[0] = at[0] + size[0] * 0.5f;
    solid.lo[1] = at[1];
    solid.hi[1] = at[1] + size[1];
    solid.lo[2] = at[2] - size[2] * 0.5f;
    solid.hi[2] = at[2] + size[2] * 0.5f;
    solids.push_back(solid);
}

std::string TLevelBuilder::_CheckCameraPreset(const TOrbitCamera& orbit, int preset) const
{
    const TMatrix& pivotFrame = orbit.pNode->worldMatrix;
    const TVector pivot(pivotFrame.m[12], pivotFrame.m[13], pivotFrame.m[14], 1.0f);
    const TVector camera = pivotFrame.TransformPoint(orbit.aPreset[preset]);
    for (const TLevelSolid& solid : solids)
    {
        const TMatrix& frame = nodes[solid.node].worldMatrix;
        const TVector from = frame.InverseTransformPoint(camera);
        const TVector to = frame.InverseTransformPoint(pivot);
        float lo[3], hi[3];
        for (int k = 0; k < 3; ++k)
        {
            lo[k] = solid.lo[k] - LensMargin;
            hi[k] = solid.hi[k] + LensMargin;
        }
        if (EnterBox(from, from, lo, hi) == 0.0f)
            return "stands in '" + solid.name + "'";
        if (EnterBox(from, to, solid.lo, solid.hi) >= 0.0f)
            return "sees its machine through '" + solid.name + "'";
    }
    return {};
}

bool TLevelBuilder::_CheckCameras(TContentError& error)
{
    for (int i = 0; i < orbitCount; ++i)
    {
        const TOrbitCamera& orbit = orbits->cameras[i];
        for (int p = 0; orbit.pNode && p < orbit.targetcount; ++p)
        {
            const std::string fault = _CheckCameraPreset(orbit, p);
            if (fault.empty())
                continue;
            char text[160];
            std::snprintf(text, sizeof(text), "camera preset %d of '%s' %s", p + 1, orbit.name.asChar(),
                          fault.c_str());
            return FailContent(error, orbitSources[i].first, orbitSources[i].second, text);
        }
    }
    return true;
}
