#pragma once
// The journal of the recording back end: every call any recording object
// receives, in order, as "Owner.Operation(arguments)" (no parentheses when
// there are no arguments). Texts are shown as they are, other pointers as
// "ptr" or "null".
#include <functional>
#include <sstream>
#include <type_traits>
#include <string>
#include <vector>

class TRenderJournal
{
public:
    template <class... TArguments>
    void Add(const std::string& owner, const char* operation, const TArguments&... arguments)
    {
        std::ostringstream text;
        text << owner << '.' << operation;
        if constexpr (sizeof...(arguments) > 0)
        {
            text << '(';
            const char* separator = "";
            ((text << separator << Show(arguments), separator = ","), ...);
            text << ')';
        }
        calls.push_back(text.str());
        if (onCall)
            onCall(calls.back());
    }

    // The calls that begin with a prefix, in order.
    std::vector<std::string> Matching(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& call : calls)
        {
            if (call.rfind(prefix, 0) == 0)
                found.push_back(call);
        }
        return found;
    }
    // Index of the first call equal to the text, -1 when missing.
    int IndexOf(const std::string& call) const
    {
        for (size_t i = 0; i < calls.size(); ++i)
        {
            if (calls[i] == call)
                return static_cast<int>(i);
        }
        return -1;
    }
    void Clear() { calls.clear(); }

    std::vector<std::string> calls;
    // Called after every call is journaled, to look at other state then.
    std::function<void(const std::string&)> onCall;

private:
    template <class T>
    static std::string Show(const T& value)
    {
        if constexpr (std::is_same_v<std::decay_t<T>, const char*> || std::is_same_v<std::decay_t<T>, char*>)
            return value ? value : "null";
        else if constexpr (std::is_pointer_v<T>)
            return value ? "ptr" : "null";
        else
        {
            std::ostringstream text;
            text << value;
            return text.str();
        }
    }
};
