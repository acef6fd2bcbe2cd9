// The control's events in order: press and release with the click sound,
// enter and leave (forwarded by a pass-through control), the focus chain,
// hiding with focus and capture, showing again, named messages with sinks and
// the "$..." messages, and tab order.
#include "ux/UXControlFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using UX::TControl;
using UX::TMouse;

// Counts its hooks; a message sink that takes messages when told to.
class THookedControl : public TControl
{
public:
    // Not a record of the world's arrays: its callbacks go with it.
    ~THookedControl() override { ReleaseEvents(); }
    // The hooks count calls apart from the journal, which records events by name. A test can so
    // tell a hook that ran from an event that fired, and see children the journal does not watch.
    int _OnShow() override { return ++shows; }
    int _OnHide() override { return ++hides; }
    int _Refresh() override { return ++refreshes; }
    int _OnMessage(TControl* sender, const TName* message) override
    {
        (void)sender, (void)message;
        ++messages;
        // The return value decides who handles the message: 1 takes it, so the dispatching control
        // fires no OnMessage of its own, and 0 lets it pass on to that control.
        return takesMessages;
    }
    int shows = 0;
    int hides = 0;
    int refreshes = 0;
    int messages = 0;
    int takesMessages = 0;
};

// A form with one focusable button on it, both watched by the journal. Tests drive them through
// Mouse or by direct calls, then compare the journal's entries. They clear the entries between
// steps, so each comparison covers one step's events.
class UXControlEventsTest : public UXControlTest
{
protected:
    void SetUp() override
    {
        UXControlTest::SetUp();
        form = &world.Form(0, 0, 0.0f, 0.0f, 400.0f, 300.0f);
        // With the form at the origin the button covers x 10 to 110 and y 10 to 60. The points
        // (20, 20) and (50, 40) therefore hit it, (350, 250) hits the form alone, and (600, 500)
        // misses both.
        button = &world.Child(1, *form, 10.0f, 10.0f, 100.0f, 50.0f);
        button->Flags |= TControl::FlagFocusable;
        // The button finds its sound by name: this Style has to equal the id of a record in the
        // style array set below.
        button->Style = TName("Click");
        style.id = TName("Click");
        style.pSoundOnClick = &sound;
        world.ux->SetArray(UX::TTransitionStyle::TypeId, &style, 1);
        journal.Watch(*form, "form");
        journal.Watch(*button, "button");
    }
    void TearDown() override
    {
        // The manager was given the address of the style member, so the array is emptied while the
        // manager and the member both still exist.
        world.ux->SetArray(UX::TTransitionStyle::TypeId, nullptr, 0);
        UXControlTest::TearDown();
    }

    // One frame with the pointer at (x, y) and the buttons' bits.
    void Mouse(float x, float y, int32_t buttons)
    {
        // The caller states the full button state for every frame, since nothing here derives
        // pressed or released from the frame before. A press needs its Pressed and Down bits
        // together, and a release has the Released bit alone.
        mouse.x = x;
        mouse.y = y;
        mouse.buttons = buttons;
        Route(mouse);
    }

    TControl* form = nullptr;
    TControl* button = nullptr;
    UX::TTransitionStyle style{};
    TUXTestSound sound;
    TMouse mouse;
    TEventJournal journal;
};

TEST_F(UXControlEventsTest, APressAndAReleaseFireTheirEventsInOrderAndPlayTheStylesSound)
{
    // A frame without buttons comes first, so that the enter event is recorded apart from those of
    // the press.
    Mouse(20.0f, 20.0f, 0);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"button:OnMouseEnter"}));
    journal.entries.clear();

    // The press moves the focus before it reports the mouse down, and the focus events run upwards
    // from the button to its form.
    Mouse(20.0f, 20.0f, TMouse::LeftPressed | TMouse::LeftDown);
    EXPECT_EQ(journal.entries,
              (std::vector<std::string>{"button:OnFocus", "form:OnFocus", "button:OnMouseDown"}));
    EXPECT_TRUE(button->Flags & TControl::FlagMouseDown);
    EXPECT_EQ(world.ux->GetFocus(), button);
    // The press stays silent; the style's sound starts with the click, which comes on release.
    EXPECT_EQ(sound.starts, 0);
    journal.entries.clear();

    Mouse(20.0f, 20.0f, TMouse::LeftReleased);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"button:OnClick", "button:OnMouseUp"}));
    EXPECT_FALSE(button->Flags & TControl::FlagMouseDown);
    EXPECT_EQ(sound.starts, 1);
}

TEST_F(UXControlEventsTest, ARightReleaseIsAClickWithItsEventsAndSound)
{
    Mouse(20.0f, 20.0f, TMouse::RightPressed | TMouse::RightDown);
    // Drops the enter, focus and press events of the first frame, so that the release is compared
    // alone.
    journal.entries.clear();
    Mouse(20.0f, 20.0f, TMouse::RightReleased);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"button:OnClick", "button:OnMouseUp"}));
    EXPECT_EQ(sound.starts, 1);
}

TEST_F(UXControlEventsTest, AStyleNoRecordHasPlaysNoSound)
{
    // The one record in the style array has the id "Click", so this name matches none. The click
    // must still go through, without a sound.
    button->Style = TName("Silent");
    Mouse(20.0f, 20.0f, TMouse::LeftPressed | TMouse::LeftDown);
    Mouse(20.0f, 20.0f, TMouse::LeftReleased);
    EXPECT_EQ(sound.starts, 0);
    // Searches for the click instead of comparing the whole journal, which also holds the enter,
    // focus and press events of both frames.
    EXPECT_NE(std::find(journal.entries.begin(), journal.entries.end(), "button:OnClick"), journal.entries.end());
}

TEST_F(UXControlEventsTest, APassThroughControlForwardsEnterAndLeaveToItsParent)
{
    // The inner control covers x and y from 10 to 30, so the pointer at (15, 15) is over it and
    // over the button beneath. The journal does not watch it, so the entries show just what its
    // parent received.
    TControl& inner = world.Child(2, *button, 0.0f, 0.0f, 20.0f, 20.0f);
    inner.Flags |= TControl::FlagPassThrough;
    Mouse(15.0f, 15.0f, 0);
    EXPECT_TRUE(inner.Flags & TControl::FlagHovered);
    EXPECT_TRUE(button->Flags & TControl::FlagChildHovered);
    // The parent got the inner control's enter; being under it, it is not
    // hovered itself.
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"button:OnMouseEnter"}));
    journal.entries.clear();

    Mouse(600.0f, 500.0f, 0);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"button:OnMouseLeave"}));
    EXPECT_FALSE(button->Flags & TControl::FlagChildHovered);
}

TEST_F(UXControlEventsTest, FocusMovesAlongTheActiveChain)
{
    TControl& other = world.Child(2, *form, 200.0f, 10.0f, 100.0f, 50.0f);
    other.Flags |= TControl::FlagFocusable;
    journal.Watch(other, "other");

    // Focus returns 0 when it moved the focus to this control, and 1 otherwise. The second call
    // finds the button focused already and adds no events to the journal.
    EXPECT_EQ(button->Focus(), 0);
    EXPECT_EQ(button->Focus(), 1);
    EXPECT_TRUE(form->Flags & TControl::FlagContainsFocus);
    // The old chain is left from the button upwards before the new one is entered from the other
    // control upwards. The form belongs to both chains, so it gets a lost focus and then a focus,
    // and still contains the focus at the end.
    EXPECT_EQ(other.Focus(), 0);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"button:OnFocus", "form:OnFocus", "button:OnLostFocus",
                                                         "form:OnLostFocus", "other:OnFocus", "form:OnFocus"}));
    EXPECT_EQ(world.ux->GetFocus(), &other);
    EXPECT_FALSE(button->Flags & (TControl::FlagFocused | TControl::FlagActive));
    EXPECT_TRUE(form->Flags & TControl::FlagContainsFocus);

    // A control that cannot take the focus hands it to its nearest
    // focusable ancestor, or clears it.
    TControl& label = world.Child(3, other, 0.0f, 0.0f, 10.0f, 10.0f);
    // The result is 1 although the focus ends up where it should: the label did not take it
    // itself, and its parent already had it.
    EXPECT_EQ(label.Focus(), 1);
    EXPECT_EQ(world.ux->GetFocus(), &other);
    // With this flag gone the label has no focusable ancestor left. The last Focus call therefore
    // leaves the focus empty, where the earlier one had found the other control.
    other.Flags &= ~TControl::FlagFocusable;
    other.KillFocus();
    EXPECT_EQ(world.ux->GetFocus(), nullptr);
    EXPECT_EQ(label.Focus(), 1);
    EXPECT_EQ(world.ux->GetFocus(), nullptr);
}

TEST_F(UXControlEventsTest, HidingDropsTheFocusAndTheCapture)
{
    button->Focus();
    world.ux->SetCapture(button);
    journal.entries.clear();
    button->Hide();
    // The focus is given up before the control reports that it is hidden, and the change of
    // visibility comes last.
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"button:OnLostFocus", "form:OnLostFocus", "button:OnHide",
                                                         "button:OnVisibilityChanged"}));
    EXPECT_EQ(world.ux->GetFocus(), nullptr);
    EXPECT_EQ(world.ux->GetCapture(), nullptr);

    // Hidden with its form: the focus goes at once, the capture at the
    // manager's next update.
    button->Show(0);
    button->Focus();
    button->Flags |= TControl::FlagMouseDown;
    world.ux->SetCapture(button);
    form->Hide();
    EXPECT_EQ(world.ux->GetFocus(), nullptr);
    EXPECT_EQ(world.ux->GetCapture(), button);
    world.ux->UpdateManager(0.0f);
    EXPECT_EQ(world.ux->GetCapture(), nullptr);
}

TEST_F(UXControlEventsTest, TheUpdateStepKeepsACaptureInUse)
{
    // Both flags are set by hand, as no mouse frame is routed here. The update keeps the capture
    // while they stand, and clearing FlagMouseDown alone is enough for the next update to drop it.
    button->Flags |= TControl::FlagMouseDown | TControl::FlagCapturesMouse;
    world.ux->SetCapture(button);
    world.ux->UpdateManager(0.0f);
    EXPECT_EQ(world.ux->GetCapture(), button);
    button->Flags &= ~TControl::FlagMouseDown;
    world.ux->UpdateManager(0.0f);
    EXPECT_EQ(world.ux->GetCapture(), nullptr);

    button->Flags |= TControl::FlagMouseDown;
    world.ux->SetCapture(button);
    // Disabling the captor lets go of the capture at once, without waiting for an update.
    button->Disable();
    EXPECT_EQ(world.ux->GetCapture(), nullptr);
}

TEST_F(UXControlEventsTest, ACapturingControlKeepsTheMouseOutsideItsRectangle)
{
    // This flag makes the press itself take the capture; the test never calls SetCapture.
    button->Flags |= TControl::FlagCapturesMouse;
    Mouse(20.0f, 20.0f, TMouse::LeftPressed | TMouse::LeftDown);
    EXPECT_EQ(world.ux->GetCapture(), button);
    journal.entries.clear();
    // The pointer is now over the form and well outside the button. The capture keeps the button
    // hovered, so neither a leave for it nor an enter for the form is recorded.
    Mouse(350.0f, 250.0f, TMouse::LeftDown);
    EXPECT_TRUE(button->Flags & TControl::FlagHovered);
    EXPECT_TRUE(journal.entries.empty());
    // The release still goes to the captor, and counts as a click although the pointer is outside
    // its rectangle.
    Mouse(350.0f, 250.0f, TMouse::LeftReleased);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"button:OnClick", "button:OnMouseUp"}));
}

TEST_F(UXControlEventsTest, ShowingAVisibleControlDoesNothingUnlessForced)
{
    THookedControl panel;
    THookedControl shown;
    THookedControl hidden;
    form->AddChild(&panel);
    panel.AddChild(&shown);
    panel.AddChild(&hidden);
    // Clearing the flag directly, instead of calling Hide, keeps the hook from running, so the
    // counts of this control start at 0.
    hidden.Flags &= ~TControl::FlagVisible;
    journal.Watch(panel, "panel");

    panel.Show(0);
    EXPECT_TRUE(journal.entries.empty());
    // The forced call fires the panel's own events and hook but does not go down to the children,
    // as their visibility is unchanged. Hence the sum of 0 below.
    panel.Show(1);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"panel:OnShow", "panel:OnVisibilityChanged"}));
    EXPECT_EQ(panel.shows, 1);
    EXPECT_EQ(shown.shows + shown.hides + hidden.shows + hidden.hides, 0);

    // Hiding and showing again reaches the children whose visibility
    // changes.
    panel.Hide();
    // Hiding the panel changes what is seen of the first child, so its hook runs once. The second
    // child was hidden by its own flag already, and its hook stays at 0.
    EXPECT_EQ(shown.hides, 1);
    EXPECT_EQ(hidden.hides, 0);
    // Drops the panel's callbacks, the journal's among them. What follows relies on the hook
    // counts alone.
    panel.ReleaseEvents();
    panel.Show(0);
    EXPECT_EQ(shown.shows, 1);
    EXPECT_EQ(hidden.shows, 0);
    // Showing the parent does not set a child's own visible flag, so a child hidden by itself
    // stays hidden.
    EXPECT_FALSE(hidden.IsVisible());
}

TEST_F(UXControlEventsTest, AMessageSinkTakesADescendantsMessageFirst)
{
    THookedControl sink;
    form->AddChild(&sink);
    // Makes the sink an ancestor of the button, which is what lets it see the button's messages
    // first.
    sink.AddChild(button);
    sink.Flags |= TControl::FlagMessageSink;
    sink.takesMessages = 1;
    const TName hello("Hello");

    EXPECT_EQ(button->DispatchMessage(button, &hello, 0), 1);
    EXPECT_EQ(sink.messages, 1);
    EXPECT_TRUE(journal.entries.empty());

    // A sink that lets it pass: the control handles it after the sink.
    sink.takesMessages = 0;
    EXPECT_EQ(button->DispatchMessage(button, &hello, 0), 0);
    EXPECT_EQ(sink.messages, 2);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"button:OnMessage Hello"}));
}

TEST_F(UXControlEventsTest, TheDollarMessagesActOnTheControlItself)
{
    THookedControl target;
    form->AddChild(&target);
    target.Flags |= TControl::FlagFocusable;
    journal.Watch(target, "target");
    // Update events have to be switched on in the journal, or the "$OnUpdate" case would find no
    // entry.
    journal.withUpdates = true;
    // The cases form one sequence, each starting from the state the last one left: the second
    // "$Show" does nothing because the first has already shown the target, and "$Deactivate" needs
    // the focus given by "$Focus". Reordering or removing rows changes what the others expect.
    struct TCase
    {
        const char* message;
        std::function<bool()> holds;
        std::vector<std::string> events;
    } cases[] = {
        {"$Hide", [&] { return !target.IsVisible(); }, {"target:OnHide", "target:OnVisibilityChanged"}},
        {"$Show", [&] { return target.IsVisible(); }, {"target:OnShow", "target:OnVisibilityChanged"}},
        {"$Show", [&] { return target.IsVisible(); }, {}},
        {"$Disable", [&] { return !target.IsEnabled(); }, {"target:OnEnabledChanged"}},
        {"$Enable", [&] { return target.IsEnabled(); }, {"target:OnEnabledChanged"}},
        {"$Focus", [&] { return world.ux->GetFocus() == &target; }, {"target:OnFocus", "form:OnFocus"}},
        {"$Deactivate", [&] { return !(target.Flags & TControl::FlagActive); }, {"target:OnLostFocus"}},
        {"$Activate", [&] { return (target.Flags & TControl::FlagActive) != 0; }, {"target:OnFocus"}},
        {"$Refresh", [&] { return target.refreshes == 1; }, {}},
        {"$OnClick", [] { return true; }, {"button:OnClick"}},
        {"$OnUpdate", [] { return true; }, {"button:OnUpdate"}},
    };
    for (const TCase& test : cases)
    {
        journal.entries.clear();
        const TName message(test.message);
        // The sender is the button: "$OnClick" and "$OnUpdate" hand it on.
        target.DispatchMessage(button, &message, 0);
        EXPECT_TRUE(test.holds()) << test.message;
        std::vector<std::string> expected = test.events;
        // The target's own OnMessage comes after the events the message caused, and also fires
        // when there were none, as with "$Refresh". The table therefore leaves it out.
        expected.push_back(std::string("target:OnMessage ") + test.message);
        EXPECT_EQ(journal.entries, expected) << test.message;
    }
}

TEST_F(UXControlEventsTest, ALastClickCallbackAssignedToASubtreeRunsForTheClickedControl)
{
    struct TRowClicks
    {
        void OnRowClick(TControl* sender, TMouse*) { senders.push_back(sender); }
        std::vector<TControl*> senders;
    } rows;
    TControl& inner = world.Child(2, *button, 0.0f, 0.0f, 20.0f, 20.0f);
    // The callback goes to the form itself and to its descendants at both levels, which the three
    // counts below confirm.
    form->AssignLastClickToSubtree(&rows, &TRowClicks::OnRowClick);
    EXPECT_EQ(form->OnClick.lastCount, 1);
    EXPECT_EQ(button->OnClick.lastCount, 1);
    EXPECT_EQ(inner.OnClick.lastCount, 1);

    // The point (50, 40) is in the button but outside the inner control, which ends at 30 in both
    // directions.
    Mouse(50.0f, 40.0f, TMouse::LeftPressed | TMouse::LeftDown);
    Mouse(50.0f, 40.0f, TMouse::LeftReleased);
    // One entry proves that the click does not travel up: the form has the same callback, and it
    // did not run.
    EXPECT_EQ(rows.senders, (std::vector<TControl*>{button}));
}

TEST_F(UXControlEventsTest, TabOrderFollowsTheIndicesGivenAtAddingAndWraps)
{
    TControl* stops[3] = {button, &world.Child(2, *form, 0.0f, 0.0f, 1.0f, 1.0f),
                          &world.Child(3, *form, 0.0f, 0.0f, 1.0f, 1.0f)};
    // Focusable before they are added: each takes the next index.
    form->RemoveChild(button);
    for (int i = 0; i < 3; ++i)
    {
        form->RemoveChild(stops[i]);
        stops[i]->Flags |= TControl::FlagFocusable;
        form->AddChild(stops[i]);
        // The index is one more than the loop counter, so the three stops get 1, 2 and 3, the
        // first index being 1.
        EXPECT_EQ(stops[i]->TabIndex, i + 1);
    }
    // A pass-through control hides its subtree from the tab order.
    TControl& hiddenStop = world.Child(4, world.C(5), 0.0f, 0.0f, 1.0f, 1.0f);
    hiddenStop.Flags |= TControl::FlagFocusable;
    // The same index as the second stop. If the search went into the pass-through subtree, it
    // could meet this control when it looks for index 2.
    hiddenStop.TabIndex = 2;
    world.C(5).Flags |= TControl::FlagPassThrough;
    form->AddChild(&world.C(5));

    // The argument is the index to start from: next after 1 is 2, and next after 3 wraps to 1.
    // Backwards, 1 wraps to 3, and 3 gives 2.
    EXPECT_EQ(form->FindNextTab(1), stops[1]);
    EXPECT_EQ(form->FindNextTab(3), stops[0]);
    EXPECT_EQ(form->FindPrevTab(1), stops[2]);
    EXPECT_EQ(form->FindPrevTab(3), stops[1]);
    stops[1]->Hide();
    // A hidden stop is passed over, so the search from 1 now lands on index 3 instead of 2.
    EXPECT_EQ(form->FindNextTab(1), stops[2]);
}

} // namespace
