// ControlMap.h - the program's named controls and their places on the screen, written to a file
// for the acceptance test while the environment variable VORENTA_CONTROL_MAP names that file.
//
// Information only: the map is written from a timer every 100 ms (the file replaced whole), and
// nothing is ever read back, so no input reaches the program through it. The lines, UTF-8:
//   tick N                           a count of the writes, so a reader can wait for a fresh one
//   idle N                           a count of the times the loop waited for input with no
//                                    handler running: once it grew, what the program was doing
//                                    (writing a file after its dialogs closed) has ended
//   active FORM                      the active form (or "-")
//   focus FORM.CONTROL CLASS         the focused control (or "-")
//   form FORM CLASS SHOWING X Y W H CAPTION      client area on the screen
//   ctl FORM.CONTROL CLASS SHOWING ENABLED X Y W H [CAPTION]   a button's or label's caption;
//                                    an unnamed button or label is FORM.#N
//   ctl FORM.BOX.list ...            the open drop-down list of a lookup box, a grid
//   tab FORM.PAGES PAGE X Y W H      a page control's tab, by its page's name
//   firstrow FORM.GRID Y H           where a grid's first data row is, even when it has none
//   col FORM.GRID FIELD X W          a visible column of a data grid that is on screen
//   row FORM.GRID N Y H CURRENT      the N-th data row shown (0 the first), 1 when current
#pragma once

class TComponent;

// Starts the timer (owned by Owner) when VORENTA_CONTROL_MAP is set; does nothing otherwise.
void StartControlMapIfAsked(TComponent* Owner);
