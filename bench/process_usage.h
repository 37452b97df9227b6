// What the benchmarks that run another process read of it from /proc: the
// CPU time it has used.
#ifndef TOVU_BENCH_PROCESS_USAGE_H_
#define TOVU_BENCH_PROCESS_USAGE_H_

#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace tovu::bench {

// utime + stime of the process, in seconds (0 when it cannot be read).
inline double cpu_seconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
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
