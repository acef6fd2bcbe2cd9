// The special-action codes as they travel: each name carries the protocol's
// value in the message's code field.
#include "network/multiplayer/NetMessages.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace {

struct TProtocolCode
{
    TSpecialCode code;
    uint32_t value;
    const char* name;
};

// The protocol's values, written out rather than taken from the enumeration.
constexpr TProtocolCode ProtocolCodes[] = {
    {TSpecialCode::CutStarted, 2, "CutStarted"},
    {TSpecialCode::SteeringLock, 3, "SteeringLock"},
    {TSpecialCode::JointLock, 4, "JointLock"},
    {TSpecialCode::CraneLights, 5, "CraneLights"},
    {TSpecialCode::CutterWarning, 6, "CutterWarning"},
    {TSpecialCode::FellerWarning, 7, "FellerWarning"},
    {TSpecialCode::ForkOpen, 8, "ForkOpen"},
    {TSpecialCode::ForkClose, 9, "ForkClose"},
    {TSpecialCode::HideTrunk, 10, "HideTrunk"},
    {TSpecialCode::HideTree, 11, "HideTree"},
    {TSpecialCode::ReleaseMachine, 12, "ReleaseMachine"},
    {TSpecialCode::SwitchEngine, 13, "SwitchEngine"},
    {TSpecialCode::CutterAction, 14, "CutterAction"},
    {TSpecialCode::FellerAction, 15, "FellerAction"},
    {TSpecialCode::TreeFalls, 16, "TreeFalls"},
    {TSpecialCode::ResetMachine, 17, "ResetMachine"},
    {TSpecialCode::ChipTruckAction, 18, "ChipTruckAction"},
};

// The code field's offset in ServerSpecial: header, slot, index.
constexpr size_t CodeOffset = 12;

} // namespace

TEST(NetMessages, EachSpecialCodeTravelsAsTheProtocolsValue)
{
    for (const TProtocolCode& expected : ProtocolCodes)
    {
        SCOPED_TRACE(expected.name);
        const TServerSpecial message = TServerSpecial::Make(1, 2, expected.code, 3);
        const auto* bytes = reinterpret_cast<const uint8_t*>(&message);
        const uint8_t little[4] = {static_cast<uint8_t>(expected.value), 0, 0, 0};
        EXPECT_EQ(std::memcmp(bytes + CodeOffset, little, sizeof(little)), 0);
    }
}
