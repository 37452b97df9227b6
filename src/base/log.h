// The one logging entry point of all three programs.
//
//   log::warn("MAIL_CREDENTIAL_CLEANUP_PENDING; detail=redacted");
//
// A line is one event marker with key=value details; callers never put a
// secret or an outside error text in it. Lines go to standard error until a
// program installs its own sink (the service points this at its service
// log). Writing never throws and never fails the caller: a line that cannot
// be written is dropped.
#ifndef TOVU_BASE_LOG_H_
#define TOVU_BASE_LOG_H_

#include <string_view>

namespace tovu::log {

enum class Level { error, warn, info, debug };

// Receives every line; must not throw. Lines carry no line feed.
using Sink = void (*)(Level level, std::string_view line) noexcept;

// Installs `sink` for every later line; nullptr goes back to standard error.
void set_sink(Sink sink) noexcept;

void write(Level level, std::string_view line) noexcept;
inline void error(std::string_view line) noexcept { write(Level::error, line); }
inline void warn(std::string_view line) noexcept { write(Level::warn, line); }
inline void info(std::string_view line) noexcept { write(Level::info, line); }
inline void debug(std::string_view line) noexcept { write(Level::debug, line); }

// Writes `line` and a line feed to standard error with write(2), retrying
// short writes; errors (a closed or broken descriptor) are ignored.
void to_standard_error(std::string_view line) noexcept;

}  // namespace tovu::log

#endif  // TOVU_BASE_LOG_H_
