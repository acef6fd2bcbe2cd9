#pragma once
// The dynamics console: physics_hardware, physics_framerate (its change sets
// the dynamics manager's step to 1 / value), dynamics_debug and the command
// ageia_debug.

// physics_hardware as an integer; -1 when it holds no number.
int __PhysicsHardwareSetting();
// dynamics_debug as an integer; -1 when it holds no number.
int __DynamicsDebugLevel();
