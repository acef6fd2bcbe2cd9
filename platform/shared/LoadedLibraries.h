#pragma once
// Shared libraries a stand-in's system unloads while the process runs.

// In builds with the address sanitizer, keeps every library loaded now
// until the process ends: SDL unloads the libraries video loaded (the GL
// driver among them) when its last window closes or video stops, and the
// leak checker would then report what their globals held without a module
// to name. Nothing in other builds.
void __PinLoadedLibraries();
