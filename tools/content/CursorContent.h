#pragma once
// The input manager's cursors, built from a source of the front end:
//
//     cursor NAME TEXTURE HOTX HOTY CLICK
//
// a TInputCursor drawn as the texture of that name at its own size, with
// its hot spot (the texel at the pointer's position) and CLICK, a declared
// action, as its first button's action, which a bind ties to a mouse button
// (data/system/actions.qcom). Names with spaces in double quotes; '#'
// starts a comment.

#include "engine/input/TInputCursor.h"
#include "tools/content/ShaderContent.h"

#include <memory>
#include <string>

// Reads the file and gives its cursors to the input manager of the running
// program; the textures and the actions must be made before. False with the
// first error.
bool BuildCursors(const std::string& path, std::unique_ptr<TInputCursor[]>& cursors, TContentError& error);
