#pragma once
// TMasterLogClock: the quiet clock of one log site of the master protocol.
// The first occurrence starts the clock, silently or with a line (for sites
// that must say the first time); afterwards a line goes out whenever the
// time is more than 30 s past the clock, which then restarts.
//
// One thread at a time: each site belongs to the thread that logs there.

class TMasterLogClock
{
public:
    static constexpr float QuietTime = 30.0f;

    constexpr TMasterLogClock() = default;
    explicit constexpr TMasterLogClock(bool writesFirst) : writesFirst(writesFirst) {}

    // True when a line is to be written at this time (seconds).
    bool Ready(float now)
    {
        if (!started)
        {
            started = true;
            time = now;
            return writesFirst;
        }
        if (now - time <= QuietTime)
            return false;
        time = now;
        return true;
    }

private:
    bool writesFirst = false;
    bool started = false;
    float time = 0.0f;
};
