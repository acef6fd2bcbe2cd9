// The placeholder manager "Test" against the device: it answers no message
// and, begun, registers none of its listener interfaces.
#include "engine/system/managers/TTestManager.h"

#include "RenderFixture.h"

namespace {

using TTestManagerDeviceTest = RenderTest;

TEST_F(TTestManagerDeviceTest, AnswersNoMessageAndStandsInNoTableAfterBegin)
{
    TTestManager test;
    EXPECT_EQ(test.OnDeviceMessage(0x100, 1, 2), TDeviceMethods::NotHandled);
    EXPECT_EQ(test.OnDeviceReserved(), TDeviceMethods::NotHandled);

    TManagerManager begun;
    g_ManagerManager = &begun;
    TTestManager* pointer = nullptr;
    begun.RegisterManager("Test", "Test", &pointer, &test);
    begun.CreateSystem(TName("Normal"));
    begun.__ActivateSystem(TName("Normal"));
    begun.AddInitializeManager(&test, 0);
    Run("manager.initialize\nmanager.begin");
    EXPECT_EQ(device->GetMethodCount(), 0);
    Run("manager.end\nmanager.finalize");
    g_ManagerManager = system;
}

} // namespace
