/*
 * Checks the callback objects that bind a target to one of its member functions, and the list that
 * fires several of them. One small target class serves both tests: it records its one-argument
 * calls and returns a settable answer, so a test sees whether a call arrived as well as which
 * result came back. The callbacks put in the list come from TrackedNew, and the test never deletes
 * them itself.
 */
#include "game/frontend/TCallback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TCallbackTarget
{
public:
    int One(int a)
    {
        calls.push_back("one " + std::to_string(a));
        return answer;
    }
    int Two(int a, int b) { return a * 10 + b; }
    int Three(int a, int b, int c) { return a * 100 + b * 10 + c; }

    int answer = 0;
    std::vector<std::string> calls;
};

TEST(TCallbackTest, MemberCallbacksCallTheirTargetInEveryForm)
{
    TCallbackTarget target;
    target.answer = 7;
    TObject1<TCallbackTarget, int> one(&target, &TCallbackTarget::One);
    TObject2<TCallbackTarget, int, int> two(&target, &TCallbackTarget::Two);
    TObject3<TCallbackTarget, int, int, int> three(&target, &TCallbackTarget::Three);
    EXPECT_TRUE(one.HasTarget());
    EXPECT_EQ(one.Call(3), 7);
    EXPECT_EQ(two.Call(4, 2), 42);
    EXPECT_EQ(three.Call(1, 2, 3), 123);

    // Without a target the call answers 0 and the member is not run; the record below holds only
    // the call made with 3.
    TObject1<TCallbackTarget, int> none(nullptr, &TCallbackTarget::One);
    EXPECT_FALSE(none.HasTarget());
    EXPECT_EQ(none.Call(5), 0);
    EXPECT_EQ(target.calls, std::vector<std::string>{"one 3"});
}

TEST(TCallbackTest, AListRunsEveryCallbackInOrderAndAnswersTheFirstsResult)
{
    TCallbackList<int> list;
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.Fire(1), 0);
    TCallbackTarget first, second;
    first.answer = 0;
    second.answer = 1;
    list.Add(TrackedNew<TObject1<TCallbackTarget, int>>(&first, &TCallbackTarget::One));
    list.Add(TrackedNew<TObject1<TCallbackTarget, int>>(&second, &TCallbackTarget::One));
    list.Add(nullptr);
    EXPECT_EQ(list.Fire(9), 0);
    EXPECT_EQ(first.calls, std::vector<std::string>{"one 9"});
    EXPECT_EQ(second.calls, std::vector<std::string>{"one 9"});
    // Swapping the answers rules out a list that answers the last, the largest or a constant 0:
    // first 0 and second 1 gave 0, now first 1 and second 0 must give 1.
    first.answer = 1;
    second.answer = 0;
    EXPECT_EQ(list.Fire(2), 1);
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
}

} // namespace
