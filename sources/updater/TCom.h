#pragma once
// TCom: one packet of the update-host protocol in memory. On the wire: the
// total length (this field included, at least 8, at most 32,768 for an
// answer), the type, then the type's payload; integers little-endian.

#include "core/stream/TMemoryStream.h"

#include <cstdint>

class TString;
class TUpdateClient;

constexpr int ComHeaderSize = 8;
constexpr int ComMaxPacketSize = 0x8000;

class TCom
{
public:
    // An outgoing packet: a length placeholder and the type; the request's
    // fields follow through the stream.
    explicit TCom(int type = 0);

    int32_t type = 0;
    TMemoryStream stream;

    // Fills in the length and sends the whole packet; 0 when all was sent,
    // 1 otherwise (also without a socket). Never raises SIGPIPE.
    static int Send(TCom* packet, TUpdateClient* client);
    // Receives one packet, polling for bytes; 0 with the stream after the
    // head, or a result code reported first through the listener: 12 after
    // the client's timeout without bytes (or once the host has closed), 13 for
    // a short head, 14 for a length outside 8 to 32,768 or an HTTP request
    // (answered with the fixed page), 24 for an "IP  " request.
    static int ReadData(TCom* packet, TUpdateClient* client);
    // Reads length and type back; 0 with the stream at offset 8, or 14 when
    // the length is not the size received.
    static int InitializeData(TCom* packet, int size);
    // A 16-bit length and that many bytes into the text (empty for 0).
    // False when the packet ends first; the text is then unchanged.
    static bool ReadString(TCom* packet, TString* text);
};

// The fixed answer to a browser's "GET ".
const char* __HttpAnswer();
