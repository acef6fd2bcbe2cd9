// The drive-data display of the active vehicle: a developer's view, drawn
// when the manager stands in the render list.
#include "core/math/TColor.h"
#include "engine/render/text/CanvasPrintf.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "qgame/vehicles/TVehicleManager.h"

#include <algorithm>

namespace {

constexpr float DisplayX = 210.0f;
constexpr float DisplayTop = 200.0f;
constexpr float LineStep = 20.0f;
constexpr float GroupStep = 40.0f;
constexpr float FontSize = 12.0f;

} // namespace

void TVehicleManager::RenderManager()
{
    // The pointer is null when the active index lies outside the array, for example an index kept
    // across a level change, so nothing is drawn then.
    TVehicle* vehicle = GetActiveVehicle();
    if (!vehicle || !g_CanvasManager)
        return;
    TCanvasManager* canvas = g_CanvasManager;
    const TDrivingParam& p = vehicle->drivingParam;
    const uint32_t a = vehicle->attribute;
    const TColor white(1.0f, 1.0f, 1.0f, 1.0f);
    canvas->SetFont(TName("Arial"), FontSize);

    // The share of the steer rate left at this speed (none falls away
    // without a speed limit).
    const float k =
        p.maxForwardSpeed != 0.0f ? std::clamp(p.speed / p.maxForwardSpeed - 0.5f, 0.0f, 0.6f) : 0.0f;
    // y is a running cursor: every later call advances it inside its argument list, before
    // drawing. The first line stands at 200 and the speed at 220. A tracked machine then fills 240
    // to 300 and its incline line lands at 340; another type fills 240 and 260 and its incline
    // line lands at 300.
    float y = DisplayTop;
    // The bracketed value is what k leaves. It stays 1.00 up to half the speed limit, is 0.50 at
    // the limit, and stops at 0.40 from 1.1 times the limit on.
    __CanvasPrintfAligned(canvas, DisplayX, y, white, 0, "steer angle: %0.2f deg (%0.2f)", p.steer, 1.0f - k);
    __CanvasPrintfAligned(canvas, DisplayX, y += LineStep, white, 0, "speed: %0.2f km/h", p.speed);
    // Articulated machines take the second branch together with plain wheeled ones, because only
    // the tracked type keeps separate left and right torques here.
    if (vehicle->vehicleType == TVehicle::Tracked)
    {
        __CanvasPrintfAligned(canvas, DisplayX, y += LineStep, white, 0, "left braking torque:  %0.2f",
                              vehicle->leftBrakingTorque);
        __CanvasPrintfAligned(canvas, DisplayX, y += LineStep, white, 0, "right braking torque: %0.2f",
                              vehicle->rightBrakingTorque);
        __CanvasPrintfAligned(canvas, DisplayX, y += LineStep, white, 0, "left torque:  %0.2f", vehicle->leftTorque);
        __CanvasPrintfAligned(canvas, DisplayX, y += LineStep, white, 0, "right torque: %0.2f", vehicle->rightTorque);
    }
    else
    {
        __CanvasPrintfAligned(canvas, DisplayX, y += LineStep, white, 0, "breaking torque: %0.2f",
                              p.currentBrakeTorque);
        __CanvasPrintfAligned(canvas, DisplayX, y += LineStep, white, 0, "drive torque: %0.2f", p.driveTorque);
    }
    // The factor is computed during drawing, so the condition on GetSpeedInclineFactor holds here
    // too: the incline curve must have no points.
    __CanvasPrintfAligned(canvas, DisplayX, y += GroupStep, white, 0, "incline: %0.2f (%0.2f)", p.incline,
                          vehicle->GetSpeedInclineFactor());
    __CanvasPrintfAligned(canvas, DisplayX, y += LineStep, white, 0, "gear: %d", p.gear);
    __CanvasPrintfAligned(canvas, DisplayX, y += LineStep, white, 0, "accel: %0.2f", vehicle->GearTorque());
    // The masked bit is printed unshifted, so a set request shows as 8, not 1. The two handbrake
    // lines below show 32 and 64 in the same way.
    __CanvasPrintfAligned(canvas, DisplayX, y += GroupStep, white, 0, "reverse: %d",
                          static_cast<int>(a & TVehicle::ReverseRequest));
    __CanvasPrintfAligned(canvas, DisplayX, y += LineStep, white, 0, "driveback: %d", vehicle->driveback);
    __CanvasPrintfAligned(canvas, DisplayX, y += LineStep, white, 0, "braking: %d", vehicle->braking);
    __CanvasPrintfAligned(canvas, DisplayX, y += LineStep, white, 0, "driving: %d", vehicle->driving);
    __CanvasPrintfAligned(canvas, DisplayX, y += LineStep, white, 0, "steering: %d", vehicle->steering);
    __CanvasPrintfAligned(canvas, DisplayX, y += GroupStep, white, 0, "handbrake: %d",
                          static_cast<int>(a & TVehicle::Handbrake));
    __CanvasPrintfAligned(canvas, DisplayX, y += LineStep, white, 0, "handbrake lock: %d",
                          static_cast<int>(a & TVehicle::HandbrakeLatched));
}
