#pragma once
// TVehicleChunk: a vehicle as the owner of its "vehicle" chunk. Vehicles are
// records of a cluster image and carry one virtual table only, so the
// save context reaches them through this small owner.

#include "qgame/savegame/TGameSaveOwner.h"
#include "qgame/vehicles/TVehicle.h"

class TVehicleChunk : public TGameSaveOwner
{
public:
    explicit TVehicleChunk(TVehicle& vehicle) : vehicle(vehicle) {}

    int OnSaveGame(TGameSaveContext& context) override { return vehicle.OnSaveGame(context); }
    int OnLoadGame(TGameSaveContext& context) override { return vehicle.OnLoadGame(context); }

private:
    TVehicle& vehicle;
};
