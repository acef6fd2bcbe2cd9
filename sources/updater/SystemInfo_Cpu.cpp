// The instruction-set attributes of the system report: CPUID says which
// sets the processor has, and one instruction of each is run under a guard
// that turns an illegal-instruction signal into the answer "1".
#include "updater/SystemInfo.h"

#include <csetjmp>
#include <csignal>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

sigjmp_buf g_Guard;

void OnIllegalInstruction(int)
{
    siglongjmp(g_Guard, 1);
}

// "2" when the instruction ran, "1" when it raised SIGILL.
char Try(void (*instruction)())
{
    struct sigaction guard = {};
    struct sigaction previous = {};
    guard.sa_handler = OnIllegalInstruction;
    sigemptyset(&guard.sa_mask);
    sigaction(SIGILL, &guard, &previous);
    char answer = '1';
    if (sigsetjmp(g_Guard, 1) == 0)
    {
        instruction();
        answer = '2';
    }
    sigaction(SIGILL, &previous, nullptr);
    return answer;
}

#if defined(__x86_64__) || defined(__i386__)
void RunMmx()
{
    __asm__ volatile("pxor %%mm0, %%mm0\n\temms" ::: "mm0");
}

void Run3DNow()
{
    // pfrcp mm0, mm0, emitted as bytes: assemblers may lack the mnemonic.
    __asm__ volatile(".byte 0x0f, 0x0f, 0xc0, 0x96\n\temms" ::: "mm0");
}

void RunSse()
{
    __asm__ volatile("xorps %%xmm0, %%xmm0" ::: "xmm0");
}

void RunSse2()
{
    __asm__ volatile("xorpd %%xmm0, %%xmm0" ::: "xmm0");
}
#endif

} // namespace

std::string __CpuFeatures()
{
    std::string features;
#if defined(__x86_64__) || defined(__i386__)
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return features;
    const unsigned int standard = edx;
    bool amd3DNow = false;
    if (__get_cpuid(0x80000000, &eax, &ebx, &ecx, &edx) && (eax & 0x80000000u) && eax >= 0x80000001u &&
        __get_cpuid(0x80000001, &eax, &ebx, &ecx, &edx))
        amd3DNow = (edx & 0x80000000u) != 0;
    auto add = [&features](const char* name, void (*instruction)()) {
        features += std::string(name) + "=\"" + Try(instruction) + "\" ";
    };
    if (standard & (1u << 23))
        add("mmx", RunMmx);
    if (amd3DNow)
        add("_3dnow", Run3DNow);
    if (standard & (1u << 25))
        add("sse", RunSse);
    if (standard & (1u << 26))
        add("sse2", RunSse2);
#endif
    return features;
}
