// A device reset driven through its nine steps with the real resource
// manager: the order in which listeners and resources hear of it.
#include "RenderFixture.h"
#include "TRecordingDeviceListener.h"
#include "core/cluster/TCluster.h"
#include "engine/system/resources/TResource.h"
#include "engine/system/resources/TResourceManager.h"

#include <string>
#include <vector>

namespace {

// Writes both device events into the shared journal, so their place among the listener and
// back-end entries can be compared.
class TJournalResource : public TResource
{
public:
    explicit TJournalResource(TRenderJournal& journal) : journal(journal) {}
    void OnDeviceLost() override { journal.Add("Resource", "OnDeviceLost"); }
    void OnDeviceReset() override { journal.Add("Resource", "OnDeviceReset"); }

    TRenderJournal& journal;
};

// Puts a real cluster and resource manager behind the globals, and plays the back end's part in
// Reset. The manager under test therefore passes the events on by its own code, and only the
// device work is imitated.
class DeviceResetTest : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        previousCluster = g_Cluster;
        g_Cluster = TrackedNew<TCluster>();
        previousResources = g_ResourceManager;
        resources = TrackedNew<TResourceManager>();
        g_ResourceManager = resources;
    }
    void TearDown() override
    {
        // Goes in the reverse of SetUp: the resource manager first, then the cluster it was
        // created after, and the base fixture last.
        TrackedDelete(resources);
        g_ResourceManager = previousResources;
        TrackedDelete(g_Cluster);
        g_Cluster = previousCluster;
        RenderTest::TearDown();
    }

    // The back end's reset, its own work journaled as "Backend".
    void Reset()
    {
        // Only the first listener event, OnDeviceLost, comes from this call. OnDeviceRelease
        // follows later, from the resource manager.
        device->__NotifyDeviceLost();
        journal.Add("Backend", "ReleaseOwnObjects");
        // Listeners are told to release before the resources hear of the loss, and both happen
        // before the device is reset.
        resources->OnDeviceLost();
        journal.Add("Backend", "ResetDevice");
        journal.Add("Backend", "RestoreOwnObjects");
        // The order is mirrored on the way back: the resources are restored first, and the
        // listeners get OnDeviceRestore after them.
        resources->OnDeviceReset();
        journal.Add("Backend", "ResetStateFilter");
        // Sent once the state filter is reset. Every listener hears OnDeviceReset before any hears
        // OnDeviceChanged.
        device->__NotifyDeviceReset();
        device->__NotifyDeviceChanged();
    }

    TResourceManager* resources = nullptr;
    TResourceManager* previousResources = nullptr;
    TCluster* previousCluster = nullptr;
};

TEST_F(DeviceResetTest, ListenersAndResourcesHearOfAResetInOrder)
{
    TRecordingDeviceListener first(journal, "first");
    // A second listener shows that each event goes to all listeners, in the order they were added,
    // before the next event starts.
    TRecordingDeviceListener second(journal, "second");
    device->AddMethod(&first);
    device->AddMethod(&second);
    TJournalResource resource(journal);
    resources->__ResourceAdd(&resource);

    Reset();

    EXPECT_EQ(journal.calls, (std::vector<std::string>{
                                 "first.OnDeviceLost",
                                 "second.OnDeviceLost",
                                 "Backend.ReleaseOwnObjects",
                                 "first.OnDeviceRelease",
                                 "second.OnDeviceRelease",
                                 "Resource.OnDeviceLost",
                                 "Backend.ResetDevice",
                                 "Backend.RestoreOwnObjects",
                                 "Resource.OnDeviceReset",
                                 "first.OnDeviceRestore",
                                 "second.OnDeviceRestore",
                                 "Backend.ResetStateFilter",
                                 "first.OnDeviceReset",
                                 "second.OnDeviceReset",
                                 "first.OnDeviceChanged",
                                 "second.OnDeviceChanged",
                             }));
    // The resource is a local, but the manager lives until TearDown, so it must be taken out
    // before this function ends.
    resources->__ResourceDelete(&resource);
}

// Tests and programs without a device still release and restore resources.
TEST_F(DeviceResetTest, ResourcesResetWithoutADevice)
{
    TJournalResource resource(journal);
    resources->__ResourceAdd(&resource);
    // With no device there are no listeners to tell, yet the resource must still get both calls.
    g_DeviceManager = nullptr;
    resources->OnDeviceLost();
    resources->OnDeviceReset();
    // Put back before the check and before the fixture's own teardown runs.
    g_DeviceManager = device.get();
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"Resource.OnDeviceLost", "Resource.OnDeviceReset"}));
    resources->__ResourceDelete(&resource);
}

} // namespace
