/*
 * Turns log lines into records of one size-bounded file. A process picks one of two entry points,
 * and a shared flag lets only the first call take the log sink: one builds the log at once, the
 * other waits until a line finds the data directory in place. Either sink ends in the same write,
 * which filters the level, redacts the message, rotates under the log's mutex and reopens the file
 * for that line. A separate step empties oversized logs that other processes fill.
 */
#include "storage/service_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>

#include "base/text/utf8.h"
#include "base/time/rfc3339.h"
#include "domain/model/clock.h"
#include "storage/private_files.h"

namespace tovu::storage::service_log {
namespace {

std::atomic<bool> installing{false};
std::shared_ptr<ServiceLog> installed;  // set once, before the sink points at it

void to_installed(log::Level level, std::string_view line) noexcept { installed->write(level, line); }

// The log of a program beside the service, made with its first line.
struct Beside {
  std::mutex mutex;
  std::filesystem::path data_dir;     // guarded by mutex
  std::shared_ptr<ServiceLog> log;    // guarded by mutex; none until the data directory exists
};
Beside beside;

// The pointer is copied under the lock and used after it is released, so file work is serialised
// only by the log's own mutex. While the directory is missing nothing is stored, and the next line
// tries again.
void to_beside(log::Level level, std::string_view line) noexcept {
  std::shared_ptr<ServiceLog> log;
  try {
    std::lock_guard lock(beside.mutex);
    if (!beside.log) {
      struct stat info {};
      if (::lstat(beside.data_dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return;
      const std::filesystem::path logs_dir = beside.data_dir / "logs";
      if (!private_files::directory(logs_dir)) return;
      beside.log = std::make_shared<ServiceLog>(logs_dir);
    }
    log = beside.log;
  } catch (...) {
    return;  // a line that cannot even be placed is dropped
  }
  log->write(level, line);
}

std::string_view level_text(log::Level level) {
  switch (level) {
    case log::Level::error: return "ERROR";
    case log::Level::warn: return "WARN";
    default: return "INFO";
  }
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A line of an IMAP LOGIN command: a tag, "LOGIN" and an argument.
bool has_imap_login(std::string_view lower) {
  std::size_t start = 0;
  while (start <= lower.size()) {
    std::size_t end = lower.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = lower.size();
    std::string_view line = lower.substr(start, end - start);
    const std::size_t tag_end = line.find(' ');
    if (tag_end != std::string_view::npos && tag_end > 0 &&
        line.substr(tag_end).starts_with(" login ") && line.size() > tag_end + 7)
      return true;
    start = end + 1;
  }
  return false;
}

bool carries_credential(std::string_view message) {
  std::string lower(message);
  for (char& c : lower) c = ascii_lower(c);
  static constexpr std::array<std::string_view, 11> kTriggers = {
      "authorization:", "bearer ",   "api_key=",     "api-key=", "token=",    "\"api_key\":",
      "api-key:",       "password=", "\"password\":", "secret=",  "\"secret\":"};
  for (std::string_view trigger : kTriggers)
    if (lower.find(trigger) != std::string::npos) return true;
  return has_imap_login(lower);
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take only part of the bytes; the rest goes out in the next round.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::filesystem::path rotated(const std::filesystem::path& dir, int n) {
  return dir / ("tovu-service." + std::to_string(n) + ".log");
}

// False when the record must be dropped.
bool rotate_if_due(const std::filesystem::path& dir) {
  const std::filesystem::path current = dir / kFileName;
  struct stat info {};
  if (::lstat(current.c_str(), &info) != 0) return true;  // normally: not there yet
  if (S_ISLNK(info.st_mode)) return false;                // "Unsafe log path"
  if (static_cast<std::uint64_t>(info.st_size) < kRotateBytes) return true;
  ::unlink(rotated(dir, 3).c_str());
  // Counts down so that each target name is already free: .2 moves to .3, then .1 to .2. The other
  // way round, .1 would overwrite .2. A missing old file is skipped.
  for (int n = 2; n >= 1; --n) {
    struct stat old {};
    if (::lstat(rotated(dir, n).c_str(), &old) == 0 &&
        ::rename(rotated(dir, n).c_str(), rotated(dir, n + 1).c_str()) != 0)
      return false;
  }
  return ::rename(current.c_str(), rotated(dir, 1).c_str()) == 0;
}

}  // namespace

std::string redact(std::string_view message) {
  // The whole message is searched before the cut and before line breaks become spaces: a
  // credential beyond the limit still counts, and the IMAP check needs the line starts.
  if (carries_credential(message)) return std::string(kRedacted);
  std::string text(text::truncate_scalars(message, kMessageLimit));
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

void ServiceLog::write(log::Level level, std::string_view message) noexcept {
  if (level == log::Level::debug) return;
  try {
    const auto time = timefmt::format_rfc3339(domain::model::now_ms(), 0,
                                              {.z_for_utc = true, .whole_seconds = true});
    std::string line = "[" + (time ? *time : std::string("1970-01-01T00:00:00Z")) + "][" +
                       std::string(level_text(level)) + "] " + redact(message) + "\n";
    std::lock_guard lock(mutex_);
    if (!rotate_if_due(logs_dir_)) return;
    const std::filesystem::path path = logs_dir_ / kFileName;
    // Opening by name for each line means that no descriptor still points at a file that was just
    // rotated away.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    (void)write_all(fd, line);
    ::close(fd);
  } catch (...) {
    // A line that cannot even be built is dropped.
  }
}

Result<std::shared_ptr<ServiceLog>> init(const std::filesystem::path& logs_dir) {
  // The directory comes first, so a failure here leaves the flag unset and a later call can still
  // succeed.
  if (auto made = private_files::directory(logs_dir); !made) return fail(made.error());
  if (installing.exchange(true)) return fail(std::string(kAlreadyInitialized));
  // Must precede set_sink, because the sink dereferences this pointer without a check.
  installed = std::make_shared<ServiceLog>(logs_dir);
  log::set_sink(&to_installed);
  return installed;
}

void init_beside(const std::filesystem::path& data_dir) {
  if (installing.exchange(true)) return;
  {
    std::lock_guard lock(beside.mutex);
    beside.data_dir = data_dir;
  }
  log::set_sink(&to_beside);
}

void log_files(const ServiceLog& log) {
  for (std::string_view name : {kProcessLog, kStdoutLog, kStderrLog}) {
    const std::filesystem::path path = log.logs_dir() / name;
    struct stat info {};
    // A file of exactly kRotateBytes is kept here, while rotation of the service log already
    // starts at that size.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uint64_t>(info.st_size) <= kRotateBytes)
      continue;
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    while (::ftruncate(fd, 0) != 0 && errno == EINTR) {
    }
    ::close(fd);
  }
}

}  // namespace tovu::storage::service_log
