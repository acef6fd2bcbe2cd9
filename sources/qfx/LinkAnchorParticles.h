#pragma once
// Links the particle unit, with all its static registrations, into a program
// that calls it; returns the sum of the particle manager's registration and
// the registrations of its console commands.

int __LinkAnchorParticles();
