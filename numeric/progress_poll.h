#pragma once
// How a long kernel shows how far it has come and learns that it should end:
// it calls the poll now and then with the share done in percent (0..100);
// a poll that returns true ends the kernel early, with what it had computed.

#include <functional>

using ProgressPoll = std::function<bool(int percent)>;
