#pragma once
// Lines an effect source keeps for one variant. A block
//
//     //! if WORD
//     ...
//     //! else
//     ...
//     //! endif
//
// keeps its first lines when WORD holds for the variant and its "else" lines
// otherwise (blocks nest); the directive lines and the lines not kept become
// empty lines, so that line numbers stay. The effect compiler itself reads
// "//!" lines as comments; the shader content decides what a word means (a
// define of the variant, or a texture slot of its mask).

#include <functional>
#include <string>
#include <vector>

std::string SelectEffectLines(const std::string& source, const std::function<bool(const std::string&)>& holds);

// The words of the source's "//! if" lines, each once, in order.
std::vector<std::string> EffectConditionWords(const std::string& source);
