/*
 * Turns plain vehicle values into TVehicle records for the running program. A first pass checks
 * every source and changes nothing; only when all have passed does a second one fill the records
 * and hang each on its node, after which the whole array goes to the vehicle manager. Nodes and
 * manager refer to the elements of content.vehicles, so that vector must stay alive and keep its
 * size until the image is saved.
 */
#include "tools/content/VehicleContent.h"

#include "engine/system/nodes/TNode.h"
#include "qgame/vehicles/TVehicleManager.h"

#include <cstddef>
#include <cstring>
#include <new>

namespace {

// The index counts from 0, so the first source is reported as "vehicle 0".
std::string Label(size_t index, const TVehicleSource& source)
{
    return "vehicle " + std::to_string(index) + " (" + source.name + "): ";
}

// False with the error when a list holds more than the record stores.
bool CheckCount(const std::string& file, size_t index, const TVehicleSource& source, const char* what, size_t count,
                int capacity, TContentError& error)
{
    // The cast needs a capacity of 0 or more; a count equal to the capacity still fits.
    if (count <= static_cast<size_t>(capacity))
        return true;
    return FailContent(error, file, source.line,
                       Label(index, source) + std::to_string(count) + " " + what + " (at most " +
                           std::to_string(capacity) + ")");
}

// Refuses exactly 0; a negative value passes this test.
bool CheckLimit(const std::string& file, size_t index, const TVehicleSource& source, const char* what, float value,
                TContentError& error)
{
    if (value != 0.0f)
        return true;
    return FailContent(error, file, source.line, Label(index, source) + "zero " + what);
}

// taken is the number of earlier sources on the same node. They aren't attached yet while the
// checks run, so the node's own object count doesn't include them.
bool CheckSource(const std::string& file, size_t index, const TVehicleSource& source, int taken,
                 TContentError& error)
{
    const TDrivingParam& p = source.drive;
    // Must come first, as the next check reads through the pointer.
    if (!source.node)
        return FailContent(error, file, source.line, Label(index, source) + "no node");
    // With 2 objects on the node and 1 earlier vehicle bound for it, 3 places are spoken for, and
    // this vehicle passes only if MaxObjects is 4 or more.
    if (source.node->GetObjectCount() + taken >= TNode::MaxObjects)
        return FailContent(error, file, source.line, Label(index, source) + "its node holds no room for another object");
    // Tested before the cast below, which would turn -1 into a huge unsigned count and garble the
    // message.
    if (p.gearCount < 0)
        return FailContent(error, file, source.line, Label(index, source) + "a negative gear count");
    // The copying in BuildVehicles writes into fixed arrays without bounds tests and relies on
    // these checks. A new list in the record needs its own line here. The first list that is too
    // long ends the chain and is the one reported.
    if (!CheckCount(file, index, source, "gears", static_cast<size_t>(p.gearCount), TDrivingParam::MaxGears, error) ||
        !CheckCount(file, index, source, "wheels", source.wheels.size(), TVehicle::MaxWheels, error) ||
        !CheckCount(file, index, source, "auxiliary bodies", source.auxBodies.size(), TVehicle::AuxBodyCount,
                    error) ||
        !CheckCount(file, index, source, "front lights", source.frontLights.size(), TVehicle::MaxFrontLights,
                    error) ||
        !CheckCount(file, index, source, "front flares", source.frontFlares.size(), TVehicle::MaxFrontLights,
                    error) ||
        !CheckCount(file, index, source, "stop lights", source.stopLights.size(), TVehicle::MaxRearLights, error) ||
        !CheckCount(file, index, source, "stop flares", source.stopFlares.size(), TVehicle::MaxRearLights, error) ||
        !CheckCount(file, index, source, "reverse lights", source.reverseLights.size(), TVehicle::MaxRearLights,
                    error) ||
        !CheckCount(file, index, source, "reverse flares", source.reverseFlares.size(), TVehicle::MaxRearLights,
                    error))
        return false;
    if (p.inclineCurve.count != 0)
        return FailContent(error, file, source.line,
                           Label(index, source) + "an incline curve with points (the curve must stay empty)");
    return CheckLimit(file, index, source, "maximum forward speed", p.maxForwardSpeed, error) &&
           CheckLimit(file, index, source, "maximum reverse speed", p.maxReverseSpeed, error) &&
           CheckLimit(file, index, source, "maximum steer", p.maxSteer, error) &&
           CheckLimit(file, index, source, "maximum incline", p.maxIncline, error);
}

// N is deduced from the target array but not compared with the list, so CheckSource must have
// passed the list first. Slots past the end of the list keep what the constructor gave them.
template <class T, int N>
int32_t CopyList(const std::vector<T*>& from, T* (&to)[N])
{
    for (size_t i = 0; i < from.size(); ++i)
        to[i] = from[i];
    return static_cast<int32_t>(from.size());
}

} // namespace

bool BuildVehicles(const std::string& file, const std::vector<TVehicleSource>& sources, TVehicleContent& content,
                   TContentError& error)
{
    if (!g_VehicleManager)
        return FailContent(error, file, 0, "the program has no vehicle manager");
    for (size_t i = 0; i < sources.size(); ++i)
    {
        // Counts the earlier sources that share this node: for the third of three vehicles on one
        // node, taken is 2.
        int taken = 0;
        for (size_t k = 0; k < i; ++k)
            taken += sources[k].node == sources[i].node ? 1 : 0;
        if (!CheckSource(file, i, sources[i], taken, error))
            return false;
    }

    // Sized in one go, because pointers to the elements are handed out below and later growth
    // would move them.
    content.vehicles = std::vector<TVehicle>(sources.size());
    for (size_t i = 0; i < sources.size(); ++i)
    {
        const TVehicleSource& source = sources[i];
        TVehicle& vehicle = content.vehicles[i];
        // Made anew over zeros: the image holds the record's padding as it
        // stands, which the heap would otherwise fill.
        vehicle.~TVehicle();
        // The wipe may only happen between the destructor and the new construction: it would
        // destroy the state of a live object, and the vector must find a live one again when it is
        // destroyed.
        std::memset(static_cast<void*>(&vehicle), 0, sizeof(TVehicle));
        new (&vehicle) TVehicle();
        vehicle.name = TName(source.name.c_str(), 1);
        vehicle.vehicleType = source.type;
        vehicle.vehicleEngineType = source.engineType;
        vehicle.pNode = source.node;
        vehicle.pBody = source.body;
        vehicle.pSecondaryBody = source.secondaryBody;
        vehicle.pDriveJoint = source.driveJoint;
        // No count is stored for auxiliary bodies, unlike the wheels and lights; unused entries
        // simply stay as constructed.
        for (size_t b = 0; b < source.auxBodies.size(); ++b)
            vehicle.aAuxBody[b].pBody = source.auxBodies[b];
        vehicle.wheelCount = static_cast<int32_t>(source.wheels.size());
        // A wheel is split over two arrays, its shape in one and its flags and factors in the
        // other, matched by the same index.
        for (size_t w = 0; w < source.wheels.size(); ++w)
        {
            const TVehicleWheelSource& wheel = source.wheels[w];
            vehicle.aWheelGeometry[w] = wheel.shape;
            vehicle.aWheel[w] = {wheel.flags, wheel.steerFactor, wheel.driveFactor, wheel.brakeFactor};
        }
        // Lights and flares are counted separately, so a group may have more of one than of the
        // other.
        vehicle.frontLightCount = CopyList(source.frontLights, vehicle.aFrontLightNode);
        vehicle.frontFlareCount = CopyList(source.frontFlares, vehicle.aFrontLightLensFlare);
        vehicle.stopLightCount = CopyList(source.stopLights, vehicle.aStopLightNode);
        vehicle.stopFlareCount = CopyList(source.stopFlares, vehicle.aStopLightLensFlare);
        vehicle.reverseLightCount = CopyList(source.reverseLights, vehicle.aReverseLightNode);
        vehicle.reverseFlareCount = CopyList(source.reverseFlares, vehicle.aReverseLightLensFlare);
        vehicle.drivingParam = source.drive;
        vehicle.StoreStartPosition();
        // The node receives the record only after its fields are filled.
        source.node->AddObject(&vehicle);
    }
    // An empty source list still reaches the manager, as a count of 0.
    g_VehicleManager->SetArray(TVehicle::TypeId, content.vehicles.data(),
                               static_cast<int32_t>(content.vehicles.size()));
    return true;
}
