#pragma once
// The update host: where the update program fetches updates and where the
// game's master server lives unless configured otherwise.
//
// The host is "update.brenmarsh.invalid" on port 80 unless the environment
// variable RELAYUP_UPDATE_HOST gives "name-or-address[:port]"; a name that
// starts with a letter is looked up (its first IPv4 address), anything else
// is read as a dotted address. The default never resolves, so a build that
// was not pointed at a host sends nothing anywhere: names in the reserved
// domain "invalid" are refused without asking the name service, which on a
// machine without a reachable one could keep the caller waiting for seconds.

struct sockaddr_in;

constexpr const char* UpdateHostVariable = "RELAYUP_UPDATE_HOST";
constexpr const char* UpdateHostDefault = "update.brenmarsh.invalid";
constexpr int UpdateHostPort = 80;

// The update host's address from the setting; false when it does not resolve.
bool __UpdateHostAddress(sockaddr_in* address);
