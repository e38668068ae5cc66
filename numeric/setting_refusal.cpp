/*
 * Tells the user why a setting cannot be used, and checks ranges and embeddings. Both checks show
 * their box through SayRefusal before returning false, so the caller only has to stop.
 */
#include "numeric/setting_refusal.h"

#include "platform/messages.h"
#include "platform/questions.h"

void SayRefusal(platform::Window* owner, const std::string& text)
{
    platform::MessageBox(owner, text, "Warning", platform::MB_OK | platform::MB_ICONWARNING);
}

void SayMissingSetting(platform::Window* owner, const std::string& name)
{
    SayRefusal(owner, "Missing setting: " + name + ". Sorry.");
}

void SayInvalidSetting(platform::Window* owner, const std::string& what)
{
    SayRefusal(owner, "Invalid setting: " + what + ". Sorry.");
}

bool SettingWithin(platform::Window* owner, std::int64_t value, std::int64_t lo, std::int64_t hi,
                   const std::string& name, const std::string& ownMessage)
{
    // Both ends are allowed: for 1 to 10, 10 passes and 11 is refused.
    if (value >= lo && value <= hi)
        return true;
    if (!ownMessage.empty())
        SayRefusal(owner, ownMessage);
    else
        SayInvalidSetting(owner, name + " (" + std::to_string(lo) + " to " + std::to_string(hi) + ")");
    return false;
}

bool EmbeddingFits(platform::Window* owner, std::int64_t dimension, std::int64_t delay, std::int64_t n)
{
    // Dimension 3 with delay 5 spans 10 steps, so 11 values fit and 10 do not. A delay of 0 would
    // make the product 0, hence the separate lower bounds.
    if (dimension >= 1 && delay >= 1 && (dimension - 1) * delay < n)
        return true;
    SayInvalidSetting(owner, "embedding dimension and time spacing delay (the vectors must fit the series)");
    return false;
}
