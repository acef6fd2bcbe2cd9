#pragma once
// The particle lock: guards the particle update step, the draw, the restart
// and every spawn and release of a pooled system, so that a worker thread's
// update never changes what a draw reads. Recursive, since a release inside
// the update step takes it again. Created during static initialisation.

#include <mutex>

std::recursive_mutex& ParticleLock();
