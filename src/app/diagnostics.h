// Failure texts never reach the service log: a failure is logged by its
// category word, a crash by its place in the source.
//
//   log::warn("DELIVERY_FAILED category=" + std::string(diagnostics::category(error.message)));
//   diagnostics::install_panic_hook(log_dir / "tovu-service.log");
//
// The panic hook writes one redacted line for an exception that ends the
// process (std::terminate) and a fixed line, with write(2) on a descriptor
// opened at installation, for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT,
// which are then raised again with their default action. Nothing of the
// exception's message is ever written.
#ifndef TOVU_APP_DIAGNOSTICS_H_
#define TOVU_APP_DIAGNOSTICS_H_

#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tovu::app::diagnostics {

// One of "timeout", "tls", "authentication", "permission", "storage",
// "configuration", "redacted_error".
std::string_view category(std::string_view text);

// "PANIC file=<file name> line=<line> payload=redacted", the file name
// without its directories ("unknown" and 0 when not known).
std::string panic_line(std::string_view file, unsigned line);
// Logs panic_line at error level.
void panic_hook(std::string_view file, unsigned line) noexcept;

// Installs the terminate handler and the fatal-signal handlers; the
// signal line goes to `log_file` (opened for appending now).
Result<void> install_panic_hook(const std::filesystem::path& log_file);

}  // namespace tovu::app::diagnostics

#endif  // TOVU_APP_DIAGNOSTICS_H_
