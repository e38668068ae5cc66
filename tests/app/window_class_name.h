#pragma once
// The class of a window as the command checks name it: its C++ type,
// demangled ("THtmlWindow", "platform::Dialog").

#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <typeinfo>

#include "platform/window.h"

namespace apptest {

inline std::string ClassName(const platform::Window& w)
{
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(w).name(), nullptr, nullptr, &status);
    std::string text = status == 0 && name ? name : typeid(w).name();
    std::free(name);
    return text;
}

}  // namespace apptest
