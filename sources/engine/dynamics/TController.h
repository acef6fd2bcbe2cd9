#pragma once
// TController: a controller of the loaded scene (class type 27), a node
// object that carries nothing beyond its node. The controller store
// (TControllerManager) holds the records of loaded images and the ones it
// creates.

#include "engine/system/nodes/TNodeObject.h"

#include <cstdint>

class TClassDescription;

class TController : public TNodeObject
{
public:
    static constexpr uint16_t TypeId = 27;

    TController();

    static TClassDescription& GetDescription();

    uint32_t reserved[3] = {};
};
