#pragma once
// A cluster image holds every resource link of its resources in one array,
// the registry's TResourceLink array: the resources' link arrays refer to
// it. Content that links resources (sounds to their groups, fonts to their
// layer textures) gathers all of them into it once they are made.

#include "engine/system/resources/TResourceLink.h"

#include <vector>

class TResource;

// Moves the links of the resources, in order, into links and makes each
// resource's link arrays refer to it; the registry's link array (made when
// the registry has none) then refers to links as well.
void GatherResourceLinks(const std::vector<TResource*>& resources, std::vector<TResourceLink>& links);
