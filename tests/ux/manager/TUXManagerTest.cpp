// The UX manager through the input manager: key bindings of the key-bound
// controls and of the focused control by scope, the 16 events of a frame,
// clicks that move and drop the focus, ShowForm, the instance binding and the
// instance records' count.
#include "FatalMatcher.h"
#include "ux/UXManagerFixture.h"
#include "ux/forms/TInstance.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using UX::TControl;

// An instance with room for two references, which it hands to the base as an array and a count.
// OnBound() only counts its calls, so a test can tell one binding from two.
class TUXTestInstance : public UX::TInstance
{
public:
    explicit TUXTestInstance(const char* name) : UX::TInstance(TName(name), references, 2) {}
    void OnBound() override { ++bound; }

    TLazyReference references[2];
    int bound = 0;
};

// Sets up a form of 400 x 300 at the origin with one focusable control inside it. The point (20,
// 20) hits the control, while (500, 500) lies outside the form, which the tests use to keep mouse
// events out of the journal.
class UXManagerBindingTest : public UXManagerTest
{
protected:
    void SetUp() override
    {
        UXManagerTest::SetUp();
        form = &world.Form(0, 0, 0.0f, 0.0f, 400.0f, 300.0f);
        control = &world.Child(1, *form, 10.0f, 10.0f, 100.0f, 50.0f);
        control->Flags |= TControl::FlagFocusable;
        journal.Watch(*control, "control");
    }

    // The key-bound controls block with these controls.
    void KeyBound(std::vector<TClusterHandle> handles)
    {
        // The block is freed when this helper returns, yet later frames still dispatch to its
        // controls. The tests therefore depend on SetBlock() keeping a copy.
        auto block = std::make_unique<UX::TKeyBoundBlock>();
        block->count = static_cast<int32_t>(handles.size());
        for (size_t i = 0; i < handles.size(); ++i)
            block->aControl[i].handle = handles[i];
        ASSERT_EQ(ux->SetBlock(0, block.get(), sizeof(UX::TKeyBoundBlock)), 0);
    }

    TControl* form = nullptr;
    TControl* control = nullptr;
    TEventJournal journal;
};

TEST_F(UXManagerBindingTest, TheManagerIsRegisteredAsUXWithItsRecordsAndBlock)
{
    EXPECT_NE(g_ManagerManager, nullptr);
    EXPECT_EQ(g_Cluster->GetType(UX::TInstanceObject::TypeId).manager, ux);
    EXPECT_EQ(g_Cluster->GetType(UX::TTransitionStyle::TypeId).manager, ux);
    EXPECT_EQ(g_Cluster->FindMemoryManager(TUXManager::MemoryKey), ux);
    EXPECT_EQ(ux->GetDataSize(), static_cast<int>(sizeof(UX::TKeyBoundBlock)));
    EXPECT_EQ(ux->GetLevel(), TUXManager::FocusLevel);
    EXPECT_EQ(ux->GetControlManagerCount(), 2);
}

// The bindings are added from scope zero up, but the expected order is One, Two, Three, Zero: the
// focused control's own scope comes last. "Shifted" shares the key but asks for shift, so a plain
// A does not trigger it.
TEST_F(UXManagerBindingTest, ScopesZeroToThreeDispatchInOrder)
{
    control->AddBinding(TName("Zero"), TName("A"), UX::TKeyBinding::ScopeFocused);
    control->AddBinding(TName("One"), TName("A"), UX::TKeyBinding::ScopeFocusInside);
    control->AddBinding(TName("Two"), TName("A"), UX::TKeyBinding::ScopeTopForm);
    control->AddBinding(TName("Three"), TName("A"), UX::TKeyBinding::ScopeAlways);
    control->AddBinding(TName("Shifted"), TName("shift+A"), UX::TKeyBinding::ScopeAlways);
    KeyBound({world.Handle(1)});
    // Taking the focus may write to the journal as well. One frame runs and the entries are
    // cleared, so that only the key's messages are compared.
    control->Focus();
    Frame(500.0f, 500.0f);
    journal.entries.clear();

    Frame(500.0f, 500.0f, 0.0f, 0.0f, {Key("A")});
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"control:OnMessage One", "control:OnMessage Two",
                                                         "control:OnMessage Three", "control:OnMessage Zero"}));
    EXPECT_EQ(ux->IsInputClaimed(), 1);

    // Without the focus, and under another form, only scope 3 listens.
    world.Form(2, 0, 500.0f, 500.0f, 10.0f, 10.0f);
    // Scopes zero and one fall away with the focus, and scope two because the new form now lies on
    // top.
    control->KillFocus();
    journal.entries.clear();
    Frame(900.0f, 900.0f, 0.0f, 0.0f, {Key("A")});
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"control:OnMessage Three"}));
}

// The limit counts events, not distinct keys. Sixteen Space events push Enter to place 17, where
// it is dropped; with one Space removed, Enter is the sixteenth event and arrives.
TEST_F(UXManagerBindingTest, TheSeventeenthKeyEventOfAFrameReachesNoBinding)
{
    control->AddBinding(TName("Go"), TName("Enter"), UX::TKeyBinding::ScopeAlways);
    KeyBound({world.Handle(1)});
    std::vector<TInputBind> keys(16, Key("Space"));
    keys.push_back(Key("Enter"));
    Frame(500.0f, 500.0f, 0.0f, 0.0f, keys);
    EXPECT_TRUE(journal.entries.empty());

    keys.erase(keys.begin());
    Frame(500.0f, 500.0f, 0.0f, 0.0f, keys);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"control:OnMessage Go"}));
}

TEST_F(UXManagerBindingTest, AClickOnAControlFocusesItAndAClickOnEmptySpaceDropsTheFocus)
{
    Click(20.0f, 20.0f);
    EXPECT_EQ(ux->GetFocus(), control);
    // A search and not a comparison of the whole journal, since a click can leave other entries
    // beside OnClick.
    EXPECT_NE(std::find(journal.entries.begin(), journal.entries.end(), "control:OnClick"), journal.entries.end());
    // This point is far outside the 400 x 300 form, so the click lands on no control.
    Click(1500.0f, 1000.0f);
    EXPECT_EQ(ux->GetFocus(), nullptr);
    EXPECT_FALSE(control->Flags & TControl::FlagFocused);
}

TEST_F(UXManagerBindingTest, ButtonsTakenByAFocusObjectOfHigherPriorityKeepTheirBits)
{
    // A blocking object on an earlier level of the group.
    struct TBlocker : TInputFocus
    {
        // Returning 1 claims the input, so the objects on later levels see no buttons.
        int OnUpdate() override { return 1; }
        void OnInput(float) override {}
    } blocker;
    manager->RegisterInputFocus(&blocker, 2);
    Frame(20.0f, 20.0f);
    // The frame before this one places the mouse over the control with no button held, so the
    // press is the only change here. It must reach neither the control's flag nor the manager's
    // mouse state.
    Frame(20.0f, 20.0f, 1.0f);
    EXPECT_FALSE(control->Flags & TControl::FlagMouseDown);
    EXPECT_EQ(ux->GetMouse().buttons, 0);
    // The blocker is a local object, so it has to be taken off the input manager before it goes
    // out of scope.
    manager->RegisterInputFocus(&blocker, TInputFocus::NoLevel);
}

// Pairs one live instance with one record whose references are the handles of a form (3) and its
// child (4). The form starts hidden, so a test can see ShowForm() take effect.
class UXManagerInstanceTest : public UXManagerTest
{
protected:
    void SetUp() override
    {
        UXManagerTest::SetUp();
        help = std::make_unique<TUXTestInstance>("TUIHelpWindow");
        records = std::make_unique<UX::TInstanceObject>();
        *records = UX::TInstanceObject{};
        records->referenceCount = 2;
        records->aReference[0].handle = world.Handle(3);
        records->aReference[1].handle = world.Handle(4);
        form = &world.Form(3, 1, 100.0f, 100.0f, 200.0f, 100.0f);
        world.Child(4, *form, 0.0f, 0.0f, 10.0f, 10.0f);
        form->Hide();
    }
    void TearDown() override
    {
        // The manager still points at `records`, which this fixture owns. The array is emptied
        // while the record and the instance are alive, and only then is the instance destroyed.
        ux->SetArray(UX::TInstanceObject::TypeId, nullptr, 0);
        help.reset();
        UXManagerTest::TearDown();
    }

    // Follows the order of a real load: the records are handed over first, then OnClusterLoad()
    // binds them. One record matches the one registered instance; any other count except zero is
    // fatal, as a later test shows.
    void Load()
    {
        ASSERT_EQ(ux->SetArray(UX::TInstanceObject::TypeId, records.get(), 1), 0);
        ux->OnClusterLoad();
    }

    std::unique_ptr<TUXTestInstance> help;
    std::unique_ptr<UX::TInstanceObject> records;
    TControl* form = nullptr;
};

// The instance has index 0 before any load, so record 0 is the one bound to it. Binding writes
// both ways: the record gets the instance pointer, and the instance gets the record's handles.
TEST_F(UXManagerInstanceTest, ALoadBindsTheInstanceAndRunsItsHook)
{
    EXPECT_EQ(help->GetIndex(), 0);
    Load();
    EXPECT_EQ(records->pInstance, help.get());
    EXPECT_EQ(help->bound, 1);
    EXPECT_EQ(help->references[0].GetHandle(), world.Handle(3));
    EXPECT_EQ(help->references[1].GetHandle(), world.Handle(4));

    // Loading again rebinds and runs the hook again.
    Load();
    EXPECT_EQ(help->bound, 2);
}

TEST_F(UXManagerInstanceTest, ShowFormShowsTheNamedInstancesFormAndKeepsItsPointer)
{
    Load();
    // An unknown name must be ignored without touching the form that is loaded.
    ux->ShowForm(TName("TUINoSuchWindow"));
    EXPECT_FALSE(form->IsVisible());

    ux->ShowForm(TName("TUIHelpWindow"));
    EXPECT_TRUE(form->IsVisible());
    EXPECT_EQ(records->aReference[0].cached, form);
    // The first show resolved the reference and cached the form. A second one must use that cached
    // pointer; if it resolved the handle again, the cluster's pointer count would grow with each
    // show.
    const int pointers = g_Cluster->GetPointerCount();
    form->Hide();
    ux->ShowForm(TName("TUIHelpWindow"));
    EXPECT_TRUE(form->IsVisible());
    EXPECT_EQ(g_Cluster->GetPointerCount(), pointers);
}

TEST_F(UXManagerInstanceTest, ANullReferenceIsReportedAndSkipped)
{
    records->aReference[1].handle = TClusterHandle();
    Load();
    // The null handle costs one error line and nothing more: the hook still runs.
    EXPECT_EQ(LogLinesAt(90, "UX::TInstance::Initialize(): error: uninitialized control").size(), 1u);
    EXPECT_EQ(help->bound, 1);
}

// Zero records are accepted although one instance is registered. The load then binds nothing, and
// showing the form by its instance's name has no effect.
TEST_F(UXManagerInstanceTest, AnEmptyInstanceArrayLoadsWhateverTheRegisteredCount)
{
    EXPECT_EQ(ux->SetArray(UX::TInstanceObject::TypeId, nullptr, 0), 0);
    ux->OnClusterLoad();
    EXPECT_EQ(help->bound, 0);
    ux->ShowForm(TName("TUIHelpWindow"));
    EXPECT_FALSE(form->IsVisible());
}

TEST_F(UXManagerInstanceTest, AnotherInstanceCountIsFatal)
{
    // Two records stand against the single instance the fixture registered.
    std::vector<UX::TInstanceObject> two(2);
    EXPECT_FATAL(ux->SetArray(UX::TInstanceObject::TypeId, two.data(), 2), "TUXManager::SetArray",
                 "invalid instance count 2 (should be 1)");
}

TEST_F(UXManagerInstanceTest, UnloadForgetsFocusCaptureAndKeyBoundControlsAndReleasesTheCallbacks)
{
    Load();
    ux->ShowForm(TName("TUIHelpWindow"));
    TControl& child = *form->GetChild(0);
    child.Flags |= TControl::FlagFocusable;
    child.Focus();
    ux->SetCapture(&child);
    TEventJournal journal;
    journal.Watch(child, "child");
    // Makes sure that callbacks exist before the unload; without this the later check for zero
    // could pass for nothing.
    ASSERT_GT(child.OnClick.count, 0);

    auto block = std::make_unique<UX::TKeyBoundBlock>();
    block->count = 1;
    block->aControl[0].handle = world.Handle(4);
    ASSERT_EQ(ux->SetBlock(0, block.get(), sizeof(UX::TKeyBoundBlock)), 0);

    g_Cluster->__Unload();
    const void* kept = nullptr;
    int32_t size = 0;
    // The block is read back from the manager, whose copy must have dropped to zero controls. The
    // local `block` still says 1.
    ux->GetBlock(0, &kept, &size);
    EXPECT_EQ(static_cast<const UX::TKeyBoundBlock*>(kept)->count, 0);
    EXPECT_EQ(ux->GetFocus(), nullptr);
    EXPECT_EQ(ux->GetCapture(), nullptr);
    EXPECT_EQ(child.OnClick.count, 0);
    // Focus, capture and callbacks are gone, but the instance's own references keep their handles.
    EXPECT_EQ(help->references[0].GetHandle(), world.Handle(3));
}

// At the program's end the cluster is closed after the listeners are gone:
// the manager's finalize lets go of the callbacks and of the focus.
TEST_F(UXManagerInstanceTest, FinalizeReleasesTheCallbacksOfTheLoadedControls)
{
    Load();
    TControl& child = *form->GetChild(0);
    child.Flags |= TControl::FlagFocusable;
    ux->ShowForm(TName("TUIHelpWindow"));
    child.Focus();
    TEventJournal journal;
    journal.Watch(child, "child");
    ASSERT_GT(child.OnClick.count, 0);

    // Called while the records are still loaded and with no unload before it, so finalizing has to
    // release the callbacks and the focus by itself.
    ux->FinalizeManager();
    EXPECT_EQ(child.OnClick.count, 0);
    EXPECT_EQ(ux->GetFocus(), nullptr);
}

} // namespace
