// BandTreeBench.cpp - a report run's preparation on a template of 1,000 to 100,000 bands (its
// band tree: groups, headers, footers, master/detail levels and the objects a vertical band
// takes over), against saving the same template to a stream, work that grows with the
// template's size. Beside them what a user also waits for: the first preparation in a fresh
// process, loading the template from a stream, and freeing a prepared report. Each should grow
// linearly: the fitted complexity is printed as "BigO".
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>

#include "platform/classes/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "report/core/vqrClass.h"
#include "report/core/vqrClassAbstract.h"
#include "report/core/vqrEngine.h"

namespace {

void EnsureModule() {
  static const bool Done = [] {
    vqrModuleInitialize();
    vqrEngineModuleInitialize();
    return true;
  }();
  (void)Done;
}

// Bands in runs of ten (group header, header, master, detail, sub-detail, footer, group
// footer, a deeper band, a child and a page-wide summary), each with one text object, and one
// vertical band over the right edge that takes the objects standing there. No band reads
// data, so nothing is printed: the run is the tree and the page set-up.
std::unique_ptr<TvqrReport> TemplateOf(int Bands) {
  auto Report = std::make_unique<TvqrReport>(nullptr);
  Report->EngineOptions()->SetDestroyForms(false);
  Report->EngineOptions()->SetNewSilentMode(simSilent);
  auto* Page = new TvqrReportPage(Report.get());
  Page->SetName(u"Page1");
  Page->SetDefaults();
  auto* Across = new TvqrMasterData(Page);
  Across->SetName(u"Across");
  Across->SetVertical(true);
  Across->SetBounds(600, 0, 100, 600);
  for (int B = 0; B < Bands; ++B) {
    TvqrBand* Band = nullptr;
    switch (B % 10) {
      case 0: Band = new TvqrGroupHeader(Page); break;
      case 1: Band = new TvqrHeader(Page); break;
      case 2: Band = new TvqrMasterData(Page); break;
      case 3: Band = new TvqrDetailData(Page); break;
      case 4: Band = new TvqrSubdetailData(Page); break;
      case 5: Band = new TvqrFooter(Page); break;
      case 6: Band = new TvqrGroupFooter(Page); break;
      case 7: Band = new TvqrDataBand4(Page); break;
      case 8: Band = new TvqrChild(Page); break;
      default: Band = new TvqrMasterData(Page); break;
    }
    Band->SetName(u"Band" + IntToStr(B + 1));
    Band->SetBounds(0, B * 20, 700, 18);
    auto* Memo = new TvqrMemoView(Band);
    Memo->SetName(u"Memo" + IntToStr(B + 1));
    Memo->SetBounds(B % 3 == 0 ? 620 : 10, 0, 60, 18);
    Memo->SetText(u"text");
  }
  return Report;
}

void BM_PrepareManyBands(benchmark::State& State) {
  EnsureModule();
  auto Report = TemplateOf(int(State.range(0)));
  for (auto _ : State) Report->PrepareReport(true);
  if (Report->Errors()->Count() != 0) State.SkipWithError("the template has band errors");
  State.SetComplexityN(State.range(0));
}

// The first run of a process: the process is forked before the template is made, so every
// cache the run fills (script engine, resources, object blocks) starts empty as a user's would.
// The child sends its time through a pipe.
void BM_FirstPrepareManyBands(benchmark::State& State) {
  EnsureModule();
  for (auto _ : State) {
    int Pipe[2];
    if (pipe(Pipe) != 0) return State.SkipWithError("no pipe");
    const pid_t Child = fork();
    if (Child == 0) {
      close(Pipe[0]);
      auto Report = TemplateOf(int(State.range(0)));
      const auto Start = std::chrono::steady_clock::now();
      Report->PrepareReport(true);
      double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
      if (Report->Errors()->Count() != 0) Seconds = -1;
      const bool Sent = write(Pipe[1], &Seconds, sizeof Seconds) == sizeof Seconds;
      _exit(Sent ? 0 : 1);
    }
    close(Pipe[1]);
    double Seconds = -1;
    const bool Read = read(Pipe[0], &Seconds, sizeof Seconds) == sizeof Seconds;
    close(Pipe[0]);
    int Status = 0;
    waitpid(Child, &Status, 0);
    if (!Read || Seconds < 0 || !WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
      return State.SkipWithError("the first run in a fresh process failed");
    State.SetIterationTime(Seconds);
  }
  State.SetComplexityN(State.range(0));
}

// Each load goes into a new report, made and freed outside the timing: a load into a report
// that holds the last one would also time freeing it, on all but a single run.
void BM_LoadManyBands(benchmark::State& State) {
  EnsureModule();
  TMemoryStream Saved;
  TemplateOf(int(State.range(0)))->SaveToStream(&Saved);
  for (auto _ : State) {
    State.PauseTiming();
    auto Report = std::make_unique<TvqrReport>(nullptr);
    Saved.SetPosition(0);
    State.ResumeTiming();
    Report->LoadFromStream(&Saved);
    State.PauseTiming();
    if (Report->FindObject(u"Band" + IntToStr(int(State.range(0)))) == nullptr)
      return State.SkipWithError("the template did not load whole");
    Report.reset();
    State.ResumeTiming();
  }
  State.SetComplexityN(State.range(0));
}

// Freeing a report after a run (the objects the vertical band took go out of the order they
// were made in).
void BM_FreePreparedManyBands(benchmark::State& State) {
  EnsureModule();
  for (auto _ : State) {
    State.PauseTiming();
    auto Report = TemplateOf(int(State.range(0)));
    Report->PrepareReport(true);
    if (Report->Errors()->Count() != 0) return State.SkipWithError("the template has band errors");
    State.ResumeTiming();
    Report.reset();
  }
  State.SetComplexityN(State.range(0));
}

void BM_SaveManyBands(benchmark::State& State) {
  EnsureModule();
  auto Report = TemplateOf(int(State.range(0)));
  TMemoryStream Out;
  for (auto _ : State) {
    Out.SetSize(0);
    Report->SaveToStream(&Out);
  }
  State.SetComplexityN(State.range(0));
}

}  // namespace

BENCHMARK(BM_PrepareManyBands)->RangeMultiplier(10)->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_FirstPrepareManyBands)->RangeMultiplier(10)->Range(1000, 100000)
    ->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_LoadManyBands)->RangeMultiplier(10)->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_FreePreparedManyBands)->RangeMultiplier(10)->Range(1000, 100000)
    ->Iterations(3)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_SaveManyBands)->RangeMultiplier(10)->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK_MAIN();
