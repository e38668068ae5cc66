#pragma once
// The toolkit paints large areas and converts large images on the threads
// of its shared pool, and waits for them. A thread the pool must start when
// memory has run out cannot be had, and the painting would then wait for it
// for ever; so the pool's threads are started while memory is plenty, and
// never end.

namespace platform {

// Starts the pool's threads where they are not running, and keeps them.
void KeepPooledThreadsReady();

}  // namespace platform
