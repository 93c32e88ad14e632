// Start-up time: satin and a minimal Qt dialog, each started again and
// again in turn on the same display, timed from the moment the process is
// started to its first painted window (SATIN_FIRST_PAINT, app/first_paint.h).
// The minimal dialog is shown at the size of satin's window, which the first,
// untimed start of satin reports: the X server's work for a window grows
// with its size, and that is not the program's. Prints each program's median
// and the ratio satin / minimal.
//
// Usage: satin_bench_startup [--runs N] [--satin PATH] [--minimal PATH]
//        [-- extra arguments for satin]
// Needs DISPLAY; bench/startup.sh runs it on a virtual X server.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/paths.h"

extern char** environ;

namespace {

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// Starts the program and waits for it; the milliseconds from the start to
// its first painted window, or a negative number when it reported none.
// Both find their settings in `config`: satin its default option file (none
// there, so it starts with the built-in settings), Qt its own.
double TimeStart(const std::string& program, const std::vector<std::string>& args, const std::string& mark,
                 const std::string& config, int* width = nullptr, int* height = nullptr) {
  std::remove(mark.c_str());
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "SATIN_FIRST_PAINT=", 18) != 0 && std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0)
      env.emplace_back(*e);
  env.push_back("SATIN_FIRST_PAINT=" + mark);
  env.push_back("XDG_CONFIG_HOME=" + config);
  // Qt wants a runtime folder of the user's own; the same for both.
  if (!std::getenv("XDG_RUNTIME_DIR")) env.push_back("XDG_RUNTIME_DIR=" + config);
  std::vector<char*> envp, argv;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string argv0 = program;
  argv.push_back(argv0.data());
  std::vector<std::string> argsCopy = args;
  for (std::string& a : argsCopy) argv.push_back(a.data());
  argv.push_back(nullptr);

  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  long long painted = 0;
  std::ifstream in(mark);
  int w = 0, h = 0;
  if (!(in >> painted >> w >> h) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  if (width) *width = w;
  if (height) *height = h;
  const auto startNs = std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
  return static_cast<double>(painted - startNs) / 1e6;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 11;
  const std::string here = plat::ExecutableDirectory();
  std::string satin = here + "../satin", minimal = here + "satin_startup_minimal";
  std::vector<std::string> satinArgs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--satin" && i + 1 < argc) {
      satin = argv[++i];
    } else if (arg == "--minimal" && i + 1 < argc) {
      minimal = argv[++i];
    } else if (arg == "--") {
      satinArgs.assign(argv + i + 1, argv + argc);
      break;
    } else {
      std::fprintf(stderr, "usage: %s [--runs N] [--satin PATH] [--minimal PATH] [-- satin arguments]\n",
                   argv[0]);
      return 2;
    }
  }
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "%s: no DISPLAY (bench/startup.sh starts a virtual one)\n", argv[0]);
    return 2;
  }
  char dir[] = "/tmp/satin-startup-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  const std::string mark = std::string(dir) + "/painted";

  std::printf("load average before: %s\n", LoadAverage().c_str());
  // One start each first, untimed, so that both find their files cached.
  int width = 0, height = 0;
  TimeStart(satin, satinArgs, mark, dir, &width, &height);
  if (width <= 0 || height <= 0) {
    std::fprintf(stderr, "%s: satin did not report its first paint\n", argv[0]);
    return 1;
  }
  const std::vector<std::string> minimalArgs = {"--size", std::to_string(width) + "x" + std::to_string(height)};
  TimeStart(minimal, minimalArgs, mark, dir);
  std::printf("the minimal dialog at satin's size, %dx%d\n", width, height);
  std::vector<double> minimalMs, satinMs;
  for (int i = 0; i < runs; ++i) {
    // In turn, so that a change of load weighs on both alike.
    const double m = TimeStart(minimal, minimalArgs, mark, dir);
    const double s = TimeStart(satin, satinArgs, mark, dir);
    if (m < 0 || s < 0) {
      std::fprintf(stderr, "%s: a program ended without reporting its first paint\n", argv[0]);
      return 1;
    }
    minimalMs.push_back(m);
    satinMs.push_back(s);
    std::printf("run %2d: minimal %7.1f ms  satin %7.1f ms\n", i + 1, m, s);
  }
  std::remove(mark.c_str());
  rmdir(dir);
  const double m = Median(minimalMs), s = Median(satinMs);
  std::printf("load average after: %s\n", LoadAverage().c_str());
  std::printf("median of %d starts: minimal %.1f ms, satin %.1f ms, ratio %.2f\n", runs, m, s, s / m);
  return 0;
}
