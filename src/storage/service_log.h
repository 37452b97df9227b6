// The service log, logs/tovu-service.log of the data directory, and the
// size bound of the three process logs beside it.
//
//   auto opened = storage::service_log::init(data_dir / "logs");
//   ... every log:: line of the service now lands in tovu-service.log
//   storage::service_log::log_files(**opened);   // each second
//
// A line is "[2026-12-18T11:30:00Z][INFO] message": UTC time in whole
// seconds, level ERROR, WARN or INFO (debug lines are never written). The
// message is cut to 2048 characters and kept on one line; a message that
// looks as if it carried a credential is written as
// "SENSITIVE_DIAGNOSTIC_REDACTED" instead. The file is rotated into
// tovu-service.1.log to .3.log once it reached 2 MiB. Writing never fails
// the caller: a line that cannot be written (a symbolic link in place of
// the file, a failed rotation, open or write) is dropped.
#ifndef TOVU_STORAGE_SERVICE_LOG_H_
#define TOVU_STORAGE_SERVICE_LOG_H_

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/log.h"

namespace tovu::storage::service_log {

inline constexpr std::string_view kFileName = "tovu-service.log";
inline constexpr std::uint64_t kRotateBytes = 2 * 1024 * 1024;
inline constexpr std::size_t kMessageLimit = 2048;
inline constexpr std::string_view kRedacted = "SENSITIVE_DIAGNOSTIC_REDACTED";
inline constexpr std::string_view kAlreadyInitialized = "Service logger already initialized";

// The process logs that other writers fill and the service keeps small.
inline constexpr std::string_view kProcessLog = "service-process.log";
inline constexpr std::string_view kStdoutLog = "service-stdout.log";
inline constexpr std::string_view kStderrLog = "service-stderr.log";

class ServiceLog {
 public:
  explicit ServiceLog(std::filesystem::path logs_dir) : logs_dir_(std::move(logs_dir)) {}
  ServiceLog(const ServiceLog&) = delete;
  ServiceLog& operator=(const ServiceLog&) = delete;

  const std::filesystem::path& logs_dir() const { return logs_dir_; }

  // Appends one line (rotating first when due); never fails.
  void write(log::Level level, std::string_view message) noexcept;

 private:
  const std::filesystem::path logs_dir_;
  std::mutex mutex_;  // serialises rotation, opening and writing
};

// Makes the logs directory private, builds the logger and makes it the sink
// of every log:: line of the process. Only once per process
// (kAlreadyInitialized otherwise).
Result<std::shared_ptr<ServiceLog>> init(const std::filesystem::path& logs_dir);

// For a program beside the service (the command-line tool, which a user
// reads on standard error): every log:: line of the process goes to the
// service log of `data_dir` instead, its logs directory made privately
// with the first line once the data directory exists; a line before that
// is dropped. Only once per process, and never together with `init`.
void init_beside(const std::filesystem::path& data_dir);

// The message as it is written: redacted, or cut and kept on one line.
std::string redact(std::string_view message);

// Empties each of the three process logs that is a regular file larger than
// kRotateBytes; anything else is skipped silently.
void log_files(const ServiceLog& log);

}  // namespace tovu::storage::service_log

#endif  // TOVU_STORAGE_SERVICE_LOG_H_
