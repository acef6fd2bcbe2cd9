#pragma once
// Waits for what another thread (a mixer, a loader, a child program) does:
// polls the condition until it holds. The bound is far past any healthy
// run, sanitized and on a loaded two-core machine included, so only a real
// hang reaches it. A test never sleeps a fixed time and then expects
// another thread to have got somewhere by then.
#include <chrono>
#include <thread>

constexpr std::chrono::milliseconds WaitBound = std::chrono::seconds(10);

// A program run in a test waits for a state (a level loaded, a dialog
// shown, the other program's answer, its own end) at most this long. Tutorial 1's
// run takes about nine minutes under ThreadSanitizer on a loaded two-core
// machine, so only a run that never gets there reaches the bound.
constexpr std::chrono::minutes ProgramStateBound{20};

// True once the condition holds; false when the bound passed first.
template <class Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds bound = WaitBound)
{
    const auto until = std::chrono::steady_clock::now() + bound;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() >= until)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
