#pragma once
// The Bullet hooks of a scene: the broadphase filter, the solver that applies
// dominance, and the process-wide callbacks (compound child pairs, contact
// points) that find their scene through the shapes' user pointers.

#include <memory>

class btConstraintSolver;
class btOverlapFilterCallback;
class TBulletScene;

std::unique_ptr<btOverlapFilterCallback> MakeOverlapFilter(TBulletScene& scene);
std::unique_ptr<btConstraintSolver> MakeDominanceSolver(const TBulletScene& scene);
void InstallContactCallbacks();
