#include "storage/db/review_member_states.h"

#include <fmt/format.h>

#include <string>
#include <utility>

#include "storage/db/connection.h"

namespace tovu::storage::db::review_member_states {

namespace {

// The view's members of the runs and keys `filter` names ({run} and {key}
// stand for the member's run id and key) written to mail_review_member_states
// again: unreadable ones first, checked before the view reads their JSON.
std::string refresh(std::string_view filter) {
  const auto on = [&](std::string_view run, std::string_view key) {
    return fmt::format(fmt::runtime(filter), fmt::arg("run", run), fmt::arg("key", key));
  };
  const auto unreadable = [](std::string_view run, std::string_view key) {
    return fmt::format(
        "EXISTS(SELECT 1 FROM mail_ledger ul JOIN mail_reviews ur ON ur.id={} WHERE ul.key={} AND "
        "((ul.analysis_json IS NOT NULL AND json_valid(ul.analysis_json) IS NOT 1) OR json_valid(ur.data) IS NOT 1 "
        "OR EXISTS(SELECT 1 FROM mail_language_cache uc WHERE uc.key=ul.key AND json_valid(uc.analysis_json) IS "
        "NOT 1)))",
        run, key);
  };
  constexpr std::string_view kInto =
      "INSERT INTO mail_review_member_states(run_id,key,uid,analysis_state,analysed,header_only,owned,readable) ";
  std::string sql = "DELETE FROM mail_review_member_states WHERE " + on("run_id", "key") + ";";
  sql += kInto;
  sql += "SELECT m.run_id,m.key,l.uid,NULL,0,NULL,0,0 FROM mail_review_members m JOIN mail_reviews r ON "
         "r.id=m.run_id JOIN mail_ledger l ON l.key=m.key WHERE (" +
         on("m.run_id", "m.key") + ") AND " + unreadable("m.run_id", "m.key") + ";";
  sql += kInto;
  sql += "SELECT v.run_id,v.key,v.uid,v.analysis_state,v.analysis_state='done' AND v.analysis_json IS NOT NULL,"
         "v.analysis_state='done' AND json_extract(v.analysis_json,'$.basis')='headers',"
         "COALESCE(v.summary_owner=v.run_id OR v.claimed_run=v.run_id,0),1 FROM mail_review_localized v WHERE (" +
         on("v.run_id", "v.key") + ") AND NOT " + unreadable("v.run_id", "v.key") + ";";
  return sql;
}

std::string member_state_triggers() {
  std::string sql;
  const auto trigger = [&](std::string_view table, std::string_view name, std::string_view event,
                           const std::string& body, std::string_view when = "1") {
    sql += fmt::format(
        "CREATE TRIGGER IF NOT EXISTS mail_review_member_states_{}_{} AFTER {} ON {} WHEN {} BEGIN {} END;", table,
        name, event, table, when, body);
  };
  trigger("mail_review_members", "insert", "INSERT", refresh("{run}=NEW.run_id AND {key}=NEW.key"));
  trigger("mail_review_members", "update", "UPDATE",
          refresh("({run}=OLD.run_id AND {key}=OLD.key) OR ({run}=NEW.run_id AND {key}=NEW.key)"));
  trigger("mail_review_members", "delete", "DELETE", refresh("{run}=OLD.run_id AND {key}=OLD.key"));
  trigger("mail_ledger", "insert", "INSERT", refresh("{key}=NEW.key"));
  trigger("mail_ledger", "update",
          "UPDATE OF key,uid,analysis_state,analysis_json,message_json,header_json,summary_owner,claimed_run",
          refresh("{key} IN (OLD.key,NEW.key)"));
  trigger("mail_ledger", "delete", "DELETE", refresh("{key}=OLD.key"));
  trigger("mail_language_cache", "insert", "INSERT", refresh("{key}=NEW.key"));
  trigger("mail_language_cache", "update", "UPDATE", refresh("{key} IN (OLD.key,NEW.key)"));
  trigger("mail_language_cache", "delete", "DELETE", refresh("{key}=OLD.key"));
  trigger("mail_reviews", "insert", "INSERT", refresh("{run}=NEW.id"));
  // A run's members change with its id and its output language only (the
  // CASE keeps json_extract off data that is not JSON).
  trigger("mail_reviews", "update", "UPDATE OF id,data", refresh("{run} IN (OLD.id,NEW.id)"),
          "CASE WHEN OLD.id IS NOT NEW.id OR json_valid(OLD.data) IS NOT 1 OR json_valid(NEW.data) IS NOT 1 THEN 1 "
          "ELSE json_extract(OLD.data,'$.output_language') IS NOT json_extract(NEW.data,'$.output_language') END");
  trigger("mail_reviews", "delete", "DELETE", refresh("{run}=OLD.id"));
  return sql;
}

}  // namespace

Result<std::optional<Members>> stored(Connection& connection, std::string_view run_id) {
  auto statement = connection.cached(
      "SELECT uid,analysis_state,analysed,header_only,owned,readable FROM mail_review_member_states WHERE "
      "run_id=?1");
  if (!statement) return fail(std::move(statement.error()));
  if (auto bound = (*statement)->bind_texts({run_id}); !bound) return fail(std::move(bound.error()));
  Members members;
  auto& tally = members.tally;
  for (;;) {
    auto row = (*statement)->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) break;
    auto readable = (*statement)->boolean(5);
    if (!readable) return fail(std::move(readable.error()));
    if (!*readable) {
      (*statement)->reset();
      return std::optional<Members>();
    }
    auto uid = (*statement)->u32(0);
    if (!uid) return fail(std::move(uid.error()));
    members.uids.push_back(*uid);
    auto state = (*statement)->text(1);
    if (!state) return fail(std::move(state.error()));
    ++tally.counts.total;
    if (*state == "done" || *state == "expired") {
      ++tally.counts.finished;
    } else if (*state == "failed") {
      ++tally.counts.failed;
    } else {
      ++tally.unsettled;
    }
    auto analysed = (*statement)->boolean(2);
    if (!analysed) return fail(std::move(analysed.error()));
    if (*analysed) ++tally.analysed;
    auto header_only = (*statement)->optional_integer(3);
    if (!header_only) return fail(std::move(header_only.error()));
    if (header_only->value_or(0) != 0) ++tally.header_only;
    auto owned = (*statement)->boolean(4);
    if (!owned) return fail(std::move(owned.error()));
    members.owned = members.owned || *owned;
  }
  return std::optional<Members>(std::move(members));
}

Result<void> migrate(Connection& connection) {
  auto made = table_exists(connection, "mail_review_member_states");
  if (!made) return fail(std::move(made.error()));
  auto steps = [&]() -> Result<void> {
    if (auto tables = connection.execute_batch(
            "CREATE TABLE IF NOT EXISTS mail_review_member_states(run_id TEXT NOT NULL,key TEXT NOT NULL,uid "
            "INTEGER NOT NULL,analysis_state TEXT,analysed INTEGER NOT NULL,header_only INTEGER,owned INTEGER NOT "
            "NULL,readable INTEGER NOT NULL,PRIMARY KEY(run_id,key)) WITHOUT ROWID;"
            "CREATE INDEX IF NOT EXISTS mail_review_member_states_key ON mail_review_member_states(key);"
            "CREATE INDEX IF NOT EXISTS mail_review_members_key ON mail_review_members(key);");
        !tables) {
      return tables;
    }
    if (auto triggers = connection.execute_batch(member_state_triggers()); !triggers) return triggers;
    if (*made) return {};
    return connection.execute_batch(refresh("1"));
  };
  if (!connection.is_autocommit()) return steps();
  return transaction(connection, steps);
}

}  // namespace tovu::storage::db::review_member_states
