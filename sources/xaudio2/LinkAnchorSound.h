#pragma once
// Links the sound unit, with all its static registrations, into a program
// that calls it; returns the result of the sound manager's registration.

int __LinkAnchorSound();
