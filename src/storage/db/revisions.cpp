/*
 * Keeps a revision counter for each configuration item in a table of its own, so that a save or
 * deletion based on an outdated state is refused as a conflict. For sources and automation rules
 * the given item is compared with its stored row, and the counter advances only on a real change;
 * other callers can pass a fingerprint to be compared instead. The functions don't write the item
 * itself, they tell the caller its revision and whether it changed. A revision is read first and
 * written later as that value plus one, so both steps belong in one transaction.
 */
#include "storage/db/revisions.h"

#include <string>
#include <utility>

#include "domain/model/jobs/automation.h"
#include "domain/model/jobs/source.h"
#include "storage/config_file.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/mail_credentials.h"

namespace tovu::storage::db::revisions {

namespace {

using domain::model::jobs::AutomationRule;
using domain::model::jobs::Source;

// The stored form without its own revision: what two versions of an item
// are compared by.
Result<json::Value> comparable(json::Value stored) {
  json::Object* members = stored.as_object();
  // A stored form that isn't a JSON object can't be compared and is reported as invalid
  // configuration.
  if (members == nullptr) return fail(std::string(kInvalidConfiguration));
  // Without this, an item sent back with an older or missing revision would look edited.
  // {"name":"a","revision":4} and {"name":"a","revision":0} must compare equal.
  members->erase("revision");
  return stored;
}

// The stored row of an item: its data text and, for sources, its token
// hash; none without a row.
struct StoredRow {
  std::string data;
  std::optional<std::string> token_hash;
};

// The data text must be the first column of `sql`, and with `with_hash` the token hash the second.
// A missing row is a successful empty answer, which source() and rule() take as a new item.
Result<std::optional<StoredRow>> stored_row(Connection& connection, std::string_view sql,
                                            std::string_view id, bool with_hash) {
  auto statement = Statement::prepare(connection, sql);
  if (!statement) return fail(std::move(statement.error()));
  if (auto bound = statement->bind_texts({id}); !bound) return fail(std::move(bound.error()));
  auto row = statement->step();
  if (!row) return fail(std::move(row.error()));
  if (!*row) return std::optional<StoredRow>();
  auto data = statement->text(0);
  if (!data) return fail(std::move(data.error()));
  StoredRow stored{std::move(*data), std::nullopt};
  if (with_hash) {
    auto hash = statement->optional_text(1);
    if (!hash) return fail(std::move(hash.error()));
    stored.token_hash = std::move(*hash);
  }
  return std::optional<StoredRow>(std::move(stored));
}

// Whether an item whose comparable forms are `stored` and `given` changed.
Result<bool> forms_differ(const json::Value& stored, const json::Value& given) {
  auto before = comparable(stored);
  if (!before) return fail(std::move(before.error()));
  auto after = comparable(given);
  if (!after) return fail(std::move(after.error()));
  return !(*before == *after);
}

}  // namespace

// Can be run again at any time: existing tables stay, and OR IGNORE leaves counters alone that
// have moved on since. An item without a counter starts from the revision in its own data, or from
// 0 if that has none. Fingerprints are not filled in, so the first stamp of an item advances it.
Result<void> migrate(Connection& connection) {
  return connection.execute_batch(
      "CREATE TABLE IF NOT EXISTS configuration_revisions(kind TEXT NOT NULL,id TEXT NOT "
      "NULL,revision INTEGER NOT NULL,PRIMARY KEY(kind,id));"
      "CREATE TABLE IF NOT EXISTS configuration_fingerprints(kind TEXT NOT NULL,id TEXT NOT "
      "NULL,fingerprint TEXT NOT NULL,PRIMARY KEY(kind,id));"
      "INSERT OR IGNORE INTO configuration_revisions SELECT "
      "'source',id,COALESCE(json_extract(data,'$.revision'),0) FROM sources;"
      "INSERT OR IGNORE INTO configuration_revisions SELECT "
      "'automation_rule',id,COALESCE(json_extract(data,'$.revision'),0) FROM automations;");
}

Result<std::uint64_t> current(Connection& connection, std::string_view kind, std::string_view id) {
  auto statement = Statement::prepare(
      connection, "SELECT revision FROM configuration_revisions WHERE kind=?1 AND id=?2");
  if (!statement) return fail(std::move(statement.error()));
  if (auto bound = statement->bind_texts({kind, id}); !bound) return fail(std::move(bound.error()));
  auto row = statement->step();
  if (!row) return fail(std::move(row.error()));
  // An item never recorded reads as revision 0, so a caller that expects 0 passes check() for a
  // new id.
  if (!*row) return std::uint64_t{0};
  return statement->u64(0);
}

// `current` must be the revision just read in the same transaction: the upsert writes current + 1
// over whatever is stored and does not compare. From 4 it stores and returns 5; for an item
// without a row, 0 leads to an inserted 1.
Result<std::uint64_t> bump(Connection& connection, std::string_view kind, std::string_view id,
                           std::uint64_t current) {
  // Tested before the addition, so kMaxRevision itself can be reached but not passed.
  if (current >= kMaxRevision) return fail(std::string(kRevisionExhausted));
  const std::uint64_t next = current + 1;
  if (auto ran = execute_bound(connection,
                               "INSERT INTO configuration_revisions VALUES(?1,?2,?3) ON "
                               "CONFLICT(kind,id) DO UPDATE SET revision=excluded.revision",
                               {kind, id, static_cast<std::int64_t>(next)});
      !ran) {
    return fail(std::move(ran.error()));
  }
  return next;
}

// Hands back the stored revision so that the caller can pass it on to bump(). With 7 stored, an
// expected 6 or 8 is a conflict, while no expectation accepts whatever is stored.
Result<std::uint64_t> check(Connection& connection, std::string_view kind, std::string_view id,
                            std::optional<std::uint64_t> expected) {
  auto revision = current(connection, kind, id);
  if (!revision) return revision;
  if (expected && *expected != *revision) return fail(std::string(kConfigurationConflict));
  return revision;
}

// The counter is raised and its row kept, so an id used again goes on counting. An item deleted at
// 3 leaves 4 behind and becomes 5 when created anew, and a client that still expects 3 gets a
// conflict. Removing the item's own row is left to the caller.
Result<void> deleted(Connection& connection, std::string_view kind, std::string_view id,
                     std::optional<std::uint64_t> expected) {
  auto revision = check(connection, kind, id, expected);
  if (!revision) return fail(std::move(revision.error()));
  auto next = bump(connection, kind, id, *revision);
  if (!next) return fail(std::move(next.error()));
  return {};
}

// Returns whether the source is new or changed, and sets source.revision in both cases; storing
// the source is up to the caller. The conflict check comes first, so an outdated expectation fails
// even when the content is the same. Without a token_hash the stored token isn't compared at all.
Result<bool> source(Connection& connection, Source& source,
                    const std::optional<std::string_view>& token_hash,
                    std::optional<std::uint64_t> expected) {
  auto revision = check(connection, "source", source.id, expected);
  if (!revision) return fail(std::move(revision.error()));
  auto stored = stored_row(connection, "SELECT data,token_hash FROM sources WHERE id=?1",
                           source.id, true);
  if (!stored) return fail(std::move(stored.error()));
  // A source without a row counts as changed even if a counter is left from a deleted one.
  bool changed = !stored->has_value();
  if (!changed) {
    auto previous = Source::from_text((*stored)->data);
    if (!previous) return fail(std::move(previous.error()));
    // The stored text is parsed and written out again before the comparison, so both sides come
    // from the same serializer and spacing in the stored text makes no difference.
    auto differ = forms_differ(previous->to_value(), source.to_value());
    if (!differ) return fail(std::move(differ.error()));
    changed = *differ;
    // The hash lies outside the JSON form, so a new token alone would go unnoticed without this
    // step. It matters only while the forms are equal.
    if (!changed && token_hash) {
      // An empty hash stands for no token.
      const std::optional<std::string_view> given =
          token_hash->empty() ? std::nullopt : std::optional<std::string_view>(*token_hash);
      const std::optional<std::string_view> kept =
          (*stored)->token_hash ? std::optional<std::string_view>(*(*stored)->token_hash)
                                : std::nullopt;
      // An empty given hash equals a stored NULL and changes nothing, but differs from a stored
      // hash, so taking a token away advances the revision.
      changed = given != kept;
    }
  }
  if (!changed) {
    // The caller's revision is replaced by the stored one, so an item saved unchanged goes back
    // with the number the next check expects.
    source.revision = *revision;
    return false;
  }
  auto next = bump(connection, "source", source.id, *revision);
  if (!next) return fail(std::move(next.error()));
  source.revision = *next;
  return true;
}

// Follows the same steps as source(), without a token to compare. The rule's revision is set on
// either outcome, and the caller stores the rule when the answer is true.
Result<bool> rule(Connection& connection, AutomationRule& rule,
                  std::optional<std::uint64_t> expected) {
  auto revision = check(connection, "automation_rule", rule.id, expected);
  if (!revision) return fail(std::move(revision.error()));
  auto stored = stored_row(connection, "SELECT data FROM automations WHERE id=?1", rule.id, false);
  if (!stored) return fail(std::move(stored.error()));
  bool changed = !stored->has_value();
  if (!changed) {
    auto previous = AutomationRule::from_json((*stored)->data);
    if (!previous) return fail(std::move(previous.error()));
    auto differ = forms_differ(previous->to_json_value(), rule.to_json_value());
    if (!differ) return fail(std::move(differ.error()));
    changed = *differ;
  }
  if (!changed) {
    rule.revision = *revision;
    return false;
  }
  auto next = bump(connection, "automation_rule", rule.id, *revision);
  if (!next) return fail(std::move(next.error()));
  rule.revision = *next;
  return true;
}

namespace {

// The item's revision, and whether a stamp of `fingerprint` advances it.
struct Stamp {
  std::uint64_t revision = 0;
  bool advances = false;
};

// Only reads. Both fingerprint functions decide through it, so the revision foretold by the one
// agrees with what the other stores.
Result<Stamp> compare_stamp(Connection& connection, std::string_view kind, std::string_view id,
                            std::string_view fingerprint) {
  auto revision = current(connection, kind, id);
  if (!revision) return fail(std::move(revision.error()));
  auto stored = query_text(connection,
                           "SELECT fingerprint FROM configuration_fingerprints WHERE kind=?1 AND "
                           "id=?2",
                           {kind, id});
  if (!stored) return fail(std::move(stored.error()));
  // An item without a stored fingerprint advances as well, whatever its revision.
  return Stamp{*revision, !*stored || **stored != fingerprint};
}

}  // namespace

// Answers what fingerprint() would return, without writing. At revision 2 with "a" stored, asking
// for "b" gives 3, and gives 3 again on the next call, since nothing was recorded.
Result<std::uint64_t> fingerprint_unstored(Connection& connection, std::string_view kind,
                                           std::string_view id, std::string_view fingerprint) {
  auto stamp = compare_stamp(connection, kind, id, fingerprint);
  if (!stamp) return fail(std::move(stamp.error()));
  if (!stamp->advances) return stamp->revision;
  // The limit is tested here too because bump(), which tests it otherwise, isn't called.
  if (stamp->revision >= kMaxRevision) return fail(std::string(kRevisionExhausted));
  return stamp->revision + 1;
}

// Repeating a fingerprint is free: the stored revision comes back and nothing is written. A new
// one needs two writes that must be committed together. If only the first were kept, the old
// fingerprint would remain and the next call would advance the revision a second time.
Result<std::uint64_t> fingerprint(Connection& connection, std::string_view kind,
                                  std::string_view id, std::string_view fingerprint) {
  auto stamp = compare_stamp(connection, kind, id, fingerprint);
  if (!stamp) return fail(std::move(stamp.error()));
  if (!stamp->advances) return stamp->revision;
  auto next = bump(connection, kind, id, stamp->revision);
  if (!next) return next;
  if (auto stamped = execute(connection,
                             "INSERT INTO configuration_fingerprints VALUES(?1,?2,?3) ON "
                             "CONFLICT(kind,id) DO UPDATE SET fingerprint=excluded.fingerprint",
                             {kind, id, fingerprint});
      !stamped) {
    return fail(std::move(stamped.error()));
  }
  return next;
}

}  // namespace tovu::storage::db::revisions

namespace tovu::storage::db {

boost::asio::awaitable<Result<std::uint64_t>> Database::check_configuration_revision(
    std::string kind, std::string id, std::optional<std::uint64_t> expected) const {
  auto work = [kind = std::move(kind), id = std::move(id), expected,
               files = config_files()](Connection& connection) {
    // The answer, a conflict included, comes after a commit that keeps what
    // the mail-credential refresh wrote.
    return transaction_keeping(connection, [&]() -> Result<Result<std::uint64_t>> {
      // The refresh runs before the check, so that the check sees the revision the refresh leaves
      // behind. It applies to sources only, and only when configuration files are set.
      if (kind == "source" && files) {
        auto refreshed = mail_credentials::refresh(connection, *files, id, std::nullopt);
        // A failed refresh is a failure of the outer Result, unlike a conflict, which travels in
        // the inner one.
        if (!refreshed) return fail(std::move(refreshed.error()));
      }
      // in_place makes the whole outcome of check() the value of the outer Result, so a conflict
      // inside still counts as success for the transaction.
      return Result<Result<std::uint64_t>>(std::in_place,
                                           revisions::check(connection, kind, id, expected));
    });
  };
  co_return co_await call(std::move(work));
}

}  // namespace tovu::storage::db
