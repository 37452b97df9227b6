/*
 * Records when a source was last heard from, by forming a meta key from its id and passing the
 * time as text to set_meta_value.
 */
#include "storage/db/local_api.h"

#include <string>
#include <utility>

#include "storage/db/database.h"

namespace tovu::storage::db::local_api {

std::string source_last_received_key(std::string_view source_id) {
  std::string key(kLastReceivedPrefix);
  key.append(source_id);
  return key;
}

}  // namespace tovu::storage::db::local_api

namespace tovu::storage::db {

boost::asio::awaitable<Result<void>> Database::record_source_received(std::string source_id,
                                                                      std::int64_t now_ms) const {
  std::string key = local_api::source_last_received_key(source_id);
  // Source "a1" at 1700 gives the key "source_last_received:a1" and the text "1700".
  std::string value = std::to_string(now_ms);
  co_return co_await set_meta_value(std::move(key), std::move(value));
}

}  // namespace tovu::storage::db
