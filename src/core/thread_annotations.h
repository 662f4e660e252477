#pragma once

#include <mutex>

// Clang's thread-safety attributes: which lock guards which member, and which
// functions need it held. `-Wthread-safety` checks them; other compilers
// read them as nothing.
#if defined(__clang__)
#define LEXORA_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define LEXORA_THREAD_ATTRIBUTE(x)
#endif

#define CAPABILITY(x) LEXORA_THREAD_ATTRIBUTE(capability(x))
#define SCOPED_CAPABILITY LEXORA_THREAD_ATTRIBUTE(scoped_lockable)
#define GUARDED_BY(x) LEXORA_THREAD_ATTRIBUTE(guarded_by(x))
#define PT_GUARDED_BY(x) LEXORA_THREAD_ATTRIBUTE(pt_guarded_by(x))
#define REQUIRES(...) LEXORA_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) LEXORA_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) LEXORA_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define RELEASE(...) LEXORA_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))

namespace lexora::core {

// A plain mutex the analysis knows as a lock.
class CAPABILITY("mutex") Mutex {
 public:
  void lock() ACQUIRE() { mutex_.lock(); }
  void unlock() RELEASE() { mutex_.unlock(); }

 private:
  std::mutex mutex_;
};

// Holds a Mutex for its scope.
class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
  ~MutexLock() RELEASE() { mutex_.unlock(); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  Mutex& mutex_;
};

}  // namespace lexora::core
