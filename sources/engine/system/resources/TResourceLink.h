#pragma once
// TResourceLink: one end of a dependency between two resources. Links come in
// matching pairs: the link to dependency D at position i of R's dependencies
// has back index j, and D's dependents hold the link to R at position j with
// back index i. In a dependency link the flag says the dependency is loaded;
// in a dependent link it says the dependent holds this resource.
//
// Links live in cluster arrays of class type 20; the resource pointer is
// untyped there, since resources are objects of many classes.

#include <cstdint>

class TResource;
class TClassDescription;

struct TResourceLink
{
    static constexpr uint16_t TypeId = 20;

    uint16_t backIndex = 0;
    uint16_t flag = 0;
    TResource* resource = nullptr;

    bool operator==(const TResourceLink& other) const = default;

    static TClassDescription* GetDescription();
};
