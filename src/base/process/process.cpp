/*
 * Starts a child with posix_spawn, joins its standard streams to pipes, files or /dev/null, and
 * serves those pipes from a poll loop in the calling thread. spawn prepares the descriptors,
 * argument vector and environment before the process exists, so a failure up to that point only
 * has descriptors to close. The resulting Child carries the pid, the exit status and this
 * process's pipe ends. wait then alternates between reaping, checking the stop conditions and
 * moving bytes. Two pieces of state steer it: a set exit_ means the pid was dealt with and is not
 * waited on again, and an invalid descriptor means that stream is finished or was never piped.
 */
#include "base/process/process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace tovu::process {

namespace {

// The longest single sleep in wait. Neither the child's exit nor a stop request wakes poll by
// itself, so this bounds how late either is noticed.
constexpr auto kPollInterval = std::chrono::milliseconds(20);
constexpr std::size_t kReadPiece = 4096;

std::string describe(int error) { return std::error_code(error, std::generic_category()).message(); }

// Sole owner of a descriptor, with -1 for none. Moving empties the source, so each descriptor is
// closed once.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void reset() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  }

 private:
  int fd_ = -1;
};

// Moves a descriptor to 3 or above, so that placing it on 0, 1 or 2 in the
// child is always a real dup2 that clears close-on-exec.
Result<UniqueFd> above_standard(UniqueFd fd) {
  // Sources at 0 to 2 occur when this process runs with a standard stream closed. The child's dup2
  // calls run in slot order, so such a source could also be overwritten before its turn. The low
  // original is closed when `fd` goes out of scope.
  if (fd.get() > 2) return fd;
  const int moved = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, 3);
  if (moved < 0) return fail("cannot start program: " + describe(errno), errno);
  return UniqueFd(moved);
}

struct Pipe {
  UniqueFd read;
  UniqueFd write;
};

// A close-on-exec pipe whose end kept by this process (`parent_reads` says
// which) does not block; the child's end stays blocking.
Result<Pipe> make_pipe(bool parent_reads) {
  int ends[2];
  // Close-on-exec is set as the pipe is created, so a program started by another thread at that
  // moment cannot inherit an end and hold the pipe open.
  if (::pipe2(ends, O_CLOEXEC) != 0) return fail("cannot start program: " + describe(errno), errno);
  Pipe pipe{UniqueFd(ends[0]), UniqueFd(ends[1])};
  auto read = above_standard(std::move(pipe.read));
  if (!read) return fail(read.error());
  auto write = above_standard(std::move(pipe.write));
  if (!write) return fail(write.error());
  pipe.read = std::move(*read);
  pipe.write = std::move(*write);
  // The two ends of a pipe have separate status flags, so making ours non-blocking leaves the
  // child's end as it was.
  const int ours = parent_reads ? pipe.read.get() : pipe.write.get();
  const int flags = ::fcntl(ours, F_GETFL);
  if (flags < 0 || ::fcntl(ours, F_SETFL, flags | O_NONBLOCK) != 0) {
    return fail("cannot start program: " + describe(errno), errno);
  }
  return pipe;
}

// Opened for both directions because the one descriptor can serve as the child's input and as its
// discarded output.
Result<UniqueFd> open_null() {
  const int fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (fd < 0) return fail("cannot start program: " + describe(errno), errno);
  return above_standard(UniqueFd(fd));
}

bool has_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// The system takes these texts as C strings, which would end silently at an embedded NUL. A
// variable name holding '=' would change meaning: name "A=B" with value "c" becomes "A=B=c", which
// reads as A set to "B=c".
Result<void> check_command(const Command& command) {
  const auto invalid = [] { return fail("cannot start program: " + describe(EINVAL), EINVAL); };
  if (command.program.empty() || has_nul(command.program.native())) return invalid();
  for (const auto& argument : command.arguments) {
    if (has_nul(argument)) return invalid();
  }
  for (const auto& [name, value] : command.environment) {
    if (name.empty() || name.find('=') != std::string::npos || has_nul(name) || has_nul(value)) {
      return invalid();
    }
  }
  if (command.working_directory && has_nul(command.working_directory->native())) return invalid();
  return {};
}

bool is_executable_file(const std::filesystem::path& path) {
  struct stat info {};
  // Directories can carry execute permission too, hence the regular-file test. stat follows
  // symbolic links, so a link to a program counts.
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The program to execute: the absolute path as given, or a bare name found
// in the PATH of the child's environment when the command asks for it.
Result<std::filesystem::path> resolve_program(const Command& command) {
  const std::string& name = command.program.native();
  if (command.search_path && name.find('/') == std::string::npos) {
    // The first PATH entry of the environment decides; without one, or without a match in it, the
    // result is ENOENT.
    for (const auto& [variable, value] : command.environment) {
      if (variable != "PATH") continue;
      std::string_view rest = value;
      while (true) {
        const auto colon = rest.find(':');
        const std::string_view directory = rest.substr(0, colon);
        // Empty and relative entries are skipped, so the answer never depends on a current
        // directory. "/usr/bin::bin:/bin" tries /usr/bin and then /bin.
        if (!directory.empty() && directory.front() == '/') {
          std::filesystem::path candidate = std::filesystem::path(directory) / name;
          if (is_executable_file(candidate)) return candidate;
        }
        // Must come before the prefix is removed: npos + 1 wraps to 0, and the last entry would be
        // tried forever.
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
      }
      break;
    }
    return fail("cannot start program: " + describe(ENOENT), ENOENT);
  }
  if (!command.program.is_absolute()) {
    return fail("cannot start program: the program path must be absolute", EINVAL);
  }
  return command.program;
}

// Writes with SIGPIPE held back for this thread, so a child that closed its
// input makes the write fail with EPIPE instead of ending this process.
ssize_t write_without_sigpipe(int fd, const char* data, std::size_t size) {
  sigset_t pipe_signal;
  sigset_t previous;
  sigset_t pending;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  // Sampled before the write: a SIGPIPE that was already pending belongs to someone else and must
  // not be consumed below.
  sigpending(&pending);
  const bool already_pending = sigismember(&pending, SIGPIPE) == 1;
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
  const ssize_t written = ::write(fd, data, size);
  const int saved = errno;
  if (written < 0 && saved == EPIPE && !already_pending) {
    // The failed write left a SIGPIPE pending on this thread. It is taken off here, without
    // waiting, because restoring the mask would otherwise deliver it.
    const timespec no_wait{0, 0};
    while (sigtimedwait(&pipe_signal, nullptr, &no_wait) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  // The caller tells a full pipe from a closed one by errno, which the calls above may have
  // changed.
  errno = saved;
  return written;
}

// An ended child sets one of the two fields: exit(3) gives code 3, while death by SIGKILL gives
// signal 9 and no code, so success() is false.
Exit decode(int status) {
  Exit exit;
  if (WIFEXITED(status)) exit.code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) exit.signal = WTERMSIG(status);
  return exit;
}

// Owns the spawn attribute objects for the duration of one spawn.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

}  // namespace

// This process's side of the child's streams. It is held by pointer, so moving a Child leaves the
// buffers in place.
struct Child::Streams {
  struct Reader {
    UniqueFd fd;
    std::size_t limit = 0;
    bool stop_at_limit = false;
    std::string bytes;
    bool truncated = false;
  };

  UniqueFd input;
  std::string pending;
  // Offset in `pending` of the first byte the pipe has not taken; a write may accept only part of
  // the rest.
  std::size_t written = 0;
  bool stop_if_refused = false;
  Reader output;
  Reader error;
};

Environment copy_environment(std::initializer_list<std::string_view> names) {
  Environment environment;
  for (const auto name : names) {
    // getenv needs a terminated string, which a string_view does not promise. A variable set to
    // nothing is copied; an unset one is skipped.
    const std::string key(name);
    if (const char* value = std::getenv(key.c_str())) environment.emplace_back(key, value);
  }
  return environment;
}

Result<Child> spawn(const Command& command) {
  if (auto checked = check_command(command); !checked) return fail(checked.error());
  auto program = resolve_program(command);
  if (!program) return fail(program.error());

  auto streams = std::make_unique<Child::Streams>();
  auto null = open_null();
  if (!null) return fail(null.error());

  // The descriptors that become the child's standard streams; the child's
  // ends of pipes are closed here once the child has them.
  std::array<UniqueFd, 3> child_ends;
  // Borrowed numbers, not owners: `null`, `child_ends` and `files` must stay alive until
  // posix_spawn has run. Every slot starts at /dev/null, which is what NoInput and Discard keep.
  std::array<int, 3> child_fds{null->get(), null->get(), null->get()};

  if (const auto* bytes = std::get_if<InputBytes>(&command.input)) {
    auto pipe = make_pipe(false);
    if (!pipe) return fail(pipe.error());
    child_fds[0] = pipe->read.get();
    child_ends[0] = std::move(pipe->read);
    streams->input = std::move(pipe->write);
    streams->pending = bytes->bytes;
    streams->stop_if_refused = bytes->stop_if_refused;
  }

  std::array<UniqueFd, 2> files;
  // Sets up one output slot, 1 or 2. A Discard matches neither branch and leaves the slot alone.
  const auto connect = [&](const Output& output, int slot, Child::Streams::Reader& reader) -> Result<void> {
    if (const auto* capture = std::get_if<Capture>(&output)) {
      auto pipe = make_pipe(true);
      if (!pipe) return fail(pipe.error());
      child_fds[slot] = pipe->write.get();
      child_ends[slot] = std::move(pipe->write);
      reader.fd = std::move(pipe->read);
      reader.limit = capture->limit;
      reader.stop_at_limit = capture->stop_at_limit;
    } else if (const auto* file = std::get_if<AppendToFile>(&output)) {
      const int fd = ::open(file->path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd < 0) return fail("cannot start program: cannot open its output file: " + describe(errno), errno);
      auto lifted = above_standard(UniqueFd(fd));
      if (!lifted) return fail(lifted.error());
      child_fds[slot] = lifted->get();
      files[slot - 1] = std::move(*lifted);
    }
    return {};
  };
  if (auto connected = connect(command.output, 1, streams->output); !connected) return fail(connected.error());
  if (auto connected = connect(command.error, 2, streams->error); !connected) return fail(connected.error());

  SpawnSetup setup;
  for (int slot = 0; slot < 3; ++slot) posix_spawn_file_actions_adddup2(&setup.actions, child_fds[slot], slot);
  if (command.working_directory) {
    // The directory changes in the child only. An output file was opened above by this process, so
    // its relative path is taken from this process's directory.
    posix_spawn_file_actions_addchdir_np(&setup.actions, command.working_directory->c_str());
  }
  // File actions run in the order added, so this has to follow the dup2 calls, whose sources are
  // all 3 or above. It also closes descriptors that were opened without close-on-exec.
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);

  // A blocked mask and ignored signals survive exec, so both are reset. SIGKILL and SIGSTOP are
  // left out because their dispositions cannot be changed.
  sigset_t no_signals;
  sigemptyset(&no_signals);
  sigset_t every_signal;
  sigfillset(&every_signal);
  sigdelset(&every_signal, SIGKILL);
  sigdelset(&every_signal, SIGSTOP);
  posix_spawnattr_setflags(&setup.attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  // Group 0 makes the child leader of a new group whose id is its own pid, which is what lets
  // kill() address the group as -pid_.
  posix_spawnattr_setpgroup(&setup.attributes, 0);
  posix_spawnattr_setsigmask(&setup.attributes, &no_signals);
  posix_spawnattr_setsigdefault(&setup.attributes, &every_signal);

  std::vector<std::string> argument_texts;
  argument_texts.reserve(command.arguments.size() + 1);
  // argv[0] is the name as given, not the resolved path: "git" found as /usr/bin/git still sees
  // "git".
  argument_texts.push_back(command.program.native());
  argument_texts.insert(argument_texts.end(), command.arguments.begin(), command.arguments.end());
  std::vector<char*> argv;
  // Pointers are taken only after the vector of texts is complete; growing it later would move
  // short strings and leave these dangling.
  for (auto& text : argument_texts) argv.push_back(text.data());
  argv.push_back(nullptr);

  std::vector<std::string> environment_texts;
  environment_texts.reserve(command.environment.size());
  for (const auto& [name, value] : command.environment) environment_texts.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& text : environment_texts) envp.push_back(text.data());
  envp.push_back(nullptr);

  pid_t pid = -1;
  const int started = posix_spawn(&pid, program->c_str(), &setup.actions, &setup.attributes, argv.data(), envp.data());
  // posix_spawn returns the error number itself instead of setting errno.
  if (started != 0) return fail("cannot start program: " + describe(started), started);

  // With no bytes to send, closing now gives the child its end of input. Left open, wait would
  // make a zero-byte write and count it as a refusal.
  if (streams->input.valid() && streams->pending.empty()) streams->input.reset();
  // Returning closes this process's copies of the child's pipe ends. While a copy of a write end
  // stayed open, reading that output would never reach its end.
  return Child(pid, std::move(streams));
}

Child::Child(pid_t pid, std::unique_ptr<Streams> streams) : pid_(pid), streams_(std::move(streams)) {}

Child::Child(Child&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), exit_(std::move(other.exit_)), streams_(std::move(other.streams_)) {}

Child& Child::operator=(Child&& other) noexcept {
  if (this != &other) {
    // The child being replaced is killed and reaped first, so this assignment can block briefly.
    if (pid_ > 0 && !exit_) kill();
    pid_ = std::exchange(other.pid_, -1);
    exit_ = std::move(other.exit_);
    streams_ = std::move(other.streams_);
  }
  return *this;
}

Child::~Child() {
  if (pid_ > 0 && !exit_) kill();
}

void Child::close_streams() {
  if (!streams_) return;
  streams_->input.reset();
  streams_->output.fd.reset();
  streams_->error.fd.reset();
}

Result<std::optional<Exit>> Child::try_wait() {
  // A reaped pid may be given to another process, so the stored answer is returned without asking
  // the system again.
  if (exit_) return exit_;
  if (pid_ <= 0) return fail("no child process to wait for", ECHILD);
  int status = 0;
  pid_t reaped = 0;
  do {
    reaped = ::waitpid(pid_, &status, WNOHANG);
  } while (reaped < 0 && errno == EINTR);
  if (reaped < 0) return fail("cannot inspect the child process: " + describe(errno), errno);
  if (reaped == 0) return std::optional<Exit>();
  exit_ = decode(status);
  return exit_;
}

void Child::kill() {
  // Also guards the negation below: for a pid_ of -1 it would address process 1. The group is
  // signalled even when the child was already reaped, since processes it started may remain in it.
  if (pid_ <= 0) return;
  ::kill(-pid_, SIGKILL);
  if (!exit_) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    pid_t reaped = 0;
    do {
      reaped = ::waitpid(pid_, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    // exit_ is set even if waitpid failed, with neither code nor signal, so the destructor does
    // not try again.
    exit_ = reaped == pid_ ? decode(status) : Exit{};
  }
  close_streams();
}

void Child::release() {
  // With pid_ at -1 the destructor, kill and both waits leave the process alone. Closing the
  // streams means that later writes by the child to a captured output fail.
  pid_ = -1;
  close_streams();
}

Result<Outcome> Child::wait(Clock::time_point deadline, std::stop_token stop) {
  if (pid_ <= 0 || !streams_) return fail("no child process to wait for", ECHILD);
  Streams& streams = *streams_;
  Outcome outcome;

  const auto finish = [&](Stop why) {
    // Runs first because it fills exit_, read just below. It closes the descriptors but keeps the
    // captured bytes, which are then moved out, so a second wait would have none to report.
    if (why != Stop::none) kill();
    outcome.stopped = why;
    outcome.exit = exit_.value_or(Exit{});
    outcome.output = std::move(streams.output.bytes);
    outcome.error = std::move(streams.error.bytes);
    outcome.output_truncated = streams.output.truncated;
    outcome.error_truncated = streams.error.truncated;
    close_streams();
    return outcome;
  };
  // Records that the input was cut short and answers whether the command wants the child stopped
  // for it.
  const auto refuse_input = [&] {
    outcome.input_complete = false;
    streams.input.reset();
    return streams.stop_if_refused;
  };
  // Reads what is there now; false when the stream went over a stop limit.
  const auto drain = [&](Streams::Reader& reader) -> Result<bool> {
    char piece[kReadPiece];
    for (;;) {
      const ssize_t got = ::read(reader.fd.get(), piece, sizeof piece);
      if (got > 0) {
        // With a limit of 10, 8 bytes held and 5 read, room is 2: two are kept and the stream is
        // marked truncated. Exactly 10 bytes is not truncated. Past the limit reading goes on, so
        // the child does not block on a full pipe.
        const std::size_t room = reader.limit - std::min(reader.limit, reader.bytes.size());
        const std::size_t kept = std::min(room, static_cast<std::size_t>(got));
        reader.bytes.append(piece, kept);
        if (kept < static_cast<std::size_t>(got)) {
          reader.truncated = true;
          if (reader.stop_at_limit) return false;
        }
        continue;
      }
      if (got == 0) {
        reader.fd.reset();
        return true;
      }
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
      return fail("cannot read the child's output: " + describe(errno), errno);
    }
  };

  for (;;) {
    if (!exit_) {
      auto reaped = try_wait();
      if (!reaped) {
        kill();
        return fail(reaped.error());
      }
    }
    // Input still open after the exit means some bytes were never written. These two checks
    // precede the stop and deadline checks, so a run that is already complete is reported as such
    // even when the deadline has passed.
    if (exit_ && streams.input.valid() && refuse_input()) return finish(Stop::input_refused);
    // The child's exit is not enough: a process it started may still hold an output open, and its
    // bytes are collected until end of file or the deadline.
    if (exit_ && !streams.output.fd.valid() && !streams.error.fd.valid()) return finish(Stop::none);
    if (stop.stop_requested()) return finish(Stop::cancelled);
    const auto now = Clock::now();
    if (now >= deadline) return finish(Stop::deadline);

    std::array<pollfd, 3> watched{};
    std::array<int, 3> role{};  // 0 input, 1 output, 2 error
    nfds_t count = 0;
    if (streams.input.valid()) {
      watched[count] = pollfd{streams.input.get(), POLLOUT, 0};
      role[count++] = 0;
    }
    if (streams.output.fd.valid()) {
      watched[count] = pollfd{streams.output.fd.get(), POLLIN, 0};
      role[count++] = 1;
    }
    if (streams.error.fd.valid()) {
      watched[count] = pollfd{streams.error.fd.get(), POLLIN, 0};
      role[count++] = 2;
    }
    // Rounded up, since 0.4 ms cut to 0 would make the loop spin until the deadline. The minimum
    // is taken before narrowing to int, so a distant deadline cannot overflow it.
    const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    const int timeout = static_cast<int>(std::min(remaining, std::chrono::milliseconds(kPollInterval)).count());
    // With no stream left to watch this is a plain sleep between checks for the exit. After EINTR
    // the revents are still zero, so the pass below does nothing.
    if (::poll(watched.data(), count, timeout) < 0 && errno != EINTR) {
      const int error = errno;
      kill();
      return fail("cannot watch the child process: " + describe(error), error);
    }

    for (nfds_t index = 0; index < count; ++index) {
      // Hang-up and error are reported without being asked for, so any event leads to the read or
      // write, whose result tells what happened.
      if (watched[index].revents == 0) continue;
      if (role[index] == 0) {
        const std::string_view rest = std::string_view(streams.pending).substr(streams.written);
        const ssize_t sent = write_without_sigpipe(streams.input.get(), rest.data(), rest.size());
        if (sent > 0) {
          streams.written += static_cast<std::size_t>(sent);
          // Closing after the last byte is what signals end of input to the child.
          if (streams.written == streams.pending.size()) streams.input.reset();
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
          continue;
        } else if (refuse_input()) {
          return finish(Stop::input_refused);
        }
        continue;
      }
      auto& reader = role[index] == 1 ? streams.output : streams.error;
      auto drained = drain(reader);
      if (!drained) {
        kill();
        return fail(drained.error());
      }
      if (!*drained) return finish(Stop::output_limit);
    }
  }
}

Result<Outcome> run(const Command& command, Clock::duration timeout) {
  // Taken before spawn, so the time needed to start the program counts against the timeout.
  const auto deadline = Clock::now() + timeout;
  auto child = spawn(command);
  if (!child) return fail(child.error());
  return child->wait(deadline);
}

}  // namespace tovu::process
