#pragma once
// Links the game-systems library, with all its static registrations, into a
// program that calls it. Returns the sum, truncated to int, of the global
// pointers of the game-system managers that exist and of the command-line
// handler; the program's entry keeps the result and never reads it. Every
// game-system manager that joins the library adds its pointer here.

int __GameLinkAnchor();
