// What the local HTTP API keeps in the database besides the jobs it takes
// in: the time of each source's last request, under
// source_last_received_key(source id) in `meta` (decimal milliseconds since
// the Unix epoch), written with Database::record_source_received.
#ifndef TOVU_STORAGE_DB_LOCAL_API_H_
#define TOVU_STORAGE_DB_LOCAL_API_H_

#include <string>
#include <string_view>

namespace tovu::storage::db::local_api {

inline constexpr std::string_view kLastReceivedPrefix = "source_last_received:";

// "source_last_received:" + the source id.
std::string source_last_received_key(std::string_view source_id);

}  // namespace tovu::storage::db::local_api

#endif  // TOVU_STORAGE_DB_LOCAL_API_H_
