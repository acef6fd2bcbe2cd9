#pragma once
// Type names as fatal reports print them: "int", "__int64", "class TInputAction",
// "class TMapKey<int,int>". Container templates build their instance names
// from these ("SArray<class TInputAction,128,1>"). Only the fatal paths call
// them, so they may allocate.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace TypeNameDetail {

// The spelling of T in this function's signature, without spaces after commas.
template <class T>
constexpr std::string_view RawTypeName()
{
    std::string_view signature = __PRETTY_FUNCTION__;
    size_t start = signature.find("T = ") + 4;
    size_t end = signature.find_first_of(";]", start);
    return signature.substr(start, end - start);
}

inline std::string WithoutBlanksAfterCommas(std::string_view text)
{
    std::string result;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == ' ' && i > 0 && text[i - 1] == ',')
            continue;
        result += text[i];
    }
    return result;
}

template <class T>
struct TTemplateArguments
{
    static constexpr bool isTemplate = false;
};

// Class templates over types print their arguments the same way, so that
// "TMapKey<int,char *>" spells the pointer as a plain pointer does.
template <template <class...> class Template, class... Arguments>
struct TTemplateArguments<Template<Arguments...>>
{
    static constexpr bool isTemplate = true;
    static std::string Join();
};

} // namespace TypeNameDetail

template <class T>
std::string TypeName();

template <template <class...> class Template, class... Arguments>
std::string TypeNameDetail::TTemplateArguments<Template<Arguments...>>::Join()
{
    std::string joined;
    ((joined += (joined.empty() ? "" : ",") + TypeName<Arguments>()), ...);
    return joined;
}

template <class T>
std::string TypeName()
{
    using namespace TypeNameDetail;
    if constexpr (std::is_const_v<T>)
        return TypeName<std::remove_const_t<T>>() + " const";
    else if constexpr (std::is_pointer_v<T>)
        return TypeName<std::remove_pointer_t<T>>() + " *";
    else if constexpr (std::is_same_v<T, char16_t>)
        return "wchar_t"; // the engine's 16-bit text unit
    else if constexpr (std::is_same_v<T, int64_t>)
        return "__int64";
    else if constexpr (std::is_same_v<T, uint64_t>)
        return "unsigned __int64";
    else if constexpr (TTemplateArguments<T>::isTemplate)
    {
        std::string_view raw = RawTypeName<T>();
        return "class " + std::string(raw.substr(0, raw.find('<'))) + "<" + TTemplateArguments<T>::Join() + ">";
    }
    else if constexpr (std::is_class_v<T> || std::is_union_v<T>)
        return "class " + WithoutBlanksAfterCommas(RawTypeName<T>());
    else
        return WithoutBlanksAfterCommas(RawTypeName<T>());
}
