// Child processes: start a program with an explicit argument vector and
// environment, feed and capture its standard streams, and wait for it under a
// deadline after which its whole process group is killed.
//
//   process::Command verify{.program = "/usr/bin/codesign",
//                           .arguments = {"--verify", bundle},
//                           .environment = process::copy_environment({"HOME", "PATH"})};
//   auto outcome = process::run(verify, std::chrono::seconds(30));
//   if (!outcome) ...        // could not start it, or could not watch it
//   if (outcome->timed_out()) ...
//
// No shell is involved. The program path is used as given and must be
// absolute unless the command asks for a search of the PATH it passes to the
// child (never the PATH of this process). The child gets exactly the given
// environment, its own process group, default signal dispositions, and no
// descriptor of this process besides its three standard streams.
#ifndef TOVU_BASE_PROCESS_PROCESS_H_
#define TOVU_BASE_PROCESS_PROCESS_H_

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/error.h"

namespace tovu::process {

using Clock = std::chrono::steady_clock;

// Standard input: nothing (/dev/null), or these bytes and then end of input.
struct NoInput {};
struct InputBytes {
  std::string bytes{};
  bool stop_if_refused = false;  // kill the child when it closes its input before taking every byte
};

// Standard output or error: discarded (/dev/null), captured up to `limit`
// bytes (the rest read and dropped, or the child killed), or appended to a
// file (created with mode 0600, never through a symbolic link).
struct Discard {};
struct Capture {
  std::size_t limit = 64 * 1024;
  bool stop_at_limit = false;  // kill the child when it writes more than `limit`
};
struct AppendToFile {
  std::filesystem::path path{};
};

using Input = std::variant<NoInput, InputBytes>;
using Output = std::variant<Discard, Capture, AppendToFile>;

using Environment = std::vector<std::pair<std::string, std::string>>;

struct Command {
  std::filesystem::path program{};
  std::vector<std::string> arguments{};  // after argv[0], which is `program`
  Environment environment{};             // the child's whole environment
  bool search_path = false;              // find a bare program name in the PATH of `environment`
  std::optional<std::filesystem::path> working_directory{};
  Input input{};
  Output output{};
  Output error{};
};

// The variables of this process among `names` that are set, in that order.
Environment copy_environment(std::initializer_list<std::string_view> names);

// How the child ended: its exit status, or the signal that ended it.
struct Exit {
  std::optional<int> code;
  std::optional<int> signal;

  bool success() const { return code == 0; }
};

// Why the runner killed the child's process group, if it did.
enum class Stop {
  none,
  deadline,        // still running, or its output still open, at the deadline
  output_limit,    // a Capture with stop_at_limit overflowed
  input_refused,   // an InputBytes with stop_if_refused was not taken whole
  cancelled,       // the caller's stop token asked for it
};

struct Outcome {
  Exit exit;
  Stop stopped = Stop::none;
  std::string output;  // captured bytes of standard output (Capture only)
  std::string error;   // the same for standard error
  bool output_truncated = false;
  bool error_truncated = false;
  bool input_complete = true;  // every input byte was written before the child closed its input

  bool timed_out() const { return stopped == Stop::deadline; }
};

// A started child process. Destroying it before it was waited for kills its
// process group and reaps it, so no child outlives its owner by accident.
class Child {
 public:
  Child(Child&& other) noexcept;
  Child& operator=(Child&& other) noexcept;
  ~Child();

  pid_t pid() const { return pid_; }

  // Feeds the input, reads the captured streams and waits until the child has
  // ended and every captured stream is closed. At the deadline, on a stop
  // policy of the command, or when `stop` is requested, it kills the process
  // group (and the child), reaps the child and reports why. Processes the
  // child left behind in its group after a complete run keep running. Fails
  // only when the child cannot be watched (it is then killed and reaped).
  // Call once.
  Result<Outcome> wait(Clock::time_point deadline, std::stop_token stop = {});

  // Reaps the child if it has ended, without blocking; nothing while it runs.
  // Its captured streams are left for `wait`.
  Result<std::optional<Exit>> try_wait();

  // SIGKILL to the process group and to the child, then reap it.
  void kill();

  // Gives the child up: it runs on and is neither killed nor reaped here.
  void release();

  struct Streams;

 private:
  friend Result<Child> spawn(const Command& command);
  Child(pid_t pid, std::unique_ptr<Streams> streams);
  void close_streams();

  pid_t pid_ = -1;            // -1 once released
  std::optional<Exit> exit_;  // set once reaped
  std::unique_ptr<Streams> streams_;
};

// Starts the command. Fails with the system's reason when it cannot start.
Result<Child> spawn(const Command& command);

// spawn() and wait() with a deadline of now + `timeout`.
Result<Outcome> run(const Command& command, Clock::duration timeout);

}  // namespace tovu::process

#endif  // TOVU_BASE_PROCESS_PROCESS_H_
