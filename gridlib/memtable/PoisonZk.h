// PoisonZk.h - marks memory a pool keeps but nobody may read (freed places, unused regions) for
// the address sanitizer, so that a read through a stale pointer is reported; no-ops otherwise.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define VORENTA_POISON(P, N) ASAN_POISON_MEMORY_REGION(P, N)
#define VORENTA_UNPOISON(P, N) ASAN_UNPOISON_MEMORY_REGION(P, N)
#else
#define VORENTA_POISON(P, N) ((void)(P), (void)(N))
#define VORENTA_UNPOISON(P, N) ((void)(P), (void)(N))
#endif
