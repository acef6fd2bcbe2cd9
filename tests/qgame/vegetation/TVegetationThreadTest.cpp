// The grid's worker step on the manager system's workers beside the
// dynamics' simulation step (under ThreadSanitizer in the tsan build), the
// main thread applying each grid at the next update.
#include "VegetationFixture.h"

namespace {

TEST_F(VegetationGroundTest, TheGridIsBuiltOnAWorkerWhileTheDynamicsStep)
{
    MakeAreas(9);
    vegetation->ApplyRange(20.0f);
    PlaceCamera(TVector(1.0f, 10.0f, 1.0f));
    system->AddUpdateManager(dynamics, 0);
    system->AddUpdateManager(vegetation, 0);
    system->__ActivateSystem(TName("Normal"));
    system->__SetProcessorCount(3, 1);
    constexpr float Step = 1.0f / 60.0f;
    for (int frame = 0; frame < 20; ++frame)
        system->Update(Step);
    system->__SetProcessorCount(1, 1);
    // The last update joined the workers and applied their grid.
    system->Update(Step);
    for (int k = 0; k < 9; ++k)
    {
        EXPECT_TRUE(areaNodes[k].IsEnabled()) << k;
        EXPECT_FLOAT_EQ(areaNodes[k].worldMatrix.m[13], 3.0f) << k;
    }
    EXPECT_EQ(vegetation->GetDistanceFactor(), 0.5f);
}

} // namespace
