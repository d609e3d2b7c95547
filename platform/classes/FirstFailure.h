// FirstFailure.h - a run of steps each carried out whatever the one before raised, as a notice
// every listener must have: the first error is kept and raised once all have run.
#pragma once

#include <exception>

// Runs Step; its error, when it is the first of the run, is kept in Failure for the end.
template <class TStep>
void KeepFirstFailure(std::exception_ptr& Failure, TStep&& Step) {
  try {
    Step();
  } catch (...) {
    if (!Failure) Failure = std::current_exception();
  }
}

// In a catch block: runs Cleanup (a read that puts things back) and raises the error being
// handled, which an error of the cleanup's own does not replace.
template <class TStep>
[[noreturn]] void RethrowAfter(TStep&& Cleanup) {
  std::exception_ptr Failure = std::current_exception();
  KeepFirstFailure(Failure, Cleanup);
  std::rethrow_exception(Failure);
}
