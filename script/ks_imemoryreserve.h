// ks_imemoryreserve.h - memory kept aside for the clean-up of a run that failed.
//
// A script that uses memory up fails with EOutOfMemory, and the run's clean-up then has to
// find out what holds each object the run made before it frees it: that takes memory too. The
// reserve, taken as an outermost run begins, is given back to the allocator for that clean-up
// (and for the error that tells of it). Like the scripts, used from one thread.
#pragma once

// Takes the reserve when it is not held; without memory for it, goes on without.
void ksTakeMemoryReserve() noexcept;
// Gives the reserve back to the allocator.
void ksReleaseMemoryReserve() noexcept;
// Gives the memory freed since to the system where the allocator keeps it (the pages of
// many small blocks freed at once), so that a program that used its memory up and freed it
// has it back for its other work.
void ksGiveMemoryBack() noexcept;
