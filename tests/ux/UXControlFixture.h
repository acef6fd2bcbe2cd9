#pragma once
// Controls built in code in a UX world (UXWorld.h) over a fresh cluster
// registry, without input or drawing: the tests call the controls' passes
// themselves.
#include "UXWorld.h"
#include "core/cluster/TCluster.h"
#include "core/system/PlatformFixture.h"

class UXControlTest : public PlatformTest
{
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        previousCluster = g_Cluster;
        g_Cluster = TrackedNew<TCluster>();
        world.Install();
    }
    void TearDown() override
    {
        world.Remove();
        TrackedDelete(g_Cluster);
        g_Cluster = previousCluster;
        PlatformTest::TearDown();
    }

    // A frame of the controls' own passes on layer 0: update with the mouse,
    // then routing from the top form down.
    void Route(UX::TMouse& mouse, float frameTime = 0.0f)
    {
        UX::TLayer& layer = world.Layer(0);
        ClearHoverMarks(layer);
        mouse.flags = 0;
        layer.Update(&mouse, frameTime);
        mouse.flags = 0;
        for (int i = layer.GetControlCount() - 1; i >= 0; --i)
            layer.GetControl(i)->RouteMouse(&mouse);
    }

    static void ClearHoverMarks(UX::TControl& control)
    {
        control.Flags &= ~UX::TControl::FlagHoverMark;
        for (int i = 0; i < control.GetChildCount(); ++i)
            ClearHoverMarks(*control.GetChild(i));
    }

    TUXWorld world;
    TCluster* previousCluster = nullptr;
};
