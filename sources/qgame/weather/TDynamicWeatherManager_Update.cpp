// The weather update: the block's transition, the wind from the noise
// clocks, the layers' drift and the roofed area nearest the camera.
#include "qgame/weather/TDynamicWeatherManager.h"

#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/system/nodes/TNode.h"
#include "qgame/weather/WeatherNoise.h"

#include <algorithm>
#include <cmath>

namespace {

// A clock as the 32-bit integer it counts in, wrapping as one.
int32_t ClockValue(float clock)
{
    // Brings the clock into the 32-bit range first, since converting an out-of-range float to an
    // integer is undefined. A clock of -1 becomes 4294967295 and returns as -1.
    double wrapped = std::fmod(static_cast<double>(clock), 4294967296.0);
    // An infinite or NaN clock makes fmod return NaN, which counts as 0.
    if (!std::isfinite(wrapped))
        wrapped = 0.0;
    if (wrapped < 0.0)
        wrapped += 4294967296.0;
    return static_cast<int32_t>(static_cast<uint32_t>(wrapped));
}

// A drifted coordinate back into [0, size]: past one side it starts at the
// other.
float Wrap(float value, float size)
{
    // The overshoot is dropped, not carried over: with a size of 20, 20.3 becomes 0 and -0.3
    // becomes 20, while exactly 20 stays.
    if (value > size)
        return 0.0f;
    if (value < 0.0f)
        return size;
    return value;
}

} // namespace

// The block advances first, so the layer count, wind and fall all use this step's settings. A dt
// of 0 leaves everything as it was, including the lastDt that the drawing divides by.
void TDynamicWeatherManager::UpdateManager(float dt)
{
    if (!_IsActive() || dt == 0.0f)
        return;
    block.Advance(dt);
    lastDt = dt;
    // Adding 0.999 before the cut to an integer rounds a fraction up: 2.4 gives 3 layers and 15.0
    // gives 15. The tests run on the float, so NaN gives no layers and a huge intensity stops at
    // MaxLayers before the cast.
    const float layers = block.current.intensity + 0.999f;
    if (!(layers > 0.0f))
        layerCount = 0;
    else
        layerCount = layers >= static_cast<float>(MaxLayers) ? MaxLayers : static_cast<int32_t>(layers);
    _MoveLayers(_Gust(dt), dt);
    _Shelter(g_CameraManager ? g_CameraManager->GetActiveCamera() : nullptr);
}

// Each axis reads the noise at its own clock, and the vertical gust is halved. The noise takes
// 16.16 fixed point, so 65536 ticks lead from one hash value to the next.
TVector TDynamicWeatherManager::_Gust(float dt)
{
    const float ticks = std::trunc(dt * ClockRate);
    for (float& clock : clocks)
        clock += ticks;
    return TVector(WeatherNoise::Noise(ClockValue(clocks[0])), WeatherNoise::Noise(ClockValue(clocks[1])) * 0.5f,
                   WeatherNoise::Noise(ClockValue(clocks[2])), 1.0f);
}

// Only the layers being drawn move; the others keep their drift until the intensity brings them
// back. A wind of 5 gives layers 0 to 3 the strengths 1.25, 2.5, 3.75 and 0, and the pattern then
// repeats.
void TDynamicWeatherManager::_MoveLayers(const TVector& gust, float dt)
{
    const TWeatherSettings& settings = block.current;
    for (int i = 0; i < layerCount; ++i)
    {
        TLayer& layer = layers[i];
        // Every fourth layer only falls.
        const float strength = settings.wind / 4.0f * static_cast<float>((i + 1) % 4);
        layer.windVelocity = TVector(gust.x * strength, gust.y * strength, gust.z * strength, 1.0f);
        layer.drift.x = Wrap(layer.drift.x + layer.windVelocity.x * dt, boxSize);
        layer.drift.y = Wrap(layer.drift.y + layer.windVelocity.y * dt + dt * settings.fallSpeed * layer.fallFactor,
                             boxSize);
        layer.drift.z = Wrap(layer.drift.z + layer.windVelocity.z * dt, boxSize);
    }
}

// Leaves in occlusion the matrix that takes a world position into the frame of the nearest box.
// Without a camera node, distances are measured from the origin.
void TDynamicWeatherManager::_Shelter(const TCamera* camera)
{
    const TVector eye = camera && camera->pNode ? camera->pNode->worldMatrix.GetRow(3) : TVector(0.0f, 0.0f, 0.0f);
    const TWeatherOcclusionBox* nearest = nullptr;
    float nearestDistance = 0.0f;
    for (int i = 0; i < boxes.Count(); ++i)
    {
        const TWeatherOcclusionBox& box = boxes[i];
        if (!box.pNode)
            continue;
        // Distance is taken to a sphere around the box: sizes 2, 3 and 6 give a reach of 7, so a
        // box 10 units away counts as 3. Inside the sphere it is 0.
        const float reach = TVector::Length(TVector(box.sizeX, box.sizeY, box.sizeZ, 0.0f));
        const float distance = std::max(0.0f, TVector::Distance(eye, box.pNode->worldMatrix.GetRow(3)) - reach);
        // The earlier box wins a tie.
        if (!nearest || distance < nearestDistance)
        {
            nearest = &box;
            nearestDistance = distance;
        }
    }
    if (!nearest)
    {
        // Written even when no box has a node, so that a box chosen by an earlier update does not
        // stay in force.
        occlusion = TMatrix(1.0f);
        occlusion.SetRow(3, TVector(NoOcclusion, NoOcclusion, NoOcclusion, NoOcclusion));
        return;
    }
    // Works on a copy, leaving the node's matrix as it is. Only the three axis rows are scaled,
    // not the position in row 3. After the inverse, a point sizeX along the box's x axis has the
    // coordinate 1. The sizes must not be 0, since a zero row has no inverse.
    TMatrix frame = nearest->pNode->worldMatrix;
    const float sizes[3] = {nearest->sizeX, nearest->sizeY, nearest->sizeZ};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            frame.m[row * 4 + column] *= sizes[row];
    occlusion = TMatrix::Inverse(frame);
}
