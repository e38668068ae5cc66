#include "platform/pooled_threads.h"

#include <QSemaphore>
#include <QThreadPool>
#include <algorithm>
#include <memory>

namespace platform {

void KeepPooledThreadsReady()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    const int threads = std::max(1, pool->maxThreadCount());
    // Each task holds its thread until all have one, so that every thread
    // of the pool is started; shared, as a late task may outlive this call.
    const auto arrived = std::make_shared<QSemaphore>();
    const auto go = std::make_shared<QSemaphore>();
    for (int i = 0; i < threads; ++i)
        pool->start([arrived, go] {
            arrived->release();
            go->acquire();
        });
    // A thread that could not be had is not waited for.
    arrived->tryAcquire(threads, 2000);
    go->release(threads);
}

}  // namespace platform
