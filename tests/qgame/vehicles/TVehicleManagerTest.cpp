/*
 * Checks the vehicle manager from its registration through the vehicle array, the stepping, the
 * selection and the binding of input actions to the drive-data display. Most tests use the
 * fixture's manager over two vehicles, the skidder at index 0 and the dozer at index 1, setting
 * their fields directly before calling the manager and reading the results back. The action tests
 * put a temporary input manager in the global's place, so the actions they bind live just as long
 * as the scope that declared them. A test that swaps a global puts it back itself.
 */
#include "DeclaredActions.h"
#include "FatalMatcher.h"
#include "VehicleManagerFixture.h"
#include "engine/input/TInputAction.h"
#include "engine/input/TInputManager.h"
#include "engine/system/resources/TResourceManager.h"

#include <algorithm>
#include <utility>

namespace {

// An input manager holding the named actions, installed as the program's.
// The test's cluster registry never hears of it: it goes before the
// registry unloads.
class TVehicleTestInput
{
public:
    // Declares one action per name in the order given, so the action for names[i] is actions[i]
    // and tests can compare addresses by index.
    explicit TVehicleTestInput(std::vector<const char*> names)
    {
        previous = g_InputManager;
        TCluster* cluster = g_Cluster;
        // With the registry pointer null during construction the new manager has nothing to
        // register with; the pointer comes back at once because the rest of the test needs it.
        g_Cluster = nullptr;
        input = TrackedNew<TInputManager>();
        g_Cluster = cluster;
        g_InputManager = input;
        for (const char* name : names)
        {
            TInputAction action{};
            action.name = TName(name);
            actions.push_back(action);
        }
        // Declared in one go after the last push_back: a growing vector may move its elements,
        // which would leave earlier addresses dangling.
        DeclareInputActions(*input, actions.data(), static_cast<int32_t>(actions.size()));
    }
    ~TVehicleTestInput()
    {
        // The array is withdrawn first, as the vector behind it is destroyed right after this
        // body. The previous manager is then put back before the deletion, so the global does not
        // point at a deleted object.
        input->SetArray(TInputAction::TypeId, nullptr, 0);
        g_InputManager = previous;
        TrackedDelete(input);
    }

    TInputManager* input = nullptr;
    std::vector<TInputAction> actions;

private:
    // The global found at construction. Because the destructor restores it, nested inputs have to
    // end in reverse order of their making.
    TInputManager* previous = nullptr;
};

// The program's manager registered itself.
TEST(VehicleManagerRegistrationTest, TheProgramsManagerOwnsTheVehicles)
{
    // An assertion rather than an expectation, since the lines below read through the pointer.
    ASSERT_NE(g_VehicleManager, nullptr);
    EXPECT_EQ(g_ManagerManager->FindManager(TName("Vehicle")), g_VehicleManager);
    EXPECT_EQ(g_VehicleManager->implementationName, TName("Vehicle"));
    EXPECT_EQ(g_VehicleManager->tier, TManager::TierEveryFrame);
}

TEST_F(VehicleManagerTest, TheImageArrayIsHandedOverOnlyForVehicles)
{
    // A marker that is not dereferenced; it shows whether GetArray wrote to base.
    void* base = reinterpret_cast<void*>(0x1);
    int32_t count = -1;
    TClassDescription* description = nullptr;
    ASSERT_EQ(manager->GetArray(TVehicle::TypeId, &base, &count, &description), 0);
    EXPECT_EQ(base, content.vehicles.data());
    EXPECT_EQ(count, 2);
    EXPECT_EQ(description, &TVehicle::GetDescription());
    // A return of 1 means the type is not this manager's, 0 that the call was handled. The refused
    // SetArray must leave both vehicles in place.
    EXPECT_EQ(manager->GetArray(117, &base, &count, &description), 1);
    EXPECT_EQ(manager->SetArray(117, nullptr, 0), 1);
    EXPECT_EQ(manager->GetVehicleCount(), 2);

    EXPECT_EQ(manager->SetArray(TVehicle::TypeId, nullptr, 0), 0);
    base = reinterpret_cast<void*>(0x1);
    ASSERT_EQ(manager->GetArray(TVehicle::TypeId, &base, &count, &description), 0);
    // An empty array leaves the pointer as it was.
    EXPECT_EQ(base, reinterpret_cast<void*>(0x1));
    // The count is written even when the pointer is not, so a caller has to go by the count.
    EXPECT_EQ(count, 0);
    // The manager owns the vehicle class in the cluster registry.
    EXPECT_EQ(g_Cluster->GetType(TVehicle::TypeId).manager, manager);
}

TEST_F(VehicleManagerTest, EachVehicleStepsWithItsOwnEnabled)
{
    // Both vehicles get the throttle, so the difference in torque below comes from enabled alone.
    Skidder().attribute = TVehicle::Throttle;
    Dozer().attribute = TVehicle::Throttle | TVehicle::Brake;
    Dozer().enabled = 0;
    manager->UpdateManager(0.1f);
    // Gear 0 doubles the first gear's torque.
    EXPECT_FLOAT_EQ(Skidder().drivingParam.driveTorque, 70.0f);
    EXPECT_EQ(Skidder().driving, static_cast<int32_t>(TVehicle::Throttle));
    // The disabled one only switched its lights.
    EXPECT_EQ(Dozer().stoplights, 1);
    EXPECT_FLOAT_EQ(Dozer().drivingParam.driveTorque, 0.0f);
    EXPECT_EQ(Dozer().driving, 0);
    EXPECT_EQ(Dozer().attribute, TVehicle::Throttle | TVehicle::Brake);
}

TEST_F(VehicleManagerTest, VehiclesAreFoundAndSelectedByName)
{
    EXPECT_EQ(manager->GetActiveIndex(), -1);
    EXPECT_EQ(manager->GetActiveVehicle(), nullptr);
    EXPECT_EQ(manager->FindVehicle(TName("skidder")), 0);
    EXPECT_EQ(manager->FindVehicle(TName("dozer")), 1);
    EXPECT_EQ(manager->FindVehicle(TName("harvester")), -1);

    manager->SelectVehicle(TName("dozer"));
    EXPECT_EQ(manager->GetActiveVehicle(), &Dozer());
    // Selecting the active vehicle again keeps it: the call is not a toggle.
    manager->SelectVehicle(TName("dozer"));
    EXPECT_EQ(manager->GetActiveVehicle(), &Dozer());
    // An unknown name clears the selection instead of keeping the dozer.
    manager->SelectVehicle(TName("harvester"));
    EXPECT_EQ(manager->GetActiveIndex(), -1);
    EXPECT_EQ(manager->GetActiveVehicle(), nullptr);
    manager->SetActiveVehicle(0);
    EXPECT_EQ(manager->GetActiveVehicle(), &Skidder());

    // The next level has one vehicle: the index stays, and names none.
    manager->SetActiveVehicle(1);
    manager->SetArray(TVehicle::TypeId, content.vehicles.data(), 1);
    // The stored index comes back unchecked, while GetActiveVehicle tests it against the array:
    // index 1 is not below a count of 1, so it gives null.
    EXPECT_EQ(manager->GetActiveIndex(), 1);
    EXPECT_EQ(manager->GetActiveVehicle(), nullptr);
    manager->SetActiveVehicle(0);
    EXPECT_EQ(manager->GetActiveVehicle(), &Skidder());
}

TEST_F(VehicleManagerTest, TheActionsAreResolvedAtEachClusterLoad)
{
    const std::vector<const char*> names(TVehicleManager::ActionNames,
                                         TVehicleManager::ActionNames + TVehicleManager::ActionCount);
    for (int i = 0; i < TVehicleManager::ActionCount; ++i)
        EXPECT_EQ(manager->GetAction(i), nullptr);
    {
        // The cluster's order differs from the manager's.
        std::vector<const char*> reversed(names.rbegin(), names.rend());
        // The extra action goes last so that it shifts nothing: the manager's action 0 sits at
        // ActionCount - 1 here, its last one at 0. Binding by position instead of by name would
        // fail.
        reversed.push_back("jump");
        TVehicleTestInput input(reversed);
        manager->OnClusterLoad();
        for (int i = 0; i < TVehicleManager::ActionCount; ++i)
            EXPECT_EQ(manager->GetAction(i), &input.actions[TVehicleManager::ActionCount - 1 - i]) << names[i];
    }
    {
        // Begun, the manager hears the cluster's loads itself.
        TResourceManager* resources = g_ResourceManager;
        // BeginManager runs with no resource manager in place; the global is restored right after
        // it.
        g_ResourceManager = nullptr;
        manager->BeginManager();
        g_ResourceManager = resources;
        TVehicleTestInput next(names);
        g_Cluster->__NotifyLoad();
        for (int i = 0; i < TVehicleManager::ActionCount; ++i)
            EXPECT_EQ(manager->GetAction(i), &next.actions[i]) << names[i];
        EXPECT_EQ(manager->GetAction(6)->name, TName("togglelights"));
        // An unload forgets them before the cluster's actions go.
        g_Cluster->__Unload();
        for (int i = 0; i < TVehicleManager::ActionCount; ++i)
            EXPECT_EQ(manager->GetAction(i), nullptr) << names[i];
    }
    {
        // The next load binds the new cluster's.
        TVehicleTestInput after(names);
        // No second BeginManager: the one call above has to serve later loads too.
        g_Cluster->__NotifyLoad();
        for (int i = 0; i < TVehicleManager::ActionCount; ++i)
            EXPECT_EQ(manager->GetAction(i), &after.actions[i]) << names[i];
        // Unloaded while the actions still exist, so the manager holds no pointers to them once
        // the scope ends.
        g_Cluster->__Unload();
    }
    // A cluster without input actions (the engine's own) leaves them null.
    TVehicleTestInput none({});
    // An empty list is let through with a log line, whereas a list that merely lacks one vehicle
    // action is fatal, as the next test shows.
    manager->OnClusterLoad();
    for (int i = 0; i < TVehicleManager::ActionCount; ++i)
        EXPECT_EQ(manager->GetAction(i), nullptr) << names[i];
    EXPECT_TRUE(LogHas("the cluster declares no input actions: the vehicle actions stay unresolved")) << LogText();
}

using VehicleManagerDeathTest = VehicleManagerTest;

TEST_F(VehicleManagerDeathTest, AnUndeclaredVehicleActionIsFatal)
{
    // The list is not empty but leaves out togglehandbrake, so the lookup falls through to
    // creating the action, which is refused.
    TVehicleTestInput input({"moveleft", "moveright", "moveup", "movedown", "handbrake", "togglelights"});
    EXPECT_FATAL(manager->OnClusterLoad(), "TInputManager::CreateAction",
                 "'togglehandbrake': undeclared action (actions can only be made in creation mode)");
}

TEST_F(VehicleManagerTest, TheDisplayShowsTheActiveVehiclesDriveData)
{
    TVehicleTestCanvas canvas;
    TCanvasManager* previousCanvas = g_CanvasManager;
    g_CanvasManager = &canvas;
    // With no active vehicle nothing is drawn and not even the font is set.
    manager->RenderManager();
    EXPECT_TRUE(canvas.lines.empty());
    EXPECT_EQ(canvas.font, "");

    TDrivingParam& p = Skidder().drivingParam;
    p.steer = 12.5f;
    p.speed = 16.0f;
    p.currentBrakeTorque = 20.0f;
    p.driveTorque = 35.0f;
    p.incline = 3.0f;
    p.gear = 1;
    // The display prints each flag as its masked bit, not as 0 or 1: hence 8 for the reverse
    // request, 32 for the handbrake and 64 for its latch.
    Skidder().attribute = TVehicle::ReverseRequest | TVehicle::Handbrake | TVehicle::HandbrakeLatched;
    Skidder().driveback = TVehicle::Reversing;
    Skidder().braking = TVehicle::Brake;
    Skidder().driving = TVehicle::Throttle;
    Skidder().steering = TVehicle::Steering;
    manager->SetActiveVehicle(0);
    manager->RenderManager();
    EXPECT_EQ(canvas.font, "Arial");
    EXPECT_FLOAT_EQ(canvas.fontSize, 12.0f);
    // k = 16 / 20 - 0.5 = 0.3.
    const std::vector<std::pair<std::string, float>> wheeled = {
        {"steer angle: 12.50 deg (0.70)", 200}, {"speed: 16.00 km/h", 220},  {"breaking torque: 20.00", 240},
        {"drive torque: 35.00", 260},           {"incline: 3.00 (1.00)", 300}, {"gear: 1", 320},
        {"accel: 35.00", 340},                  {"reverse: 8", 380},          {"driveback: 16", 400},
        {"braking: 2", 420},                    {"driving: 1", 440},          {"steering: 4", 460},
        {"handbrake: 32", 500},                 {"handbrake lock: 64", 520},
    };
    // Checked before the loop, which indexes canvas.lines by the expected rows.
    ASSERT_EQ(canvas.lines.size(), wheeled.size());
    for (size_t i = 0; i < wheeled.size(); ++i)
    {
        const TVehicleCanvasLine& line = canvas.lines[i];
        EXPECT_EQ(line.text, wheeled[i].first);
        EXPECT_FLOAT_EQ(line.x, 210.0f) << line.text;
        EXPECT_FLOAT_EQ(line.y, wheeled[i].second) << line.text;
        EXPECT_EQ(line.alignment, 0) << line.text;
        EXPECT_TRUE(line.color.r == 1.0f && line.color.g == 1.0f && line.color.b == 1.0f && line.color.a == 1.0f)
            << line.text;
    }

    // The canvas collects lines over several renders, so it is emptied before the next one.
    canvas.lines.clear();
    Dozer().leftBrakingTorque = 1.0f;
    Dozer().rightBrakingTorque = 2.0f;
    Dozer().leftTorque = 3.0f;
    Dozer().rightTorque = -4.0f;
    manager->SelectVehicle(TName("dozer"));
    manager->RenderManager();
    // A tracked vehicle shows torques per side, which moves the later rows down. At speed 0 the k
    // above would be -0.5, yet the steering factor is 1.00 and not 1.50: a negative k adds
    // nothing. Accel is 70.00 in gear 0 against 35.00 in gear 1, the doubling of the first gear.
    const std::vector<std::pair<std::string, float>> tracked = {
        {"steer angle: 0.00 deg (1.00)", 200}, {"speed: 0.00 km/h", 220},     {"left braking torque:  1.00", 240},
        {"right braking torque: 2.00", 260},   {"left torque:  3.00", 280},   {"right torque: -4.00", 300},
        {"incline: 0.00 (1.00)", 340},         {"gear: 0", 360},              {"accel: 70.00", 380},
        {"reverse: 0", 420},                   {"driveback: 0", 440},         {"braking: 0", 460},
        {"driving: 0", 480},                   {"steering: 0", 500},          {"handbrake: 0", 540},
        {"handbrake lock: 0", 560},
    };
    ASSERT_EQ(canvas.lines.size(), tracked.size());
    for (size_t i = 0; i < tracked.size(); ++i)
    {
        EXPECT_EQ(canvas.lines[i].text, tracked[i].first);
        EXPECT_FLOAT_EQ(canvas.lines[i].y, tracked[i].second) << canvas.lines[i].text;
    }

    // An index past the array draws nothing.
    canvas.lines.clear();
    // The dozer's index 1 is still selected, but the array now ends after index 0.
    manager->SetArray(TVehicle::TypeId, content.vehicles.data(), 1);
    manager->RenderManager();
    EXPECT_TRUE(canvas.lines.empty());
    // The canvas is a local object, so the global must let go of it before the test returns.
    g_CanvasManager = previousCanvas;
}

} // namespace
