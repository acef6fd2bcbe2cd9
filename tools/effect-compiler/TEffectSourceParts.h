#pragma once
// What the effect source's parser and its register assignment share.

#include "platform/d3d9/D3DXEffectFormat.h"

#include <map>
#include <string>

struct TEffectSourceFailure
{
    int line;
    std::string text;
};

// Ends compiling with an error on the line (0: the whole text).
[[noreturn]] void EffectSourceFail(int line, const std::string& text);

// The text without the white space at either end.
std::string Trim(const std::string& text);

struct TProgramSource
{
    int line = 0;
    std::string text;
};

struct TPassSource
{
    D3DXEffectFormat::TPass pass;
    int line = 0;
    TProgramSource vertex;
    TProgramSource pixel;
    std::map<std::string, uint32_t> textureSamplers; // parameter to sampler
};

// The parameter's index, or -1.
int FindParameter(const D3DXEffectFormat::TEffect& effect, const std::string& name);
// Gives the parameters each program of the pass reads their registers and
// samplers, and writes the programs with their prologues into the pass.
void AssignRegisters(const D3DXEffectFormat::TEffect& effect, TPassSource& source);
