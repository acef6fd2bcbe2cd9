#pragma once
// Console variables a test changes: their values when the object is made
// are put back when it ends.
#include "engine/system/variables/TVariable.h"

#include <initializer_list>
#include <utility>
#include <vector>

class SavedVariables
{
public:
    SavedVariables(std::initializer_list<TVariable*> variables)
    {
        for (TVariable* variable : variables)
            saved.emplace_back(variable, variable->value);
    }
    ~SavedVariables()
    {
        for (auto& [variable, value] : saved)
            variable->value = value;
    }
    SavedVariables(const SavedVariables&) = delete;
    SavedVariables& operator=(const SavedVariables&) = delete;

    // Every saved variable set to the integer.
    void SetAll(int value)
    {
        for (auto& entry : saved)
            entry.first->SetInt(value);
    }

private:
    std::vector<std::pair<TVariable*, TVariableValue>> saved;
};
