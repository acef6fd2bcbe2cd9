#pragma once
// The few COM services the audio stand-in is reached through: a per-process
// initialisation and object creation by class id. Two classes are known, the
// audio engine (CLSID_XAudio2) and its reverb effect (CLSID_AudioReverb);
// every other class id answers REGDB_E_CLASSNOTREG.

#include "platform/win32/WinTypes.h"

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_ALL = 0x17;

// IUnknown's interface id.
extern const IID IID_IUnknown;

// Counts the calls; S_OK on the first, S_FALSE on every later one, as a
// thread that is initialised already hears.
HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();

// A new object of the class answering the interface, with one reference.
// E_POINTER without an out pointer, REGDB_E_CLASSNOTREG for an unknown class,
// E_NOINTERFACE for an interface the class does not have.
HRESULT CoCreateInstance(REFCLSID classId, IUnknown* outer, DWORD context, REFIID interfaceId, LPVOID* object);
