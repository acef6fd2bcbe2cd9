#pragma once
// Turns an effect source text (the language README.md describes) into a
// compiled effect: parameters with annotations and defaults, techniques and
// passes with their programs and states. Each program gets a prologue that
// declares the constant registers and samplers and names every parameter it
// reads; registers and samplers are assigned per pass in parameter order.

#include "platform/d3d9/D3DXEffectFormat.h"

#include <string>

struct TEffectSourceError
{
    int line = 0;
    std::string text;
};

// False with the first error found (line 0 when it concerns the whole text).
bool CompileEffectSource(const std::string& source, D3DXEffectFormat::TEffect& effect, TEffectSourceError& error);
