#pragma once
// The tests write repositories with the data tools' builder.
#include "tools/content/RepositoryBuilder.h"
