// ScrollCopy.h - whether ScrollWindowEx moves the pixels on the screen.
#pragma once

// On by default: a scroll moves the pixels that stay and paints only the uncovered part. Off,
// every scroll paints its whole area again: a check of the copying, or a way round a fault in
// it.
void SetScrollWindowCopies(bool On);
bool ScrollWindowCopies();
