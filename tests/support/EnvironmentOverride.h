/*
 * The old value is saved on construction and put back on destruction, so overrides of one variable
 * must nest.
 */
#pragma once
// Sets an environment variable for the life of the object, then restores it.
#include <cstdlib>
#include <optional>
#include <string>

class EnvironmentOverride
{
public:
    EnvironmentOverride(const char* name, const std::string& value) : name(name)
    {
        // Copied before setenv, which may overwrite the storage getenv points to.
        if (const char* old = getenv(name))
            previous = old;
        setenv(name, value.c_str(), 1);
    }
    ~EnvironmentOverride()
    {
        if (previous)
            setenv(name, previous->c_str(), 1);
        else
            unsetenv(name);
    }
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

private:
    // Not copied: the caller's string must outlive this object.
    const char* name;
    std::optional<std::string> previous;
};
