// OffscreenUnlessAsked.cpp - linked into every test program: started by hand, a test program
// draws on Qt's offscreen platform as CTest starts it, unless QT_QPA_PLATFORM names another
// (the X server tests ask for xcb). Otherwise a DISPLAY left in the shell gives the X platform,
// where a test that expects no input can ever come (a modal form nobody answers) waits for it.
#include <cstdlib>

namespace {

const bool PlatformChosen = setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0;

}  // namespace
