// The program's start-up, as a user meets it, under a private Xvfb (no window manager):
//  - BM_ExecToFirstFrame: from the fork and exec of `Tavrick --emulate=fresh` to its first
//    present, which it reports on TAVRICK_PROBE_FD ("first-frame"); the first run meets an
//    empty data folder (databases created), the others find it filled. Also its resident
//    memory at the first frame and one second later. Goals: 100 ms, 40 MB.
//  - BM_IdleCpuWindowShown: the program's CPU time over 10 s with the window shown and the
//    emulated Vela connected and polled, as a percentage of one core. Goal: 0.5 %.
// Each run ends with SIGTERM, which the program answers with its orderly exit (code 0).
// BENCH_PROGRAM_STDERR=1 keeps the program's error output.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::string ProgramFolder() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string p(path, static_cast<size_t>(n));
  return p.substr(0, p.find_last_of('/'));
}

// A private X server for the whole benchmark run, on a display number of its own (a number
// taken is skipped).
class Display {
 public:
  Display() {
    for (int attempt = 0; attempt < 20 && name_.empty(); ++attempt) {
      const int number = 1000 + static_cast<int>((getpid() * 7 + attempt * 13) % 8000);
      int fds[2];
      if (pipe(fds) != 0) return;
      pid_ = fork();
      if (pid_ == 0) {
        dup2(fds[1], 3);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        const std::string display = ":" + std::to_string(number);
        execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", "3", "-screen", "0", "1600x1000x24", "-nolisten",
               "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
      }
      close(fds[1]);
      // The number comes back once the server listens, maybe in more than one write; an end
      // of file means it gave up. The pipe stays open while the server runs: a write into a
      // closed pipe would end it with SIGPIPE.
      std::string got;
      pollfd p{fds[0], POLLIN, 0};
      while (got.find('\n') == std::string::npos && poll(&p, 1, 10000) == 1) {
        char buf[32];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
      }
      if (got.find('\n') != std::string::npos && std::atoi(got.c_str()) == number) {
        name_ = ":" + std::to_string(number);
        pipe_ = fds[0];
      } else {
        close(fds[0]);
      }
      if (name_.empty()) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
      }
    }
  }
  ~Display() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (pipe_ >= 0) close(pipe_);
  }
  const std::string& Name() const { return name_; }

 private:
  pid_t pid_ = -1;
  int pipe_ = -1;
  std::string name_;
};

// Folders of its own for settings, data, the emulator's memory and the single-instance lock.
class Home {
 public:
  Home() {
    char tmpl[] = "/tmp/tavrick-bench-XXXXXX";
    if (mkdtemp(tmpl)) root_ = tmpl;
  }
  ~Home() {
    if (!root_.empty()) std::system(("rm -rf '" + root_ + "'").c_str());
  }
  const std::string& Root() const { return root_; }

 private:
  std::string root_;
};

long RssKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  unsigned long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoul(field);
    if (i == 15) stime = std::stoul(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Run {
  pid_t pid = -1;
  double firstFrameMs = -1;  // -1: no first frame within the time-out
};

// Starts the program and waits for its first frame.
Run Start(const Display& display, const Home& home, const char* emulate) {
  Run run;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return run;
  const std::string program = ProgramFolder() + "/Tavrick";
  const auto start = Clock::now();
  run.pid = fork();
  if (run.pid == 0) {
    dup2(fds[1], 9);  // dup2 clears close-on-exec on the copy
    const std::string& r = home.Root();
    setenv("DISPLAY", display.Name().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (r + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (r + "/data").c_str(), 1);
    setenv("XDG_STATE_HOME", (r + "/state").c_str(), 1);
    setenv("XDG_CACHE_HOME", (r + "/cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", r.c_str(), 1);
    setenv("TAVRICK_PROBE_FD", "9", 1);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    if (!getenv("BENCH_PROGRAM_STDERR")) dup2(devnull, 2);
    execl(program.c_str(), program.c_str(), emulate, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string got;
  pollfd p{fds[0], POLLIN, 0};
  while (got.find('\n') == std::string::npos && poll(&p, 1, 30000) == 1) {
    char buf[64];
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  if (got == "first-frame\n") run.firstFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  close(fds[0]);
  return run;
}

// SIGTERM and the exit code (-1 when it had to be killed).
int Stop(pid_t pid) {
  kill(pid, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(50ms);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void BM_ExecToFirstFrame(benchmark::State& state) {
  Display display;
  Home home;
  if (display.Name().empty() || home.Root().empty()) {
    state.SkipWithError("no Xvfb or no temporary folder");
    return;
  }
  std::vector<double> warm, rssFirst, rssSettled;
  double cold = -1;
  int badExits = 0, missing = 0;
  for (auto _ : state) {
    const Run run = Start(display, home, "--emulate=fresh");
    if (run.pid <= 0) {
      state.SkipWithError("the program could not be started");
      return;
    }
    if (run.firstFrameMs < 0) {
      ++missing;
      state.SetIterationTime(30.0);
    } else {
      state.SetIterationTime(run.firstFrameMs / 1000.0);
      if (cold < 0)
        cold = run.firstFrameMs;
      else
        warm.push_back(run.firstFrameMs);
      rssFirst.push_back(RssKb(run.pid) / 1024.0);
      std::this_thread::sleep_for(1s);
      rssSettled.push_back(RssKb(run.pid) / 1024.0);
    }
    if (Stop(run.pid) != 0) ++badExits;
  }
  state.counters["first_run_ms"] = cold;
  state.counters["warm_median_ms"] = Median(warm);
  state.counters["warm_max_ms"] = warm.empty() ? -1 : *std::max_element(warm.begin(), warm.end());
  state.counters["rss_first_frame_mb"] = Median(rssFirst);
  state.counters["rss_after_1s_mb"] = Median(rssSettled);
  state.counters["no_first_frame"] = missing;
  state.counters["exit_not_0"] = badExits;
}

void BM_IdleCpuWindowShown(benchmark::State& state) {
  Display display;
  Home home;
  if (display.Name().empty() || home.Root().empty()) {
    state.SkipWithError("no Xvfb or no temporary folder");
    return;
  }
  const Run run = Start(display, home, "--emulate=fresh,vela-wired");
  if (run.pid <= 0 || run.firstFrameMs < 0) {
    if (run.pid > 0) Stop(run.pid);
    state.SkipWithError("the program showed no window");
    return;
  }
  std::this_thread::sleep_for(2s);  // start-up work (read-back, database) done
  double percent = -1;
  for (auto _ : state) {
    const double cpu0 = CpuSeconds(run.pid);
    const auto start = Clock::now();
    std::this_thread::sleep_for(10s);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    percent = 100.0 * (CpuSeconds(run.pid) - cpu0) / wall;
  }
  state.counters["cpu_percent_of_core"] = percent;
  state.counters["rss_mb"] = RssKb(run.pid) / 1024.0;
  state.counters["exit_code"] = Stop(run.pid);
}

}  // namespace

BENCHMARK(BM_ExecToFirstFrame)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleCpuWindowShown)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
