/*
 * Holds the table that describes the message kinds and builds three of the messages a client sends
 * to the host. Table rows are read from the constants inside the message structures, so a kind's
 * id, size, flags and direction are written in one place. The Make functions start from a zeroed
 * message with its header filled in and then set their own fields.
 */
#include "network/multiplayer/NetMessages.h"

#include <cstring>

namespace {

template <class M>
constexpr TNetMessageInfo Info(const char* name)
{
    // A field added without updating the declared size stops the build here. For TServerLights the
    // sum is 4 header bytes + 4 + 4 + 1 + 3 = 16.
    static_assert(sizeof(M) == M::Size_, "the layout is the message's size");
    return {M::Id_, name, M::Size_, M::Flags_, M::Direction_};
}

template <class M>
M WithHeader()
{
    M message;
    // Clears the unused bytes too, so no leftover stack contents travel with the message.
    std::memset(&message, 0, sizeof(message));
    message.id = M::Id_;
    message.size = static_cast<uint16_t>(M::Size_);
    return message;
}

} // namespace

namespace NetMessages {

// Ids 1-14 take indexes 0-13 and ids 101-111 take 14-24, so an id is not an index. The names are
// separate strings and can differ from the type: TClientStatusChange is listed as
// "ClientStateChange".
const TNetMessageInfo Table[KindCount] = {
    Info<TClientConnect>("ClientConnect"),
    Info<TClientDisconnect>("ClientDisconnect"),
    Info<TClientStartGame>("ClientStartGame"),
    Info<TClientStatusChange>("ClientStateChange"),
    Info<TClientPlayerNew>("ClientPlayerNew"),
    Info<TClientPlayerDelete>("ClientPlayerDelete"),
    Info<TClientControlActivate>("ClientControlActivate"),
    Info<TClientControlDenied>("ClientControlDenied"),
    Info<TClientControlDeactivate>("ClientControlDeactivate"),
    Info<TClientFullSync>("ClientFullSync"),
    Info<TClientSync>("ClientSync"),
    Info<TClientChat>("ClientChat"),
    Info<TClientLights>("ClientLights"),
    Info<TClientSpecial>("ClientSpecial"),
    Info<TServerStatusChange>("ServerStateChange"),
    Info<TServerClientInfo>("ServerClientInfo"),
    Info<TServerControlActivate>("ServerControlActivate"),
    Info<TServerControlDeactivate>("ServerControlDeactivate"),
    Info<TServerDisconnect>("ServerDisconnect"),
    Info<TServerFullSync>("ServerFullSync"),
    Info<TServerSync>("ServerSync"),
    Info<TServerChat>("ServerChat"),
    Info<TServerLights>("ServerLights"),
    Info<TServerSpecial>("ServerSpecial"),
    Info<TServerKeyInfo>("ServerKeyInfo"),
};

} // namespace NetMessages

TServerLights TServerLights::Make(int slot, int machine, bool on)
{
    TServerLights message = WithHeader<TServerLights>();
    message.slot = static_cast<uint32_t>(slot);
    message.machine = static_cast<uint32_t>(machine);
    message.on = on ? 1 : 0;
    return message;
}

TServerSpecial TServerSpecial::Make(int slot, int index, TSpecialCode code, int value)
{
    TServerSpecial message = WithHeader<TServerSpecial>();
    message.slot = static_cast<uint32_t>(slot);
    message.index = static_cast<uint32_t>(index);
    message.code = static_cast<uint32_t>(code);
    // A negative value keeps its bits: -1 travels as 4294967295 and converts back to -1.
    message.value = static_cast<uint32_t>(value);
    return message;
}

TServerKeyInfo TServerKeyInfo::Make(int slot, int syncIndex, const TInputState& keys)
{
    TServerKeyInfo message = WithHeader<TServerKeyInfo>();
    message.slot = static_cast<uint32_t>(slot);
    message.syncIndex = static_cast<uint32_t>(syncIndex);
    // The key state is copied into the message, so later key changes do not alter it.
    message.keys = keys;
    return message;
}
