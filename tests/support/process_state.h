// Whether a process the test started (or one of its descendants) has ended,
// read from /proc: a zombie waiting for its parent counts as ended.
#ifndef TOVU_TESTS_SUPPORT_PROCESS_STATE_H_
#define TOVU_TESTS_SUPPORT_PROCESS_STATE_H_

#include <sys/types.h>

#include <fstream>
#include <string>

namespace tovu::testing {

inline bool has_ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return true;
  std::string line;
  std::getline(stat, line);
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

}  // namespace tovu::testing

#endif  // TOVU_TESTS_SUPPORT_PROCESS_STATE_H_
