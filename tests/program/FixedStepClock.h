#pragma once
// A clock for the frame timer that moves on by a fixed step once a frame,
// whatever the frame took, so that a played level's timeline does not
// depend on the machine: a script starts it, steps it at the top of each of
// its frames and stops it, which hands the timer back its monotonic clock.
namespace FixedStepClock {

void Start();
// Moves the clock on by the step, in seconds; nothing while stopped.
void Step(float seconds);
void Stop();
bool IsRunning();

} // namespace FixedStepClock
