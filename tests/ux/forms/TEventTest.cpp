// UX events: callbacks run in the order of assignment, last callbacks after
// all others; duplicates and callbacks past the capacity are refused with
// their error lines; Release gives every callback object back.
#include "FatalMatcher.h"
#include "core/system/PlatformFixture.h"
#include "core/system/TrackedMemory.h"
#include "ux/forms/TEvent.h"

#include <string>
#include <vector>

namespace
{

// A plain struct without any UX base: an event can be fired with the sender and argument types its
// handlers expect.
struct TSender
{
    const char* name;
};

// An owner whose handlers note their name, the sender and the argument.
class TOwner
{
public:
    // Keeps a reference, not a copy, so the vector has to outlive the owner. Tests with two owners
    // give each its own vector to tell their calls apart.
    explicit TOwner(std::vector<std::string>& calls) : calls(calls) {}

    // Five distinct members are needed because an event holds four ordinary callbacks: the fifth
    // must be refused for lack of room, not as a duplicate.
    void First(TSender* sender, int* argument) { Note("first", sender, argument); }
    void Second(TSender* sender, int* argument) { Note("second", sender, argument); }
    void Third(TSender* sender, int* argument) { Note("third", sender, argument); }
    void Fourth(TSender* sender, int* argument) { Note("fourth", sender, argument); }
    void Fifth(TSender* sender, int* argument) { Note("fifth", sender, argument); }
    // Adds Second to the event it was fired from.
    void Grow(TSender* sender, int* argument)
    {
        // The note comes before the assignment, so "grow" stands ahead of "second" in the calls.
        Note("grow", sender, argument);
        event->Assign(this, &TOwner::Second);
    }

    std::vector<std::string>& calls;
    // Has to be set before Grow is fired, as Grow uses it without a check.
    UX::TEvent* event = nullptr;

private:
    void Note(const char* what, TSender* sender, int* argument)
    {
        // A sender named "button" and an argument of 7 give "first button 7"; with both null the
        // entry is just "first".
        calls.push_back(std::string(what) + (sender ? std::string(" ") + sender->name : "") +
                        (argument ? " " + std::to_string(*argument) : ""));
    }
};

class UXEventTest : public PlatformTest
{
protected:
    void TearDown() override
    {
        // The callback objects live in tracked memory, so they are given back before the platform
        // is torn down.
        event.Release();
        PlatformTest::TearDown();
    }

    std::vector<std::string> Fire()
    {
        // Clearing first makes the result cover this firing alone. The null sender and argument
        // keep the entries down to bare handler names.
        calls.clear();
        event.Fire(nullptr, nullptr);
        return calls;
    }
    // Counts over the log as it stands, so the numbers add up within a test: one refusal by Assign
    // and one by AssignLast make 2 for the words they share.
    size_t Lines(const std::string& text) const { return LogLinesHolding(text).size(); }
    // Error lines of the text, each checked for level 90.
    size_t ErrorLines(const std::string& text) const
    {
        // The added quotes match the whole message, so a longer one that merely contains the text
        // is not counted.
        const std::vector<std::string> lines = LogLinesHolding("\"" + text + "\"");
        for (const std::string& line : lines)
            EXPECT_EQ(line.rfind("Add( 90 ,", 0), 0u) << line;
        return lines.size();
    }

    UX::TEvent event;
    // Declared ahead of the owner, which takes a reference to it, so it is built first and
    // destroyed last.
    std::vector<std::string> calls;
    TOwner owner{calls};
};

using Calls = std::vector<std::string>;

// The same counts and holders.
void ExpectSame(const UX::TEvent& a, const UX::TEvent& b)
{
    // Holders are compared by address, so two events count as the same when they point to the same
    // callback objects, not to equal ones.
    EXPECT_EQ(a.reserved, b.reserved);
    EXPECT_EQ(a.count, b.count);
    EXPECT_EQ(a.lastCount, b.lastCount);
    for (int i = 0; i < UX::TEvent::Capacity; ++i)
        EXPECT_EQ(a.aCallback[i], b.aCallback[i]) << "holder " << i;
    for (int i = 0; i < UX::TEvent::LastCapacity; ++i)
        EXPECT_EQ(a.aLastCallback[i], b.aLastCallback[i]) << "last holder " << i;
}

TEST_F(UXEventTest, ACallbackGetsTheSenderAndTheArgument)
{
    event.Assign(&owner, &TOwner::First);
    TSender sender{"button"};
    int argument = 7;
    event.Fire(&sender, &argument);
    EXPECT_EQ(calls, Calls({"first button 7"}));
    EXPECT_EQ(event.count, 1);
    EXPECT_EQ(event.aCallback[0]->IsValid(), 1);
}

TEST_F(UXEventTest, AssigningTheSameMemberTwiceLogsOnceAndFiresOnce)
{
    event.Assign(&owner, &TOwner::First);
    event.Assign(&owner, &TOwner::First);
    // The refused assignment logs one line and leaves the first callback in place, so the handler
    // runs once.
    EXPECT_EQ(ErrorLines("UX::TEvent::Assign(): error: duplicate event assignation"), 1u);
    EXPECT_EQ(Fire(), Calls({"first"}));

    event.AssignLast(&owner, &TOwner::Second);
    event.AssignLast(&owner, &TOwner::Second);
    EXPECT_EQ(ErrorLines("UX::TEvent::AssignLast(): error: duplicate event assignation (last)"), 1u);
    EXPECT_EQ(Fire(), Calls({"first", "second"}));

    // Lists are searched apart: an ordinary callback may also be a last one.
    event.AssignLast(&owner, &TOwner::First);
    EXPECT_EQ(Lines("duplicate event assignation"), 2u);
    EXPECT_EQ(Fire(), Calls({"first", "second", "first"}));
}

TEST_F(UXEventTest, OneOwnerWithTwoMembersOrTwoOwnersWithOneAreNoDuplicates)
{
    std::vector<std::string> otherCalls;
    TOwner other(otherCalls);
    // A duplicate needs both the owner and the member to match. Here each pair shares at most one
    // of them, so all three are accepted.
    event.Assign(&owner, &TOwner::First);
    event.Assign(&owner, &TOwner::Second);
    event.Assign(&other, &TOwner::First);
    EXPECT_EQ(Fire(), Calls({"first", "second"}));
    EXPECT_EQ(otherCalls, Calls({"first"}));
    EXPECT_EQ(Lines("error"), 0u);
}

TEST_F(UXEventTest, LastCallbacksRunAfterEveryOrdinaryOneWhateverTheOrder)
{
    // The two kinds are assigned in turns on purpose: each list keeps its own order, and the
    // ordinary list runs first as a whole.
    event.AssignLast(&owner, &TOwner::Fourth);
    event.Assign(&owner, &TOwner::First);
    event.AssignLast(&owner, &TOwner::Fifth);
    event.Assign(&owner, &TOwner::Second);
    EXPECT_EQ(Fire(), Calls({"first", "second", "fourth", "fifth"}));
}

TEST_F(UXEventTest, ANullOwnerIsSkippedSilently)
{
    // The cast gives the null pointer an owner type, which a bare nullptr lacks.
    event.Assign(static_cast<TOwner*>(nullptr), &TOwner::First);
    event.Assign(&owner, &TOwner::Second);
    // A null owner still takes up a holder. Its callback reports itself invalid, and firing passes
    // over it to the next one.
    EXPECT_EQ(event.aCallback[0]->IsValid(), 0);
    EXPECT_EQ(Fire(), Calls({"second"}));
    EXPECT_EQ(Lines("UX::"), 0u);
}

TEST_F(UXEventTest, ACallbackAssignedWhileFiringRunsInTheSameFiring)
{
    owner.event = &event;
    event.Assign(&owner, &TOwner::Grow);
    // Second is added while the first callback is still running, and the same firing goes on to
    // reach it.
    EXPECT_EQ(Fire(), Calls({"grow", "second"}));
    // The next firing finds Second present: a duplicate, nothing added.
    EXPECT_EQ(Fire(), Calls({"grow", "second"}));
    EXPECT_EQ(Lines("duplicate event assignation"), 1u);
}

TEST_F(UXEventTest, AFifthCallbackAndAThirdLastOneAreRefused)
{
    event.Assign(&owner, &TOwner::First);
    event.Assign(&owner, &TOwner::Second);
    event.Assign(&owner, &TOwner::Third);
    event.Assign(&owner, &TOwner::Fourth);
    event.AssignLast(&owner, &TOwner::First);
    event.AssignLast(&owner, &TOwner::Second);
    // The copy holds the same callback pointers as the event, so it serves for comparison and is
    // neither fired nor released here.
    const UX::TEvent before = event;
    const TTrackedMemoryCounters memory = GetTrackedMemoryCounters();

    event.Assign(&owner, &TOwner::Fifth);
    EXPECT_EQ(ErrorLines("UX::TEvent::Assign(): error: too many callbacks"), 1u);
    // Third is already an ordinary callback but not a last one, so the duplicate check lets it
    // through and the limit of two is what refuses it.
    event.AssignLast(&owner, &TOwner::Third);
    EXPECT_EQ(ErrorLines("UX::TEvent::AssignLast(): error: too many callbacks"), 1u);

    ExpectSame(before, event);
    // A refused callback must leave no memory behind, so the bytes in use are those from before
    // both attempts.
    EXPECT_EQ(GetTrackedMemoryCounters().bytesInUse, memory.bytesInUse);
    EXPECT_EQ(Fire(), Calls({"first", "second", "third", "fourth", "first", "second"}));
}

TEST_F(UXEventTest, ReleaseGivesEveryCallbackObjectBack)
{
    const TTrackedMemoryCounters before = GetTrackedMemoryCounters();
    event.Assign(&owner, &TOwner::First);
    event.Assign(&owner, &TOwner::Second);
    event.AssignLast(&owner, &TOwner::Third);
    EXPECT_GT(GetTrackedMemoryCounters().bytesInUse, before.bytesInUse);

    event.Release();
    const TTrackedMemoryCounters after = GetTrackedMemoryCounters();
    EXPECT_EQ(after.bytesInUse, before.bytesInUse);
    // Equal growth of both counters shows that there were as many releases as allocations since
    // the start, which the bytes in use alone would not tell.
    EXPECT_EQ(after.allocations - before.allocations, after.releases - before.releases);
    ExpectSame(UX::TEvent{}, event);
    // A released event can still be fired, and does nothing. TearDown then calls Release on it a
    // second time, so releasing an empty event has to work as well.
    EXPECT_TRUE(Fire().empty());
}

TEST_F(UXEventTest, TheBaseCallbackIsInvalidAndCannotExecute)
{
    UX::TEventCallback::TObjectBase base;
    EXPECT_EQ(base.IsValid(), 0);
    // Both forms of Execute end in the same fatal error, so a callback type has to override what
    // it wants to have called.
    EXPECT_FATAL(base.Execute(nullptr, nullptr), "UX::TEventCallback::TObjectBase::Execute", "unimplemented");
    EXPECT_FATAL(base.Execute(nullptr), "UX::TEventCallback::TObjectBase::Execute", "unimplemented");
}

} // namespace
