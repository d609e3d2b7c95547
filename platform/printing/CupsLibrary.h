// CupsLibrary.h - libcups, loaded when a print queue is first used: a program that never prints
// starts without it and without the TLS, Kerberos and service-discovery libraries it pulls in.
#pragma once

#include <cups/cups.h>

#include "platform/rtl/LateLibrary.h"

// The functions of libcups the print queues call.
#define VORENTA_CUPS_FUNCTIONS(X)                                                              \
  X(cupsLastErrorString) X(cupsAddOption) X(cupsFreeOptions) X(cupsGetOption)                  \
  X(cupsGetDests2) X(cupsFreeDests) X(cupsGetNamedDest) X(cupsCopyDestInfo)                    \
  X(cupsFreeDestInfo) X(cupsFindDestSupported) X(cupsFindDestDefault)                          \
  X(cupsGetDestMediaDefault) X(cupsGetDestMediaCount) X(cupsGetDestMediaByIndex)               \
  X(cupsGetDestMediaByName) X(cupsCreateDestJob) X(cupsStartDestDocument)                      \
  X(cupsWriteRequestData) X(cupsFinishDestDocument) X(cupsCancelDestJob) X(ippGetCount)        \
  X(ippGetString) X(ippGetValueTag) X(ippGetResolution)

struct TCupsLibrary {
  VORENTA_CUPS_FUNCTIONS(VORENTA_LATE_POINTER)
};

// The library, loaded on the first call; EPrinterError when it cannot be loaded.
const TCupsLibrary& Cups();
