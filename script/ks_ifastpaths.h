// ks_ifastpaths.h - the switch over the engine's fast paths.
//
// A fast path computes what the general path computes (the Variant operations, the general
// store, the designator chain) for a shape it recognises, in less time. Each family below can
// be turned off, and the general path then runs alone: a check runs programs both ways and
// compares results, output and errors (script/tests/ks_FastPathsTest.cpp, fuzz/ScriptFastPaths.cpp),
// and a benchmark measures what a family buys.
//
// The set is process-wide. It is read when a statement, expression or call step first runs
// and keeps its choice afterwards, so set it before compiling. It starts as the build option
// VORENTA_SCRIPT_FAST_PATHS gives (all on, or none), unless the environment variable of the
// same name holds a set (a number: 0 for none, 1023 for all).
#pragma once

enum TksFastPath : unsigned {
  // An operator on two integers or numbers computed without the Variant operation, its
  // operands read where they are stored; expressions typed as pure numbers.
  kfpOperators = 1u << 0,
  // Assignment shapes: integer and number targets, the in-place forms (x := x op e) on
  // numbers, texts appended in place, values moved into their target, array element targets.
  kfpAssignments = 1u << 1,
  // Conditions read from their stores (if, while, for tests), without building a Variant.
  kfpConditions = 1u << 2,
  // Counted loops whose body is one statement, C-like for loops over a counter, ++ and --
  // on an Integer in place.
  kfpCountedLoops = 1u << 3,
  // Number programs: a pure number expression of two or more operators run as typed steps.
  kfpNumberPrograms = 1u << 4,
  // Calls: arguments passed by plan (integers, stored values, var parameters written back
  // directly) and library functions given their stored arguments.
  kfpCalls = 1u << 5,
  // Operands that read a variable by its name alone compiled as a variable read, without a
  // designator (made only when one is asked for).
  kfpVariableReads = 1u << 6,
  // The grammar walk over a folded grammar: rules and references with nothing of their own
  // walked as their parts in the element that holds them, and a switch with one child to try
  // for the next token as that child, not as elements of their own.
  kfpGrammarFolds = 1u << 7,
  // Compiling: a name looked up again in the same scope, spelt the same, takes what the search
  // found before, while no script's names have changed since (TksNameLookups).
  kfpNameLookups = 1u << 8,
  // Registering members: a declaration string of plain characters read by a lexer of its
  // own (TksDeclarationLexer), not the script lexer with its setup.
  kfpDeclarations = 1u << 9,
  kfpAll = (1u << 10) - 1,
};

// The families on now (a set of TksFastPath bits).
extern unsigned ksFastPathSet;

inline bool ksFast(TksFastPath Family) { return (ksFastPathSet & Family) != 0; }
// Sets the families on; statements and expressions compiled afterwards follow it.
inline void ksSetFastPaths(unsigned Families) { ksFastPathSet = Families & kfpAll; }
