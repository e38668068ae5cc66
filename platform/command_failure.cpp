#include "platform/command_failure.h"

#include <new>
#include <stdexcept>

namespace platform {

bool RanOutOfMemory(const std::exception& e)
{
    return dynamic_cast<const std::bad_alloc*>(&e) != nullptr || dynamic_cast<const std::length_error*>(&e) != nullptr;
}

std::string CommandFailureText(const std::exception& e, const std::string& lead)
{
    return RanOutOfMemory(e) ? std::string(kOutOfMemoryText) : lead + e.what();
}

}  // namespace platform
