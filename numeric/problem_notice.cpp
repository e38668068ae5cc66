/*
 * Puts up warning boxes; one process-wide set of keys decides whether a keyed notice is shown.
 */
#include "numeric/problem_notice.h"

#include "platform/messages.h"
#include "platform/questions.h"

#include <set>

namespace {

std::set<std::string>& ShownKeys()
{
    static std::set<std::string> keys;
    return keys;
}

}  // namespace

void SayProblem(const std::string& text, const std::string& caption)
{
    platform::MessageBox(nullptr, text, caption, platform::MB_OK | platform::MB_ICONWARNING);
}

bool SayProblemOnce(const std::string& key, const std::string& text, const std::string& caption)
{
    // The key is stored before the box opens, so a repeat arriving meanwhile already finds it
    // taken.
    if (!ShownKeys().insert(key).second)
        return false;
    SayProblem(text, caption);
    return true;
}

void ResetProblemNotices()
{
    ShownKeys().clear();
}
