// The joystick driver over virtual joysticks: slots and their variables,
// shaping, calibration, buttons, capture and the console commands.
#include "EngineCoreFixture.h"
#include "core/cluster/TCluster.h"
#include "directx/input/TJoystickInputDriver.h"
#include "engine/input/TInputManager.h"
#include "engine/input/TInputMethods.h"
#include "engine/system/commands/TCommandManager.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/variables/TVariable.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Notes the names of captured inputs in the order they arrive, so a test can check both which
// inputs were heard and their sequence.
class TCaptureRecorder : public TInputMethods
{
public:
    int OnCapture(TInput* input) override
    {
        captured.push_back(input->GetName()->asChar());
        return 0;
    }
    std::vector<std::string> captured;
};

// Collects what commands print, one entry per call. The fixture hands it to the engine core as the
// receiver of output, and Run() reads it.
class TLineRecorder : public TCommandMethods
{
public:
    void OnOutput(const char* text, int) override { lines.push_back(text); }
    std::vector<std::string> lines;
};

// Puts together what the driver needs, from the cluster and the command core to the input manager,
// and creates the driver last. The global input manager and driver are saved and put back, so
// other tests find them as they were. A test attaches virtual controllers, has the driver
// enumerate them, moves them through SDL and calls UpdateDriver() to see the result in the named
// inputs.
class JoystickTest : public EngineCoreTest
{
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // Without this hint SDL drops joystick input while the program has no window with the
        // focus, and a test has none to rely on.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
        g_Cluster = TrackedNew<TCluster>();
        InstallEngineCore(&output, {"Joystick"});
        previousInput = g_InputManager;
        g_InputManager = TrackedNew<TInputManager>();
        g_Cluster->__BuildTypeTable();
        // Value 0 marks a slot as free. Clearing the flags too means that a modified flag seen
        // later was set by the driver's own writing.
        for (int slot = 0; slot < 4; ++slot)
        {
            TVariable* variable = DeviceVariable(slot);
            variable->value = TVariableValue::Int(0);
            variable->flags = 0;
        }
        // The global is not assigned here, yet TearDown() restores it, so it has to be read before
        // the driver is constructed.
        previousDriver = g_JoystickInputDriver;
        driver = std::make_unique<TJoystickInputDriver>();
    }

    void TearDown() override
    {
        // The driver goes first, while the input manager, the command core and SDL still exist.
        driver.reset();
        g_JoystickInputDriver = previousDriver;
        for (SDL_Joystick* joystick : handles)
            SDL_JoystickClose(joystick);
        // Detaching shifts the remaining devices down, so index 0 is taken again and again. The
        // check for a virtual device keeps the loop from touching a real one.
        while (SDL_NumJoysticks() > 0 && SDL_JoystickIsVirtual(0))
            SDL_JoystickDetachVirtual(0);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        TrackedDelete(g_InputManager);
        g_InputManager = previousInput;
        RemoveEngineCore();
        TrackedDelete(g_Cluster);
        g_Cluster = nullptr;
        PlatformTest::TearDown();
    }

    // Attaches a virtual controller and keeps a handle to move it.
    SDL_Joystick* Attach(int axes = 6, int buttons = 16)
    {
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, axes, buttons, 1);
        // The EXPECT form is needed because ASSERT returns without a value, which a function
        // returning a pointer does not allow.
        EXPECT_GE(index, 0) << SDL_GetError();
        SDL_Joystick* joystick = SDL_JoystickOpen(index);
        EXPECT_NE(joystick, nullptr);
        handles.push_back(joystick);
        return joystick;
    }

    // Looks the variable up by its name, such as "joystick.device3" for slot 3. The index found is
    // not checked, so the variable must already be registered.
    static TVariable* DeviceVariable(int slot)
    {
        const std::string name = "joystick.device" + std::to_string(slot);
        return g_CommandManager->GetVariable(g_CommandManager->FindVariable(TName(name.c_str())));
    }

    // Empties the recorder first, so the result holds the lines of this command alone. An empty
    // result means the command printed nothing.
    std::vector<std::string> Run(const char* line)
    {
        output.lines.clear();
        g_CommandManager->ExecuteString(line);
        return output.lines;
    }

    // Enumerates, then acquires the controllers with a first update.
    void Start()
    {
        ASSERT_EQ(driver->InitializeDriver(), 0);
        driver->UpdateDriver();
    }

    // The input must exist: a name that is not registered is not caught here.
    float Value(const char* name) { return g_InputManager->FindInput(TName(name))->GetValue(); }

    std::unique_ptr<TJoystickInputDriver> driver;
    // Open handles, closed in TearDown() before their devices are detached.
    std::vector<SDL_Joystick*> handles;
    TLineRecorder output;

private:
    TInputManager* previousInput = nullptr;
    TJoystickInputDriver* previousDriver = nullptr;
};

TEST_F(JoystickTest, RegistersItsCommandsAndVariables)
{
    const struct
    {
        const char* name;
        const char* shortHelp;
        const char* longHelp;
    } commands[] = {
        {"joystick.calibrate", "calibrate joystick", "Calibrate joysticks."},
        {"joystick.refresh", "refresh joystick", "Reacquire joysticks."},
        {"joystick.swap", "swap joystick", "Swap joystick input index."},
        {"joystick.list", "list joysticks", "Display joystick information."},
    };
    for (const auto& expected : commands)
    {
        const int index = g_CommandManager->FindCommand(TName(expected.name));
        ASSERT_GE(index, 0) << expected.name;
        EXPECT_STREQ(g_CommandManager->GetCommand(index)->shortHelp, expected.shortHelp);
        EXPECT_STREQ(g_CommandManager->GetCommand(index)->longHelp, expected.longHelp);
    }
    // The values are compared as script text: floats carry six decimals, integers none. The device
    // variables show the 0 written by the fixture.
    const struct
    {
        const char* name;
        const char* value;
        const char* help;
    } variables[] = {
        {"joystick.threshold", "0.005000", "Joystick dead zone."},
        {"joystick.acceleration", "1.200000", "Joystick acceleration."},
        {"joystick.sensitivity", "1.000000", "Joystick sensitivity"},
        {"joystick.device0", "0", "Joystick 0 device ID."},
        {"joystick.device3", "0", "Joystick 3 device ID."},
    };
    for (const auto& expected : variables)
    {
        const int index = g_CommandManager->FindVariable(TName(expected.name));
        ASSERT_GE(index, 0) << expected.name;
        EXPECT_STREQ(g_CommandManager->GetVariable(index)->value.ToScriptText(), expected.value) << expected.name;
        EXPECT_STREQ(g_CommandManager->GetVariable(index)->help.asChar(), expected.help);
    }
}

// Inputs 0 to 15 of a slot are its buttons, 16 to 39 its directions. Slots are named from 0 but
// buttons from 1, so input 15 of slot 3 is Joy3Button16.
TEST_F(JoystickTest, EverySlotHasFortyNamedInputs)
{
    EXPECT_EQ(driver->GetInput(0, 0)->GetName()->asChar(), std::string("Joy0Button1"));
    EXPECT_EQ(driver->GetInput(3, 15)->GetName()->asChar(), std::string("Joy3Button16"));
    EXPECT_EQ(driver->GetInput(1, 16)->GetName()->asChar(), std::string("Joy1PosUp"));
    EXPECT_EQ(driver->GetInput(2, 27)->GetName()->asChar(), std::string("Joy2RotateBackward"));
    EXPECT_EQ(driver->GetInput(3, 39)->GetName()->asChar(), std::string("Joy3Pov3Down"));
    EXPECT_EQ(g_InputManager->FindInput(TName("Joy2Slider1Up")), driver->GetInput(2, 30));
    EXPECT_EQ(driver->GetInput(0, 0)->GetDriverName()->asChar(), std::string("Windows joystick input driver"));
}

TEST_F(JoystickTest, ANewControllerTakesTheFirstFreeSlotAndWritesItsVariable)
{
    // An id in the variable reserves the slot even though no such controller is attached, so the
    // new one must pass over slot 0.
    Run("set joystick.device0 77");
    Attach();
    ASSERT_EQ(driver->InitializeDriver(), 0);
    ASSERT_EQ(driver->GetJoystickCount(), 1);
    const TJoystick& joystick = driver->GetJoystick(0);
    EXPECT_EQ(joystick.slot, 1);
    EXPECT_EQ(driver->GetSlotId(1), joystick.instanceId);
    // The variable holds a signed integer while the id is unsigned; the cast compares the same 32
    // bits.
    EXPECT_EQ(static_cast<uint32_t>(DeviceVariable(1)->value.ToInt()), joystick.instanceId);
    EXPECT_TRUE(DeviceVariable(1)->flags & TVariable::FlagModified);

    // Enumerated again, it finds its own slot.
    driver->InitializeDriver();
    EXPECT_EQ(driver->GetJoystick(0).slot, 1);
    EXPECT_EQ(driver->GetJoystick(0).instanceId, joystick.instanceId);
}

TEST_F(JoystickTest, AControllerFindingEverySlotTakenGoesToTheLast)
{
    // Ids 11 to 14, none of them attached, reserve all four slots.
    for (int slot = 0; slot < 4; ++slot)
        Run(("set joystick.device" + std::to_string(slot) + " " + std::to_string(11 + slot)).c_str());
    Attach();
    driver->InitializeDriver();
    ASSERT_EQ(driver->GetJoystickCount(), 1);
    EXPECT_EQ(driver->GetJoystick(0).slot, 3);
    // The last slot gives up its reserved id 14 to the new controller, while slot 2 keeps its 13.
    EXPECT_EQ(static_cast<uint32_t>(DeviceVariable(3)->value.ToInt()), driver->GetJoystick(0).instanceId);
    EXPECT_EQ(DeviceVariable(2)->value.ToInt(), 13);
}

TEST_F(JoystickTest, ControllersBeyondTheFourthAreSkipped)
{
    for (int i = 0; i < 5; ++i)
        Attach();
    driver->InitializeDriver();
    EXPECT_EQ(driver->GetJoystickCount(), 4);
    EXPECT_NE(LogText().find("only 4 joysticks supported"), std::string::npos);
    // Linking checks the slot index by itself and reports a bad one, independently of the limit
    // met while enumerating.
    driver->LinkDeviceId(5, 1, 0);
    EXPECT_NE(LogText().find("TJoystickInputDriver::LinkDeviceId(): error: invalid link index 5 (only 4 devices "
                             "supported)"),
              std::string::npos);
}

TEST_F(JoystickTest, AxesAreShapedWithTheDeadZoneAndTheExponent)
{
    SDL_Joystick* joystick = Attach();
    Start();
    const struct
    {
        Sint16 raw;
        const char* input;
        float expected;
    } cases[] = {
        {13107, "Joy0PosRight", 0.333f}, {-13107, "Joy0PosLeft", 0.333f}, {98, "Joy0PosRight", 0.0f},
        {32767, "Joy0PosRight", 1.0f},
    };
    for (const auto& c : cases)
    {
        SDL_JoystickSetVirtualAxis(joystick, 0, c.raw);
        driver->UpdateDriver();
        EXPECT_NEAR(Value(c.input), c.expected, 0.001f) << c.raw;
    }
    // Negative on the vertical axis means up. The opposite direction has to read 0 at the same
    // time.
    SDL_JoystickSetVirtualAxis(joystick, 1, -32768);
    driver->UpdateDriver();
    EXPECT_NEAR(Value("Joy0PosUp"), 1.0f, 0.001f);
    EXPECT_EQ(Value("Joy0PosDown"), 0.0f);
    Run("set joystick.sensitivity 0.5");
    driver->UpdateDriver();
    // Sensitivity multiplies the shaped value. Applied before the exponent, it would give 0.5 to
    // the power 1.2, about 0.435. The new setting takes effect with the next update, without
    // enumerating again.
    EXPECT_NEAR(Value("Joy0PosUp"), 0.5f, 0.001f);
}

TEST_F(JoystickTest, CalibrationCentresAHeldStick)
{
    SDL_Joystick* joystick = Attach();
    Start();
    // Half of the range, which the exponent shapes to about 0.435, hence the bound of 0.4.
    SDL_JoystickSetVirtualAxis(joystick, 0, 16384);
    driver->UpdateDriver();
    EXPECT_GT(Value("Joy0PosRight"), 0.4f);
    Run("joystick.calibrate");
    driver->UpdateDriver();
    driver->UpdateDriver();
    EXPECT_EQ(Value("Joy0PosRight"), 0.0f);
    // With the held position as the new centre, letting the stick go counts as a push of half the
    // range to the left.
    SDL_JoystickSetVirtualAxis(joystick, 0, 0);
    driver->UpdateDriver();
    EXPECT_GT(Value("Joy0PosLeft"), 0.4f);
}

TEST_F(JoystickTest, ButtonsAreDownWith128AndHaveOneUpdateStates)
{
    SDL_Joystick* joystick = Attach();
    Start();
    TInput* button = g_InputManager->FindInput(TName("Joy0Button3"));
    // SDL counts buttons from 0, so its button 2 is Joy0Button3.
    SDL_JoystickSetVirtualButton(joystick, 2, SDL_PRESSED);
    driver->UpdateDriver();
    EXPECT_EQ(button->GetValue(), 128.0f);
    EXPECT_TRUE(button->WasPressed());
    EXPECT_EQ(*button->GetFlags(), 0u);
    // The button is still held, but the pressed state belongs to the update in which it went down.
    // The release below is likewise seen in the update that notices it.
    driver->UpdateDriver();
    EXPECT_FALSE(button->WasPressed());
    SDL_JoystickSetVirtualButton(joystick, 2, SDL_RELEASED);
    driver->UpdateDriver();
    EXPECT_TRUE(button->WasReleased());
}

TEST_F(JoystickTest, ACaptureHearsButtonsAndDirectionsThatLeaveWhereTheyStarted)
{
    SDL_Joystick* joystick = Attach();
    Start();
    // The stick is already pushed right when the capture begins. This position is the starting
    // point and must not be reported, or a stick at rest off centre would be captured at once.
    SDL_JoystickSetVirtualAxis(joystick, 0, 16384);
    driver->UpdateDriver();
    TCaptureRecorder recorder;
    g_InputManager->SetCapture(&recorder);
    driver->UpdateDriver();
    EXPECT_TRUE(recorder.captured.empty());
    SDL_JoystickSetVirtualAxis(joystick, 0, -16384);
    SDL_JoystickSetVirtualButton(joystick, 0, SDL_PRESSED);
    driver->UpdateDriver();
    // Both happen within one update, and the button is reported ahead of the direction.
    EXPECT_EQ(recorder.captured, (std::vector<std::string>{"Joy0Button1", "Joy0PosLeft"}));
    // The recorder is a local variable, so the manager must let go of it before the test ends.
    g_InputManager->SetCapture(nullptr);
}

TEST_F(JoystickTest, SwapExchangesTheSlotsOfTwoControllers)
{
    Attach();
    Attach();
    driver->InitializeDriver();
    const uint32_t first = driver->GetJoystick(0).instanceId, second = driver->GetJoystick(1).instanceId;
    ASSERT_NE(first, second);
    // The command counts joysticks from 1. Swapping one with itself is accepted silently and
    // changes nothing.
    EXPECT_TRUE(Run("joystick.swap 1 1").empty());
    EXPECT_EQ(driver->GetJoystick(0).slot, 0);
    EXPECT_EQ(driver->GetSlotId(0), first);
    EXPECT_TRUE(Run("joystick.swap 1 2").empty());
    // The swap changes slots, not the order of enumeration: joystick 0 is still the first
    // controller but now feeds the inputs of slot 1. The slot ids and the device variables follow.
    EXPECT_EQ(driver->GetJoystick(0).slot, 1);
    EXPECT_EQ(driver->GetJoystick(1).slot, 0);
    EXPECT_EQ(driver->GetSlotId(0), second);
    EXPECT_EQ(driver->GetSlotId(1), first);
    EXPECT_EQ(static_cast<uint32_t>(DeviceVariable(0)->value.ToInt()), second);

    const struct
    {
        const char* line;
        const char* error;
    } errors[] = {
        {"joystick.swap 1 3", "^Ierror: invalid joystick 2 index 3 (only 2 joystick(s))"},
        {"joystick.swap 0 1", "^Ierror: invalid joystick 1 index 0 (only 2 joystick(s))"},
        {"joystick.swap 1", "^Ierror: command does not take 1 parameter (2 expected)"},
        {"joystick.list 1", "^Ierror: command does not take 1 parameter (0 expected)"},
        {"joystick.refresh 1", "^Ierror: command does not take 1 parameter (0 expected)"},
    };
    for (const auto& e : errors)
        EXPECT_EQ(Run(e.line), std::vector<std::string>{e.error}) << e.line;
}

TEST_F(JoystickTest, ListShowsEachControllerAndItsAxes)
{
    // Two axes give four direction lines at the end of the list, one for each way of each axis.
    Attach(2, 4);
    driver->InitializeDriver();
    const TJoystick& joystick = driver->GetJoystick(0);
    GUID product;
    const SDL_JoystickGUID sdl = SDL_JoystickGetDeviceGUID(0);
    // Both identifiers are 16 bytes long. Copying the bytes and then printing the fields gives the
    // first three groups in the machine's byte order, which a plain byte dump would not.
    memcpy(&product, sdl.data, sizeof(product));
    char instance[16], productId[64];
    snprintf(instance, sizeof(instance), "%08x", joystick.instanceId);
    // The text is always 36 characters long, 32 digits and 4 dashes, so it fits the buffer with
    // its zero.
    snprintf(productId, sizeof(productId), "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", product.Data1,
             product.Data2, product.Data3, product.Data4[0], product.Data4[1], product.Data4[2], product.Data4[3],
             product.Data4[4], product.Data4[5], product.Data4[6], product.Data4[7]);
    const std::string name = SDL_JoystickNameForIndex(0);
    EXPECT_EQ(Run("joystick.list"), (std::vector<std::string>{
                                        "Joystick 1/1",
                                        "   name|200" + name,
                                        "   product name|200" + name,
                                        std::string("   instance id|200") + instance,
                                        std::string("   product id|200") + productId,
                                        "   input index|2000",
                                        "      Joy0PosUp|300",
                                        "      Joy0PosDown|300",
                                        "      Joy0PosLeft|300",
                                        "      Joy0PosRight|300",
                                    }));
}

} // namespace
