// Vehicles built by the content function and carried by a level's image.
#include "ClusterImage.h"
#include "NodeChildLinks.h"
#include "VehicleManagerFixture.h"

namespace {

using VehicleContentTest = VehicleManagerTest;

TEST_F(VehicleContentTest, TheContentFunctionFillsTheRecords)
{
    TVehicle& skidder = Skidder();
    EXPECT_EQ(skidder.name, TName("skidder"));
    EXPECT_EQ(skidder.pNode, &nodes[SkidderNode]);
    // The tie runs both ways: the vehicle points to its node, and the node lists the vehicle among
    // its objects, where it is found by type name.
    EXPECT_EQ(nodes[SkidderNode].FindObject(TName("TVehicle", 0)), &skidder);
    EXPECT_EQ(skidder.pBody, &body);
    EXPECT_EQ(skidder.aAuxBody[2].pBody, &aux);
    // Count and list are filled together, so the last valid lamp is at index frontLightCount - 1.
    EXPECT_EQ(skidder.frontLightCount, 2);
    EXPECT_EQ(skidder.aFrontLightNode[1], &lamps[1]);
    EXPECT_EQ(skidder.frontFlareCount, 1);
    EXPECT_EQ(skidder.aFrontLightLensFlare[0], &flare);
    EXPECT_EQ(Dozer().vehicleType, TVehicle::Tracked);
    EXPECT_EQ(Dozer().drivingParam.inclineCurve.count, 0);
}

// A level's image hands both machines over, each on its node.
TEST_F(VehicleContentTest, AnImageHandsOverTheVehiclesOnTheirNodes)
{
    previousNodes = g_NodeManager;
    nodeManager = TrackedNew<TNodeManager>();
    g_NodeManager = nodeManager;
    // The table is rebuilt after the swap, so that it is made with the new node manager in place.
    // The type lookup below goes through g_Cluster too.
    g_Cluster->__BuildTypeTable();
    std::vector<TNode> levelNodes(2);
    for (TNode& node : levelNodes)
        node.flags &= ~TNode::FlagDeferred;
    TVehicleSource first;
    first.name = "forwarder";
    first.node = &levelNodes[0];
    first.drive.gearCount = 3;
    // A wheel without a shape is accepted. Its last number, 2, is the brake factor checked after
    // loading.
    first.wheels = {{nullptr, TVehicleWheel::Driven, 1.0f, 0.5f, 2.0f}};
    TVehicleSource second;
    second.name = "harvester";
    second.type = TVehicle::Articulated;
    second.node = &levelNodes[1];
    TVehicleContent level;
    TContentError error;
    // This also puts the vehicles into the manager, which is why only the links and nodes are
    // handed to their managers by hand below.
    ASSERT_TRUE(BuildVehicles("level.txt", {first, second}, level, error)) << error.text;
    std::vector<TNodeLink> links;
    MoveChildrenIntoLinks(levelNodes, links);
    TClusterManager* linkArray = g_Cluster->GetType(TNodeLink::TypeId).manager;
    // The array is passed by address, so links must be complete before this call; a later growth
    // of the vector could move its storage.
    linkArray->SetArray(TNodeLink::TypeId, links.data(), static_cast<int32_t>(links.size()));
    nodeManager->SetArray(TNode::TypeId, levelNodes.data(), static_cast<int32_t>(levelNodes.size()));
    // Nodes, links and vehicles go into one image, because the vehicles point to nodes and the
    // nodes reach their vehicles through the links.
    const std::vector<uint8_t> image = SaveClusterImage({nodeManager, linkArray, manager});
    // The managers let go of the source arrays, so whatever they hold after Load can only come
    // from the image.
    manager->SetArray(TVehicle::TypeId, nullptr, 0);
    nodeManager->SetArray(TNode::TypeId, nullptr, 0);
    linkArray->SetArray(TNodeLink::TypeId, nullptr, 0);
    for (TNode& node : levelNodes)
        node.children.Clear();
    // Rounding the start up to a multiple of 16 moves it by at most 15 bytes, and the 16 extra
    // bytes leave room for that. An address ending in 8 moves by 8: 8 + 15 = 23, and masking the
    // low four bits gives 16.
    std::vector<uint8_t> placed(image.size() + 16);
    uint8_t* aligned = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(placed.data()) + 15) & ~uintptr_t(15));
    std::memcpy(aligned, image.data(), image.size());
    ASSERT_EQ(g_Cluster->Load(aligned, image.size(), 0), 0) << LogText();

    // An assertion rather than an expectation, since both vehicles are dereferenced below.
    ASSERT_EQ(manager->GetVehicleCount(), 2);
    void* base = nullptr;
    int32_t count = 0;
    TClassDescription* description = nullptr;
    ASSERT_EQ(nodeManager->GetArray(TNode::TypeId, &base, &count, &description), 0);
    TNode* loaded = static_cast<TNode*>(base);
    TVehicle& forwarder = *manager->GetVehicle(0);
    TVehicle& harvester = *manager->GetVehicle(1);
    // The source vehicles pointed into levelNodes. Matching the loaded array shows that the
    // pointers were moved over to the new nodes.
    EXPECT_EQ(forwarder.pNode, &loaded[0]);
    EXPECT_EQ(harvester.pNode, &loaded[1]);
    EXPECT_EQ(loaded[1].FindObject(TName("TVehicle", 0)), &harvester);
    EXPECT_EQ(forwarder.name, TName("forwarder"));
    EXPECT_EQ(forwarder.drivingParam.gearCount, 3);
    EXPECT_EQ(forwarder.wheelCount, 1);
    EXPECT_EQ(forwarder.aWheel[0].brakeFactor, 2.0f);
    // References that were null in the source must stay null after loading, here the body and
    // below the drive joint.
    EXPECT_EQ(forwarder.pBody, nullptr);
    EXPECT_EQ(harvester.vehicleType, TVehicle::Articulated);
    EXPECT_EQ(harvester.pDriveJoint, nullptr);

    // Each steps with its own Enabled.
    forwarder.attribute = TVehicle::Throttle;
    harvester.attribute = TVehicle::Throttle;
    // Both machines ask for throttle and differ only in this flag, so the torque shows that the
    // manager passes each vehicle its own setting.
    harvester.enabled = 0;
    manager->UpdateManager(0.1f);
    EXPECT_GT(forwarder.drivingParam.driveTorque, 0.0f);
    EXPECT_EQ(harvester.drivingParam.driveTorque, 0.0f);
}

TEST_F(VehicleContentTest, TheContentFunctionRefusesWhatTheRecordCannotHold)
{
    TNode node;
    struct TRefusal
    {
        void (*change)(TVehicleSource&);
        const char* text;
    };
    // Each row spoils one thing in the same source. The list rows go one past the limit, such as
    // 17 wheels against 16, so an off-by-one in a check would show. The zero limits are refused
    // although the vehicle's methods tolerate them: they would read a zero speed limit as no limit
    // at all.
    const TRefusal refusals[] = {
        {[](TVehicleSource& s) { s.drive.gearCount = 5; }, "vehicle 0 (loader): 5 gears (at most 4)"},
        {[](TVehicleSource& s) { s.drive.gearCount = -1; }, "vehicle 0 (loader): a negative gear count"},
        {[](TVehicleSource& s) { s.wheels.resize(17); }, "vehicle 0 (loader): 17 wheels (at most 16)"},
        {[](TVehicleSource& s) { s.frontLights.resize(9); }, "vehicle 0 (loader): 9 front lights (at most 8)"},
        {[](TVehicleSource& s) { s.frontFlares.resize(9); }, "vehicle 0 (loader): 9 front flares (at most 8)"},
        {[](TVehicleSource& s) { s.stopLights.resize(5); }, "vehicle 0 (loader): 5 stop lights (at most 4)"},
        {[](TVehicleSource& s) { s.reverseFlares.resize(5); }, "vehicle 0 (loader): 5 reverse flares (at most 4)"},
        {[](TVehicleSource& s) { s.auxBodies.resize(6); }, "vehicle 0 (loader): 6 auxiliary bodies (at most 5)"},
        {[](TVehicleSource& s) { s.drive.inclineCurve.count = 2; },
         "vehicle 0 (loader): an incline curve with points (the curve must stay empty)"},
        {[](TVehicleSource& s) { s.drive.maxForwardSpeed = 0.0f; }, "vehicle 0 (loader): zero maximum forward speed"},
        {[](TVehicleSource& s) { s.drive.maxReverseSpeed = 0.0f; }, "vehicle 0 (loader): zero maximum reverse speed"},
        {[](TVehicleSource& s) { s.drive.maxSteer = 0.0f; }, "vehicle 0 (loader): zero maximum steer"},
        {[](TVehicleSource& s) { s.drive.maxIncline = 0.0f; }, "vehicle 0 (loader): zero maximum incline"},
        {[](TVehicleSource& s) { s.node = nullptr; }, "vehicle 0 (loader): no node"},
    };
    for (const TRefusal& refusal : refusals)
    {
        // A fresh source for each row keeps one row's change out of the next.
        TVehicleSource source;
        source.name = "loader";
        source.node = &node;
        // The line number is only carried along, so that a refusal can point back to the place in
        // the content file.
        source.line = 12;
        refusal.change(source);
        TVehicleContent refused;
        TContentError error;
        EXPECT_FALSE(BuildVehicles("level.txt", {source}, refused, error)) << refusal.text;
        EXPECT_EQ(error.text, refusal.text);
        EXPECT_EQ(error.file, "level.txt");
        EXPECT_EQ(error.line, 12);
        // A refusal leaves the output empty, not partly filled.
        EXPECT_TRUE(refused.vehicles.empty());
    }
    // Nothing was built: the manager keeps the fixture's vehicles.
    EXPECT_EQ(manager->GetVehicleCount(), 2);
    // The rows share this node, so a count of 0 shows that no refused vehicle was attached to it
    // before its check failed.
    EXPECT_EQ(node.GetObjectCount(), 0);

    // A node with no room left for the machine.
    std::vector<TVehicleSource> crowded(TNode::MaxObjects + 1, TVehicleSource());
    // All sources name the same node, and there is one more of them than it can hold. Each is
    // acceptable by itself, so only the shared node can cause the refusal.
    for (TVehicleSource& source : crowded)
    {
        source.name = "crowd";
        source.node = &node;
    }
    TVehicleContent refused;
    TContentError error;
    EXPECT_FALSE(BuildVehicles("level.txt", crowded, refused, error));
    // Indices start at 0, so vehicles 0 to 6 fill the node's seven places and the eighth is the
    // one named in the error.
    EXPECT_EQ(error.text, "vehicle 7 (crowd): its node holds no room for another object");
}

} // namespace
