#pragma once
// The work sheet's part in taking back a command whose memory ran out.

#include <memory>

#include "platform/command_failure.h"

class ColumnStore;

// The store as a command finds it (ColumnStore::Keep), restored when the
// command's scope ends in a failure for want of memory.
std::unique_ptr<platform::CommandCheckpoint> ColumnStoreCheckpoint(ColumnStore& store);
