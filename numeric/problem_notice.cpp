#include "numeric/problem_notice.h"

#include <cstdio>
#include <set>

namespace {

ProblemReceiver& Receiver()
{
    static ProblemReceiver receiver;
    return receiver;
}

std::set<std::string>& ShownKeys()
{
    static std::set<std::string> keys;
    return keys;
}

void ShowDefault(const std::string& text, const std::string& caption)
{
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

}  // namespace

void SayProblem(const std::string& text, const std::string& caption)
{
    if (Receiver())
        Receiver()(text, caption);
    else
        ShowDefault(text, caption);
}

bool SayProblemOnce(const std::string& key, const std::string& text, const std::string& caption)
{
    if (!ShownKeys().insert(key).second)
        return false;
    SayProblem(text, caption);
    return true;
}

void SetProblemReceiver(ProblemReceiver receiver)
{
    Receiver() = std::move(receiver);
}

void ResetProblemNotices()
{
    ShownKeys().clear();
}
