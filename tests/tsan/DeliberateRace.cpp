// A race of our own, built only in the ThreadSanitizer tree. Two threads
// write one int without a lock: one started by SDL, so that its stack runs
// through libSDL2 as the sound mixer's callbacks do, the other by the
// standard library. Its test expects the sanitizer's report under the
// tree's suppressions, which shows they hide no race in our code.
#include <SDL.h>

#include <cstdio>
#include <thread>

namespace {

int sharedCount = 0;

void Count()
{
    for (int i = 0; i < 1000; ++i)
        ++sharedCount;
}

int CountOnAnSDLThread(void*)
{
    Count();
    return 0;
}

} // namespace

int main()
{
    SDL_Thread* counter = SDL_CreateThread(&CountOnAnSDLThread, "counter", nullptr);
    if (!counter)
    {
        fprintf(stderr, "no thread: %s\n", SDL_GetError());
        return 1;
    }
    std::thread other(&Count);
    other.join();
    SDL_WaitThread(counter, nullptr);
    printf("%d\n", sharedCount);
    return 0;
}
