#pragma once
// The 14 texture slots of shaders, materials and draws: bit k of a texture
// mask stands for slot k. Each slot has a name ("Color0" ... "User7"), the
// name of the shared texture parameter that feeds it, and a sampler name
// ("Color0Sampler" ...).

#include "core/system/TName.h"

#include <cstdint>
#include <string>

namespace DxTextureSlots {

constexpr int Count = 14;

const char* Name(int slot);
const char* SamplerName(int slot);
// Interns every slot and sampler name.
void InternNames();
// The lower-case names of the mask's set bits, each after a blank, in slot
// order (" color0 normal0"); at most 128 characters ("count too big").
std::string MaskText(uint32_t mask);

} // namespace DxTextureSlots
