// What the benchmarks that run another process read of it from /proc: the
// CPU time it and its threads have used.
#ifndef TOVU_BENCH_PROCESS_USAGE_H_
#define TOVU_BENCH_PROCESS_USAGE_H_

#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace tovu::bench {

// utime + stime of the process, or of its thread `thread`, in seconds (0
// when it cannot be read).
inline double cpu_seconds(pid_t pid, pid_t thread = 0) {
  const std::string process = "/proc/" + std::to_string(pid);
  std::ifstream in(thread == 0 ? process + "/stat" : process + "/task/" + std::to_string(thread) + "/stat");
  std::ostringstream text;
  text << in.rdbuf();
  const std::string stat = text.str();
  // The fields after the command's closing parenthesis: utime and stime
  // are the 14th and 15th of the whole line.
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  unsigned long long ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i >= 14) ticks += std::stoull(field);
  }
  return static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

}  // namespace tovu::bench

#endif  // TOVU_BENCH_PROCESS_USAGE_H_
