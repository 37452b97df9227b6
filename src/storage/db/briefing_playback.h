// Settling a job whose delivery played through: completed (with its
// playback run), and for a briefing its members too; an automation event
// "speech.completed" for a job that is no replay.
#ifndef TOVU_STORAGE_DB_BRIEFING_PLAYBACK_H_
#define TOVU_STORAGE_DB_BRIEFING_PLAYBACK_H_

#include <boost/asio/awaitable.hpp>

#include <string>
#include <string_view>

#include "base/error.h"

namespace tovu::storage::db {
class Connection;
class Database;
}  // namespace tovu::storage::db

namespace tovu::storage::db::briefings {

inline constexpr std::string_view kDeliveredInBriefing = "已通过简报播报";

// Inside the caller's transaction. True when a job that is no replay was
// completed; false for an ended or handled job (nothing written), a stale
// briefing (dissolved), a replay (completed) and a playback that does not
// count as finished (cancelled).
Result<bool> finish_briefing_playback_in(Connection& connection, std::string_view job_id);
// Its own transaction; a failure rolls everything back.
boost::asio::awaitable<Result<bool>> finish_briefing_playback(const Database& db, std::string job_id);

}  // namespace tovu::storage::db::briefings

#endif  // TOVU_STORAGE_DB_BRIEFING_PLAYBACK_H_
