#include "PhysicsFixture.h"

#include <algorithm>

namespace {

using NxSceneTest = PhysicsFixture;

TEST_F(NxSceneTest, BoxDroppedOnGroundRestsAtItsHalfExtent)
{
    Ground();
    NxActor* box = Box({0, 2, 0}, {0.5f, 0.5f, 0.5f}, true);
    Run(3);
    EXPECT_NEAR(box->getGlobalPosition().y, 0.5f, 0.01f);
    EXPECT_NEAR(box->getGlobalPosition().x, 0, 1e-3f);
    EXPECT_TRUE(box->isSleeping());
}

}  // namespace
