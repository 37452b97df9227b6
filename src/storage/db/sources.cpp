/*
 * Reads and saves message sources, whose text form in the `data` column is decoded on each read.
 * `save_database_only` carries a save through its dependent steps in one transaction: old row,
 * revision, new row, notification policy, operation link, and the clean-up for a disabled source.
 * The Database methods wrap the reads as storage calls.
 */
#include "storage/db/sources.h"

#include <utility>
#include <vector>

#include "base/text/utf8.h"
#include "storage/db/automation.h"
#include "storage/db/briefings.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/kept_sources.h"
#include "storage/db/notification_policy.h"
#include "storage/db/operations.h"
#include "storage/db/revisions.h"
#include "storage/db/rows.h"

namespace tovu::storage::db::sources {

using domain::model::jobs::Source;

// Length is counted in Unicode scalars, not bytes, so a multi-byte character is not cut: 15
// characters give no hint, 16 give the last four.
std::optional<std::string> token_hint(std::string_view token) {
  if (text::scalar_count(token) < kHintMinimum) return std::nullopt;
  return std::string(text::last_scalars(token, 4));
}

// Keeps three results apart: a failed query or undecodable row is an error, a missing row is an
// empty optional, and otherwise the source is returned.
Result<std::optional<Source>> stored(Connection& connection, std::string_view id) {
  auto data = query_text_cached(connection, "SELECT data FROM sources WHERE id=?1", {id});
  if (!data) return fail(std::move(data.error()));
  if (!*data) return std::optional<Source>();
  auto source = Source::from_text(**data);
  if (!source) return fail(std::move(source.error()));
  return std::optional<Source>(std::move(*source));
}

// Runs on each save of a disabled source, not just on the switch from enabled, because it looks at
// the new state alone.
Result<void> after_disabled(Connection& connection, const Source& source) {
  if (source.enabled) return {};
  if (auto invalidated = briefings::invalidate_source(connection, source.id); !invalidated) {
    return invalidated;
  }
  return automation::cancel_pending(connection, std::nullopt, source.id);
}

Result<Source> save_database_only(Connection& connection, Source source,
                                  const std::optional<std::string>& token_hash,
                                  std::optional<std::uint64_t> expected,
                                  const std::optional<std::string>& operation_id) {
  return transaction(connection, [&]() -> Result<Source> {
    // Read before the upsert replaces the row, as the policy step below needs the old source
    // beside the new one; it is empty for a new source.
    auto previous = stored(connection, source.id);
    if (!previous) return fail(std::move(previous.error()));
    // The view points into `token_hash`, which outlives this transaction; no value means that the
    // save brings no new token.
    const std::optional<std::string_view> token_change =
        token_hash ? std::optional<std::string_view>(*token_hash) : std::nullopt;
    // A failure here, with `expected` passed along, returns before the source row is written.
    if (auto revised = revisions::source(connection, source, token_change, expected); !revised) {
      return fail(std::move(revised.error()));
    }
    // A null hash falls through COALESCE to the stored one, so saving other fields keeps the token
    // working. It also means that this statement cannot clear a hash.
    if (auto ran = execute_bound(
            connection,
            "INSERT INTO sources(id,token_hash,data) VALUES(?1,?2,?3) ON CONFLICT(id) DO UPDATE SET "
            "token_hash=COALESCE(excluded.token_hash,sources.token_hash),data=excluded.data",
            {source.id, nullable(token_hash), source.to_text()});
        !ran) {
      return fail(std::move(ran.error()));
    }
    if (auto reconciled = notification_policy::reconcile(connection, *previous, source);
        !reconciled) {
      return fail(std::move(reconciled.error()));
    }
    if (auto linked = operations::link(connection, operation_id, "source", source.id, "result");
        !linked) {
      return fail(std::move(linked.error()));
    }
    if (auto disabled = after_disabled(connection, source); !disabled) {
      return fail(std::move(disabled.error()));
    }
    return source;
  });
}

}  // namespace tovu::storage::db::sources

namespace tovu::storage::db {

boost::asio::awaitable<Result<std::vector<domain::model::jobs::Source>>> Database::sources() const {
  auto work = [](Connection& connection) { return stored_sources(connection); };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<std::optional<domain::model::jobs::Source>>> Database::source(
    std::string id) const {
  auto work = [id = std::move(id)](Connection& connection) { return sources::stored(connection, id); };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<std::optional<domain::model::jobs::Source>>> Database::source_by_token(
    std::string token_hash) const {
  // Takes the token's hash, not the token itself, and matches it exactly; an unknown hash gives an
  // empty optional rather than an error. The column is unique, so at most one row can match.
  auto work = [token_hash = std::move(token_hash)](
                  Connection& connection) -> Result<std::optional<domain::model::jobs::Source>> {
    auto data = query_text(connection, "SELECT data FROM sources WHERE token_hash=?1", {token_hash});
    if (!data) return fail(std::move(data.error()));
    if (!*data) return std::optional<domain::model::jobs::Source>();
    auto source = domain::model::jobs::Source::from_text(**data);
    if (!source) return fail(std::move(source.error()));
    return std::optional<domain::model::jobs::Source>(std::move(*source));
  };
  co_return co_await read(std::move(work));
}

}  // namespace tovu::storage::db
