// The library's lock: one non-recursive POSIX mutex, and a scoped guard for it.
#ifndef SPRINX_MUTEX_H
#define SPRINX_MUTEX_H

#include <pthread.h>

namespace Sprinx {

class SprinxMutex
{
public:
    SprinxMutex() { pthread_mutex_init(&handle, nullptr); }
    ~SprinxMutex() { pthread_mutex_destroy(&handle); }
    SprinxMutex(const SprinxMutex&) = delete;
    SprinxMutex& operator=(const SprinxMutex&) = delete;

    void lock() { pthread_mutex_lock(&handle); }
    void unlock() { pthread_mutex_unlock(&handle); }

private:
    pthread_mutex_t handle;
};

// Holds the mutex for the guard's scope.
class SprinxMutexLock
{
public:
    explicit SprinxMutexLock(SprinxMutex& mutex) : mutex(mutex) { mutex.lock(); }
    ~SprinxMutexLock() { mutex.unlock(); }
    SprinxMutexLock(const SprinxMutexLock&) = delete;
    SprinxMutexLock& operator=(const SprinxMutexLock&) = delete;

private:
    SprinxMutex& mutex;
};

} // namespace Sprinx

#endif
