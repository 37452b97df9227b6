// The source configuration store: keeps the `sources` table in step with
// the configuration files (the `sources` of config.toml, the token hashes
// of security.json, managed tokens in `.env`), which win at every start.
//
// Its storage calls are members of storage::db::Database (database.h)
// (and cancel_retired_source_jobs below):
// - save_source: create or update one source, optionally with a new token.
//   With a configuration file set attached it writes, in this order, the
//   database rows, `.env` (a managed token), config.toml and security.json,
//   then commits; a failure takes the file changes back. Without one it is
//   the source store's save (sources.h).
// - delete_source: the database side (remove_source below) and config.toml
//   in one unit.
// - sync_sources: at start, the configured sources into the table (sources
//   config.toml no longer lists go, except "local-ui").
// The expected revision and the operation of a save or delete come from
// the control request (base/context/context.h), not from the arguments.
//
// Token rules of a save: a managed token (`token_mode` not "reference")
// lives in `.env` under token_variable(id), its hash in security.json and
// the row; a referenced token lives in the variable `token_env` names and
// only its hash is kept, in the row. Whenever the token is replaced and no
// managed token hash results, security.json forgets the source's hash, so
// that an old bearer token cannot come back at the next start; a delete
// forgets it too. The hint shown for a token is sources::token_hint.
#ifndef TOVU_STORAGE_DB_CONFIGURATION_H_
#define TOVU_STORAGE_DB_CONFIGURATION_H_

#include <boost/asio/awaitable.hpp>

#include <string>
#include <string_view>

#include "base/error.h"

namespace tovu::storage::db {
class Connection;
class Database;
}  // namespace tovu::storage::db

namespace tovu::storage::db::configuration {

inline constexpr std::string_view kReferenceMissing = "令牌引用缺失";
inline constexpr std::string_view kReferenceMismatch = "令牌由环境引用提供；未覆盖";
inline constexpr std::string_view kTokenFromProcess = "该来源令牌由进程环境覆盖；未重新生成";
inline constexpr std::string_view kSourceDeleted = "来源已删除";
inline constexpr std::string_view kSourceDisabled = "来源已停用";

// The database side of removing a source, inside the caller's transaction:
// its mail draft row, its reminder plans (cancelled), its accepted
// automation dispatches, its row, its open jobs (cancelled, "来源已删除")
// and the briefings that gathered them.
Result<void> remove_source(Connection& connection, std::string_view id);

// The source's open jobs cancelled with `reason` as their wait reason, and
// the briefings that gathered them dissolved, inside the caller's
// transaction.
Result<void> cancel_open_jobs(Connection& connection, std::string_view id, std::string_view reason);

// One storage call: the open jobs of a source that was deleted
// (kSourceDeleted) or disabled (kSourceDisabled) cancelled; nothing while
// the source is enabled.
boost::asio::awaitable<Result<void>> cancel_retired_source_jobs(const Database& db, std::string id);

}  // namespace tovu::storage::db::configuration

#endif  // TOVU_STORAGE_DB_CONFIGURATION_H_
