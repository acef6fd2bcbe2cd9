#pragma once
// The answer of an interface operation that the registered implementation
// does not offer: a fatal error naming the operation and this source file.

#include "core/system/Abort.h"

#define UNIMPLEMENTED(function) ABORT((function), "unimplemented")
