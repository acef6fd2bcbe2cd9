/*
 * Copies the active camera's position and axes to the listener on each call, and derives its
 * velocity from the distance covered since the last sample, which the handler keeps together with
 * its camera and elapsed time.
 */
#include "xaudio2/TDefaultSoundListenerHandler.h"

#include "core/math/TMatrix.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/system/variables/TVariableValue.h"
#include "xaudio2/SoundVariables.h"

TDefaultSoundListenerHandler g_DefaultSoundListenerHandler;

void TDefaultSoundListenerHandler::UpdateListener(float dt, TSoundListener* listener)
{
    const TCamera* camera = g_CameraManager ? g_CameraManager->GetActiveCamera() : nullptr;
    if (!camera)
    {
        // Forgetting the camera makes the next one count as new, so no velocity is taken across
        // the gap.
        lastCamera = nullptr;
        listener->velocity = TVector(0.0f, 0.0f, 0.0f, 1.0f);
        return;
    }
    const TMatrix& matrix = g_CameraManager->GetActiveCameraMatrix();
    const TVector position = matrix.GetRow(3);
    listener->position = position;
    listener->front = matrix.GetRow(2);
    const TVector row = matrix.GetRow(1);
    listener->top = TVector(-row.x, -row.y, -row.z, 1.0f);
    accumulatedTime += dt;
    if (camera == lastCamera)
    {
        // Position and axes are already updated; just the velocity waits.
        if (accumulatedTime < SoundVariables::updateInterval.GetValue().ToFloat())
            return;
        TVector velocity = TVector::Multiply(TVector::Subtract(position, lastPosition), 1.0f / accumulatedTime);
        // Moving 0.3 units in 0.05 seconds gives 6, cut to 4.
        if (TVector::Length(velocity) > MaxSpeed)
            velocity.Normalize(MaxSpeed);
        velocity.w = 1.0f;
        listener->velocity = velocity;
    }
    else
        listener->velocity = TVector(0.0f, 0.0f, 0.0f, 1.0f);
    lastPosition = position;
    lastCamera = camera;
    accumulatedTime = 0.0f;
}
