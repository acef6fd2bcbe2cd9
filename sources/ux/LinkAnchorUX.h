#pragma once
// Links the UX framework, with all its static registrations, into a program
// that calls it, and makes the UX manager on first use; returns the result of
// its registration. The entry calls it in its first static group, so that
// the manager exists before any control manager or instance registers.

int __LinkAnchorUX();
