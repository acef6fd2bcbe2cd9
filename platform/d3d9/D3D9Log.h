#pragma once
// Where the back end reports why a call failed. Each line names the call
// ("CreateDevice(): ...") and the rule or driver message behind the failure.
// Lines go to the hook a program installs, else to the main log when it
// exists, else to standard error; the last lines are kept for tests.

#include <string>
#include <vector>

using TD3D9LogHook = void (*)(int level, const char* line);

namespace D3D9Log {

constexpr int Warning = 50;
constexpr int Error = 90;

void SetHook(TD3D9LogHook hook);
void Write(int level, const char* function, const char* format, ...) __attribute__((format(printf, 3, 4)));
// The most recent lines, oldest first (at most 64 are kept).
std::vector<std::string> Recent();
void ClearRecent();

} // namespace D3D9Log

#define D3D9_ERROR(...) D3D9Log::Write(D3D9Log::Error, __func__, __VA_ARGS__)
#define D3D9_WARNING(...) D3D9Log::Write(D3D9Log::Warning, __func__, __VA_ARGS__)
