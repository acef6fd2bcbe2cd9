#pragma once
// Level 5 played from the main menu, in the program's own start-up in this
// process (the shipped start-up script, binds and default profile on a copy
// of the shipped data): the console opens every level, "New game" and the
// level's plank start it, the start dialog's OK closes. In the menus and
// once the level runs, each pass lasts a hundredth of a second for the game:
// the menus' fades take many passes, and frames read a few passes apart
// show the same world. The script reads the level's hazy
// frame with the haze pass on and off; then it drives the level's weather
// cycle through the game parameters (the clouds come at once and stay),
// reads the clouded frame from the machine's camera and from the spectator
// camera standing in the sawmill hall, lets the rain start and reads both
// again, each with the rain drawn and with the weather's drawing switched
// off in the same light, and closes the window. Frames are read once the
// weather's light has stopped changing.
#include <cstdint>
#include <string>
#include <vector>

struct TWeatherRun
{
    int result = -1;
    std::string log;
    bool levelRunning = false;
    // The clear weather's haze colour (0 to 255 a channel) and the frames
    // with the haze pass on and off.
    int hazeColor[3] = {};
    std::vector<uint32_t> hazeOn;
    std::vector<uint32_t> hazeOff;
    int width = 0;
    int height = 0;
    // The cycle's states when the clouds stood and when it rained, the
    // rain's intensity then, and whether the sound player played the rain.
    int cloudState = -1;
    int rainState = -1;
    float rainIntensity = 0.0f;
    bool rainSoundBeforeRain = true;
    bool rainSoundPlaying = false;
    // The spectator's camera stood inside the sawmill's roofed area.
    bool spectatorUnderRoof = false;
    // The frames before and after the rain started, and in the rain with
    // the weather's drawing off: from the machine's orbit camera in the
    // open and from the spectator in the hall.
    std::vector<uint32_t> cloudOpen;
    std::vector<uint32_t> cloudRoof;
    std::vector<uint32_t> rainOpen;
    std::vector<uint32_t> dryOpen;
    std::vector<uint32_t> rainRoof;
    std::vector<uint32_t> dryRoof;
    int lastStep = 0;
};

const TWeatherRun& RunWeather();
