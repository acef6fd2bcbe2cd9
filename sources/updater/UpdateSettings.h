#pragma once
// The update program's settings in the current user's registry key
// "Software\Brenmarsh\AutoUpdate" (made on first use): "Disabled", a DWORD
// whose nonzero value switches automatic updating off, and "SecurityToken",
// the 64-bit token by which the update host knows the installation. A token
// of -1 is stored after the host refused the identity; the next update
// request then identifies the installation by the system report. -2 is
// sent in place of the token while updating is off. Failures to open, read
// or write the key are silent: nothing stored reads as updating on and
// token 0.

#include <cstdint>

class TCom;

constexpr const char* UpdateSettingsKey = "Software\\Brenmarsh\\AutoUpdate";
constexpr int64_t SecurityTokenRefused = -1;
constexpr int64_t SecurityTokenDisabled = -2;

// 0 when "Disabled" is a DWORD with a nonzero value; 1 otherwise.
int __IsAutoUpdateEnabled();
// Writes "Disabled": 0 for a nonzero flag, 1 for 0.
void __SetAutoUpdateEnabled(int flag);

// The stored token when it is a QWORD; 0 otherwise.
int64_t __ReadSecurityToken();
void __StoreSecurityToken(int64_t token);
// Stores -1.
void __ResetSecurityToken();

// Writes the stored token's 8 bytes into the packet and returns 0 when a
// token other than -1 is stored; otherwise writes nothing and returns 1.
int __WriteSecurityToken(TCom* packet);

// The identity block of the update request: a byte count and the bytes:
// 8 bytes of -2 while updating is off, else the stored token (0 when none),
// or, when the token is -1, the system report packed with zlib.
void __WriteIdentity(TCom* packet);
