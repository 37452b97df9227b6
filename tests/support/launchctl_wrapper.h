// A supervisor client for tests: a shell script that records each call's
// arguments (one line each, separated by blanks) and passes it on to the
// build's tovu-launchctl, except that its first bootout fails as the
// system's tool does for a job it cannot find.
#ifndef TOVU_TESTS_SUPPORT_LAUNCHCTL_WRAPPER_H_
#define TOVU_TESTS_SUPPORT_LAUNCHCTL_WRAPPER_H_

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "storage/db_fixture.h"
#include "support/service_process.h"

namespace tovu::testing {

// Writes the wrapper as `dir`/launchctl; its calls go to `dir`/launchctl.calls.
inline std::filesystem::path write_launchctl_wrapper(const std::filesystem::path& dir) {
  const auto script = dir / "launchctl";
  const std::string calls = (dir / "launchctl.calls").string();
  const std::string failed = (dir / "launchctl.failed-bootout").string();
  write_file(script, "#!/bin/sh\n"
                     "echo \"$*\" >> '" + calls + "'\n"
                     "if [ \"$1\" = bootout ] && [ ! -e '" + failed + "' ]; then\n"
                     "  : > '" + failed + "'\n"
                     "  echo 'Boot-out failed: 113: Could not find service' >&2\n"
                     "  exit 113\n"
                     "fi\n"
                     "exec '" + program_path("tovu-launchctl") + "' \"$@\"\n");
  ::chmod(script.c_str(), 0755);
  return script;
}

// The calls the wrapper in `dir` recorded.
inline std::string launchctl_calls(const std::filesystem::path& dir) { return read_file(dir / "launchctl.calls"); }

}  // namespace tovu::testing

#endif  // TOVU_TESTS_SUPPORT_LAUNCHCTL_WRAPPER_H_
