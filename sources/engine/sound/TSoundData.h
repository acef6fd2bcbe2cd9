#pragma once
// The sound resources of a cluster image besides groups: sound data (the
// bytes one sound plays, in a group), sound data libraries and sound
// parameters. The sound manager owns their arrays.

#include "engine/system/resources/TResource.h"

class TSoundData : public TResource
{
public:
    static constexpr uint16_t TypeId = 71;
};

class TSoundDataLibrary : public TResource
{
public:
    static constexpr uint16_t TypeId = 70;
};

class TSoundParameter
{
public:
    static constexpr uint16_t TypeId = 72;

    virtual ~TSoundParameter() = default;
    virtual float GetValue() = 0;
};
