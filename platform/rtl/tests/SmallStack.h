// SmallStack.h - runs a test's steps in a thread of their own with a small stack, so that work
// that takes a stack frame per item of its input ends the run instead of passing on the main
// thread's large stack. A failure of the steps is raised again on the caller's thread.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <exception>
#include <functional>
#include <stdexcept>

// Enough for the deepest single operation of the libraries; sanitizers take several times the
// stack per frame.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr std::size_t SmallStackBytes = 4 << 20;
#else
inline constexpr std::size_t SmallStackBytes = 512 << 10;
#endif

inline void RunWithSmallStack(const std::function<void()>& Steps) {
  struct TCall {
    const std::function<void()>* Steps;
    std::exception_ptr Failure;
  } Call{&Steps, nullptr};
  pthread_attr_t Attr;
  pthread_attr_init(&Attr);
  pthread_attr_setstacksize(&Attr, SmallStackBytes);
  pthread_t Thread;
  const int Made = pthread_create(
      &Thread, &Attr,
      [](void* Arg) -> void* {
        auto* C = static_cast<TCall*>(Arg);
        try {
          (*C->Steps)();
        } catch (...) {
          C->Failure = std::current_exception();
        }
        return nullptr;
      },
      &Call);
  pthread_attr_destroy(&Attr);
  if (Made != 0) throw std::runtime_error("no thread for the steps");
  pthread_join(Thread, nullptr);
  if (Call.Failure) std::rethrow_exception(Call.Failure);
}
