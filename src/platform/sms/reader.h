// Reading the system's Messages database (chat.db) in place, read only:
// the incoming SMS and RCS messages after a stored read position, at most
// 100 rows per call.
//
//   auto batch = platform::sms::read_batch(path, stored, now_ms);   // blocking
//   if (batch) save(batch->watermark), hand_on(batch->messages);
//
// The first call, a replaced file (another device or inode) or a position
// past the end answers a baseline at the newest row without reading any
// message. Rows that cannot be used are counted, never errors: `skipped`
// (not incoming SMS/RCS, or outside the time window) and `unsupported`
// (no identity, sender or readable text). A database error ends the call
// with its text and no partial batch.
#ifndef TOVU_PLATFORM_SMS_READER_H_
#define TOVU_PLATFORM_SMS_READER_H_

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "base/error.h"
#include "domain/model/sms.h"
#include "domain/sms_policy/sms_message.h"
#include "storage/db/connection.h"

namespace tovu::platform::sms {

inline constexpr std::string_view kUnsupportedSchema = "unsupported_schema";

struct SmsBatch {
  domain::model::sms::Watermark watermark;  // the position to store
  std::vector<domain::sms_policy::SmsMessage> messages;  // ascending rows
  std::uint64_t skipped = 0;
  std::uint64_t unsupported = 0;
  bool baseline = false;  // the position was (re)established, nothing read
};

// Opens the file read only (busy timeout 1 s, query_only) and checks the
// columns the reader needs; kUnsupportedSchema when one is missing.
Result<storage::db::Connection> open_messages_db(const std::filesystem::path& path);

// "<device>:<inode>" of the file at the path (links followed), both as
// unsigned decimals.
Result<std::string> file_identity(const std::filesystem::path& path);

Result<SmsBatch> read_batch(const std::filesystem::path& path,
                            const std::optional<domain::model::sms::Watermark>& watermark, std::int64_t now_ms);

}  // namespace tovu::platform::sms

#endif  // TOVU_PLATFORM_SMS_READER_H_
