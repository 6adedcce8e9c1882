// What the benchmarks share: running a program as a whole process (its wall time, peak resident
// size and what it printed), the folder of the running benchmark program, and a scratch folder
// that is removed with everything in it when the program ends.
#pragma once
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace bench {

struct ProcessRun {
  double seconds = 0;
  double peakMegabytes = 0;
  int status = -1;  // the exit code, -1 when it did not exit normally
  std::string output;
};

// Runs argv[0] (found on PATH) with the arguments; standard output is kept when asked for, else it
// goes to /dev/null as standard error does.
inline ProcessRun RunProcess(const std::vector<std::string>& argv, bool keepOutput = false) {
  ProcessRun run;
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return run;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    FILE* null = std::fopen("/dev/null", "w");
    if (!null) ::_exit(126);
    ::dup2(keepOutput ? pipeEnds[1] : ::fileno(null), 1);
    ::dup2(::fileno(null), 2);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(pipeEnds[1]);
  if (pid < 0) {
    ::close(pipeEnds[0]);
    return run;
  }
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
    run.output.append(buffer, static_cast<size_t>(n));
  ::close(pipeEnds[0]);
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The running program, and the folder that holds it (and the peer programs built beside it).
inline std::string Self() { return std::filesystem::read_symlink("/proc/self/exe").string(); }
inline std::string ProgramFolder() { return std::filesystem::path(Self()).parent_path().string(); }

// A fresh folder under the temporary folder, removed with its contents when the program ends.
inline const std::string& Scratch() {
  struct Folder {
    std::string path;
    Folder() {
      std::string pattern = (std::filesystem::temp_directory_path() / "ovix-bench-XXXXXX").string();
      if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~Folder() {
      std::error_code ignored;
      if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
  };
  static const Folder folder;
  return folder.path;
}

// The figures of a run side by side: for each piece of work, every program's median seconds and
// peak resident size, and its time as a multiple of ours ("ours" names our program).
class Summary {
 public:
  static Summary& Get() {
    static Summary summary;
    return summary;
  }
  void Add(const std::string& work, const std::string& who, std::vector<double> seconds,
           double peakMegabytes) {
    if (seconds.empty()) return;
    std::sort(seconds.begin(), seconds.end());
    if (order_.empty() || std::find(order_.begin(), order_.end(), work) == order_.end())
      order_.push_back(work);
    rows_[work].push_back({who, seconds[seconds.size() / 2], peakMegabytes});
  }
  void Print() const {
    if (order_.empty()) return;
    std::printf("\n%-40s %-14s %10s %9s %9s\n", "work", "program", "median s", "peak MB", "x ours");
    for (const std::string& work : order_) {
      const std::vector<Row>& rows = rows_.at(work);
      double ours = 0;
      for (const Row& r : rows)
        if (r.who == "ours") ours = r.seconds;
      for (const Row& r : rows) {
        std::printf("%-40s %-14s %10.3f %9.1f ", work.c_str(), r.who.c_str(), r.seconds,
                    r.peakMegabytes);
        if (ours > 0)
          std::printf("%9.2f\n", r.seconds / ours);
        else
          std::printf("%9s\n", "-");
      }
    }
  }

 private:
  struct Row {
    std::string who;
    double seconds;
    double peakMegabytes;
  };
  std::vector<std::string> order_;
  std::map<std::string, std::vector<Row>> rows_;
};

}  // namespace bench
