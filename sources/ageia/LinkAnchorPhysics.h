#pragma once
// Called once by the program's entry so that the physics units, which
// register themselves, are part of the program. Returns the sum of their
// registration results.
int __LinkAnchorPhysics();
