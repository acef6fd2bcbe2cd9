#pragma once
// TCallback: a member-function callback object {virtual table, target,
// member function} in one-, two- and three-argument forms. The screens make
// them with TObject1/TObject2/TObject3 on the tracked heap and hand them to
// the items, which own and delete them. A callback without a target answers 0.
//
//     item->clickList.Add(TrackedNew<TObject1<TMainMenu, TUIItem*>>(this, &TMainMenu::OnNewGame));

#include "core/system/TrackedMemory.h"

template <class... Arguments>
class TCallback
{
public:
    virtual ~TCallback() = default;
    virtual bool HasTarget() const = 0;
    // The member function's answer, or 0 without a target.
    virtual int Call(Arguments... arguments) = 0;
};

template <class T, class... Arguments>
class TObjectCallback final : public TCallback<Arguments...>
{
public:
    using TMethod = int (T::*)(Arguments...);

    TObjectCallback(T* target, TMethod method) : target(target), method(method) {}

    bool HasTarget() const override { return target != nullptr && method != nullptr; }
    int Call(Arguments... arguments) override { return HasTarget() ? (target->*method)(arguments...) : 0; }

private:
    T* target;
    TMethod method;
};

template <class T, class A1>
using TObject1 = TObjectCallback<T, A1>;
template <class T, class A1, class A2>
using TObject2 = TObjectCallback<T, A1, A2>;
template <class T, class A1, class A2, class A3>
using TObject3 = TObjectCallback<T, A1, A2, A3>;

// Callbacks fired in the order they were added; the list answers its first
// callback's result (0 when empty) and runs every one of them. The list owns
// its callbacks.
template <class... Arguments>
class TCallbackList
{
public:
    using TEntry = TCallback<Arguments...>;

    TCallbackList() = default;
    TCallbackList(const TCallbackList&) = delete;
    TCallbackList& operator=(const TCallbackList&) = delete;
    ~TCallbackList() { Clear(); }

    // Appends at the tail and takes ownership; null is ignored.
    void Add(TEntry* callback)
    {
        if (!callback)
            return;
        TNode* node = TrackedNew<TNode>();
        node->callback = callback;
        if (last)
            last->next = node;
        else
            first = node;
        last = node;
    }

    int Fire(Arguments... arguments)
    {
        int result = 0;
        bool isFirst = true;
        for (TNode* node = first; node; node = node->next)
        {
            const int answer = node->callback->Call(arguments...);
            if (isFirst)
                result = answer;
            isFirst = false;
        }
        return result;
    }

    bool IsEmpty() const { return first == nullptr; }

    void Clear()
    {
        while (first)
        {
            TNode* next = first->next;
            TrackedDelete(first->callback);
            TrackedDelete(first);
            first = next;
        }
        last = nullptr;
    }

private:
    struct TNode
    {
        TNode* next = nullptr;
        TEntry* callback = nullptr;
    };

    TNode* first = nullptr;
    TNode* last = nullptr;
};
