#pragma once
// Creates the one application object the windows need.

namespace platform {

// Creates the application object when none exists yet. With headless set,
// the offscreen platform is used unless QT_QPA_PLATFORM says otherwise.
void EnsureApplication(int& argc, char** argv, bool headless);

}  // namespace platform
