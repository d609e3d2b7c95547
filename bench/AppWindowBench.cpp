// AppWindowBench.cpp - the program's start-up to its complete main window, on the sample
// database and on a generated catalogue of 50,000 colours: the median of 10 starts each, beside
// the floor (QtTableFloor: a QTableView over a QSqlQueryModel on the same rows, all fetched),
// with the median peak resident size of each side then (VmHWM). A window is complete once it
// has painted and its event loop is about to wait with nothing left to do: every control
// painted, every message handled; each side prints one line then.
//
// Needs a display (run under xvfb-run) and the program and its database maker, built in the
// same build folder (VORENTA_PROGRAM_DIR). Goals: 0.5 s on the sample, 1.5 s on 50,000 colours,
// and within twice the floor.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A child's peak resident size so far, in kB.
long PeakRssKb(pid_t Pid) {
  FILE* Status = std::fopen(("/proc/" + std::to_string(Pid) + "/status").c_str(), "r");
  if (!Status) return 0;
  char Line[256];
  long Kb = 0;
  while (std::fgets(Line, sizeof Line, Status))
    if (std::strncmp(Line, "VmHWM:", 6) == 0) Kb = std::atol(Line + 6);
  std::fclose(Status);
  return Kb;
}

struct TStart {
  double Seconds = -1;
  long PeakKb = 0;
  std::string Line;  // what the side printed on painting
};

// Seconds from the program's start to its "complete" line and its peak resident size then; the
// program is then stopped.
TStart StartOnce(const std::string& Program, const fs::path& Dir, const char* Argument = nullptr) {
  int Pipe[2];
  if (pipe(Pipe) != 0) return {};
  const auto Start = std::chrono::steady_clock::now();
  const pid_t Child = fork();
  if (Child == 0) {
    dup2(Pipe[1], STDOUT_FILENO);
    close(Pipe[0]);
    fs::current_path(Dir);
    setenv("VORENTA_STARTUP_PROBE", "1", 1);
    execl(Program.c_str(), Program.c_str(), Argument, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(Pipe[1]);
  std::string Line;
  char C;
  while (read(Pipe[0], &C, 1) == 1 && C != '\n') Line += C;
  TStart Result;
  const double Seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  Result.PeakKb = PeakRssKb(Child);
  close(Pipe[0]);
  kill(Child, SIGTERM);
  waitpid(Child, nullptr, 0);
  // A loaded X server may refuse the next client while it still tears this one down.
  usleep(300000);
  if (Line.find("complete") != std::string::npos) Result.Seconds = Seconds;
  Result.Line = Line;
  return Result;
}

// StartOnce, again when the side could not reach the X server at all (it printed nothing): a
// loaded shared server now and then refuses a client.
TStart StartWithRetries(const std::string& Program, const fs::path& Dir,
                        const char* Argument = nullptr) {
  TStart Result;
  for (int Try = 0; Try < 3; ++Try) {
    Result = StartOnce(Program, Dir, Argument);
    if (Result.Seconds >= 0 || !Result.Line.empty()) break;
    std::fprintf(stderr, "%s printed nothing; starting it again\n", Program.c_str());
  }
  return Result;
}

// The row count a side's complete line ends with ("..., 1234 rows"), or -1.
long RowsShown(const std::string& Line) {
  const size_t Comma = Line.rfind(", ");
  return Comma == std::string::npos ? -1 : std::atol(Line.c_str() + Comma + 2);
}

template <typename T>
T Median(std::vector<T> Values) {
  std::sort(Values.begin(), Values.end());
  return Values[Values.size() / 2];
}

// The lowest and highest of the starts' ratios ours/floor, each start beside the floor's that
// followed it.
template <typename T>
std::pair<double, double> RatioRange(const std::vector<T>& Ours, const std::vector<T>& Floor) {
  std::vector<double> Ratios;
  for (size_t I = 0; I < Ours.size(); ++I) Ratios.push_back(double(Ours[I]) / double(Floor[I]));
  const auto [Low, High] = std::minmax_element(Ratios.begin(), Ratios.end());
  return {*Low, *High};
}

}  // namespace

int main() {
  const fs::path Bin = VORENTA_PROGRAM_DIR;
  const fs::path Work = fs::temp_directory_path() / "vorenta_window_bench";
  struct TCase {
    const char* Name;
    const char* Colours;
    double Goal;
  };
  const TCase Cases[] = {{"sample", nullptr, 0.5}, {"50000 colours", "50000", 1.5}};
  for (const TCase& Case : Cases) {
    fs::remove_all(Work);
    fs::create_directories(Work);
    std::string Make = (Bin / "vorenta-makedb").string();
    if (Case.Colours) Make += std::string(" --colours ") + Case.Colours;
    Make += " " + (Work / "DATA/vorenta.data").string() + " >/dev/null";
    if (std::system(Make.c_str()) != 0) return 1;
    const std::string Database = (Work / "DATA/vorenta.data").string();
    std::vector<double> Times, Floor;
    std::vector<long> Peaks, FloorPeaks;
    for (int I = 0; I < 10; ++I) {
      const TStart T = StartWithRetries((Bin / "vorenta").string(), Work);
      const TStart F = StartWithRetries(VORENTA_FLOOR_PROGRAM, Work, Database.c_str());
      if (T.Seconds < 0 || F.Seconds < 0) {
        std::fprintf(stderr, "%s did not complete its window: \"%s\"\n",
                     T.Seconds < 0 ? "the program" : "the floor",
                     (T.Seconds < 0 ? T : F).Line.c_str());
        return 1;
      }
      if (RowsShown(T.Line) != RowsShown(F.Line) || RowsShown(T.Line) < 0) {
        std::fprintf(stderr, "the sides show different rows: \"%s\" against \"%s\"\n",
                     T.Line.c_str(), F.Line.c_str());
        return 1;
      }
      Times.push_back(T.Seconds);
      Floor.push_back(F.Seconds);
      Peaks.push_back(T.PeakKb);
      FloorPeaks.push_back(F.PeakKb);
    }
    const double Ours = Median(Times), Qt = Median(Floor);
    const long OursKb = Median(Peaks), QtKb = Median(FloorPeaks);
    const auto [TimeLow, TimeHigh] = RatioRange(Times, Floor);
    const auto [PeakLow, PeakHigh] = RatioRange(Peaks, FloorPeaks);
    std::printf("%-14s median %.3f s (goal %.1f s), QTableView floor %.3f s, ratio %.2f "
                "(%.2f-%.2f, goal 1.5); peak RSS %ld kB against %ld kB, ratio %.2f (%.2f-%.2f, "
                "goal 1.3)\n",
                Case.Name, Ours, Case.Goal, Qt, Ours / Qt, TimeLow, TimeHigh, OursKb, QtKb,
                double(OursKb) / double(QtKb), PeakLow, PeakHigh);
  }
  fs::remove_all(Work);
  return 0;
}
