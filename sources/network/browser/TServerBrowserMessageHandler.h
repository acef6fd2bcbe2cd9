#pragma once
// TServerBrowserMessageHandler<Owner, Socket>: the master-protocol handler
// table of one owner class: {identifier, dispatcher} entries sorted by
// identifier, found by binary search, grown to twice the capacity plus one.
// The owner registers each message once from its constructor (main thread);
// afterwards the table is only read.
//
// A handler is an owner member int (const Message&, Socket&): 0 when it
// handled the message.

#include "core/system/TSystemLog.h"
#include "network/browser/MasterMessages.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

template <class Owner, class Socket>
class TServerBrowserMessageHandler
{
public:
    // Dispatch results besides the handler's own.
    static constexpr int RejectedSize = 1;
    static constexpr int UnknownMessage = 2;

    class TDispatcher
    {
    public:
        virtual int Dispatch(Owner* owner, Socket* socket) = 0;
        virtual uint32_t MessageId() = 0;

    protected:
        ~TDispatcher() = default;
    };

    // Adds the message's dispatcher unless its identifier is in the table.
    template <class Message, int (Owner::*Handler)(const Message&, Socket&)>
    static void RegisterHandler()
    {
        static TMessageDispatcher<Message, Handler> dispatcher;
        const uint32_t id = Message::Id();
        int position = 0;
        if (_Find(id, &position))
            return;
        LOG_PRINT(Owner::HandlerPrefix, "Registering handler %s", Message::TypeName_);
        _Insert(position, id, &dispatcher);
    }

    // Dispatches the received datagram: 1 when its length is not the header's
    // sizes (a datagram shorter than a header never is), 2 for an unknown
    // identifier, else the dispatcher's result (1 for a wrong fixed size).
    // The caller clears the received header after a rejection.
    static int Dispatch(Owner* owner, Socket* socket)
    {
        const uint32_t length = socket->receivedLength;
        if (length < MasterProtocol::HeaderSize)
            return RejectedSize;
        const TMsgHeader& header = socket->ReceivedHeader();
        if (static_cast<uint32_t>(header.fixedSize) + header.extraSize != length - MasterProtocol::HeaderSize)
            return RejectedSize;
        int position = 0;
        if (!_Find(header.id, &position))
            return UnknownMessage;
        return s_Table.entries[position].dispatcher->Dispatch(owner, socket);
    }

    static int HandlerCount() { return s_Table.count; }

private:
    template <class Message, int (Owner::*Handler)(const Message&, Socket&)>
    class TMessageDispatcher final : public TDispatcher
    {
    public:
        int Dispatch(Owner* owner, Socket* socket) override
        {
            if (socket->ReceivedHeader().fixedSize != sizeof(Message))
                return RejectedSize;
            Message message;
            std::memcpy(&message, socket->receiveBuffer + MasterProtocol::HeaderSize, sizeof(message));
            return (owner->*Handler)(message, *socket);
        }
        uint32_t MessageId() override { return Message::Id(); }
    };

    struct TEntry
    {
        uint32_t id;
        TDispatcher* dispatcher;
    };

    struct TTable
    {
        TEntry* entries = nullptr;
        int count = 0;
        int capacity = 0;
        ~TTable() { std::free(entries); }
    };

    // True when found; the position is the entry's or where it would go.
    static bool _Find(uint32_t id, int* position)
    {
        int low = 0;
        int high = s_Table.count;
        while (low < high)
        {
            const int middle = (low + high) / 2;
            if (s_Table.entries[middle].id < id)
                low = middle + 1;
            else
                high = middle;
        }
        *position = low;
        return low < s_Table.count && s_Table.entries[low].id == id;
    }

    static void _Insert(int position, uint32_t id, TDispatcher* dispatcher)
    {
        if (s_Table.count == s_Table.capacity)
        {
            const int capacity = s_Table.capacity * 2 + 1;
            auto* grown = static_cast<TEntry*>(std::realloc(s_Table.entries, sizeof(TEntry) * capacity));
            if (!grown)
                std::abort();
            s_Table.entries = grown;
            s_Table.capacity = capacity;
        }
        std::memmove(s_Table.entries + position + 1, s_Table.entries + position,
                     sizeof(TEntry) * static_cast<size_t>(s_Table.count - position));
        s_Table.entries[position] = TEntry{id, dispatcher};
        ++s_Table.count;
    }

    static inline TTable s_Table;
};
