// GeneratorRun.h - the seed and the size of a generator's run: NAME_SEED and NAME_CASES from the
// environment, or a drawn seed and the default size, printed (and flushed, so a run that
// crashes still shows them) before the first case, so that a failing run can be repeated.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

struct TGeneratorRun {
  unsigned Seed;
  int Cases;
};

inline TGeneratorRun GeneratorRun(const std::string& Name, int DefaultCases) {
  const char* SeedText = std::getenv((Name + "_SEED").c_str());
  const char* CasesText = std::getenv((Name + "_CASES").c_str());
  const TGeneratorRun Run{SeedText ? unsigned(std::strtoul(SeedText, nullptr, 10)) : std::random_device{}(),
                          CasesText ? std::atoi(CasesText) : DefaultCases};
  std::printf("%s_SEED=%u, %d cases\n", Name.c_str(), Run.Seed, Run.Cases);
  std::fflush(stdout);
  return Run;
}
