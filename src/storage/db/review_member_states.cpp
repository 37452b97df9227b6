#include "storage/db/review_member_states.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "storage/db/connection.h"
#include "storage/db/review_reuse.h"

namespace tovu::storage::db::review_member_states {

namespace {

// The view's members of the runs and keys `filter` names ({run} and {key}
// stand for the member's run id and key) written to mail_review_member_states
// again: rows whose member, run or ledger row is gone removed, then the
// unreadable ones written, checked before the view reads their JSON, then
// the others. A member whose state did not change keeps its row untouched,
// so that the runs' totals (mail_review_run_states) see only real changes.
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
  constexpr std::string_view kChanged =
      " ON CONFLICT(run_id,key) DO UPDATE SET uid=excluded.uid,analysis_state=excluded.analysis_state,"
      "analysed=excluded.analysed,header_only=excluded.header_only,owned=excluded.owned,readable=excluded.readable "
      "WHERE uid IS NOT excluded.uid OR analysis_state IS NOT excluded.analysis_state OR analysed IS NOT "
      "excluded.analysed OR header_only IS NOT excluded.header_only OR owned IS NOT excluded.owned OR readable IS "
      "NOT excluded.readable;";
  std::string sql = "DELETE FROM mail_review_member_states WHERE (" + on("run_id", "key") +
                    ") AND NOT EXISTS(SELECT 1 FROM mail_review_members gm JOIN mail_reviews gr ON gr.id=gm.run_id "
                    "JOIN mail_ledger gl ON gl.key=gm.key WHERE gm.run_id=mail_review_member_states.run_id AND "
                    "gm.key=mail_review_member_states.key);";
  sql += kInto;
  sql += "SELECT m.run_id,m.key,l.uid,NULL,0,NULL,0,0 FROM mail_review_members m JOIN mail_reviews r ON "
         "r.id=m.run_id JOIN mail_ledger l ON l.key=m.key WHERE (" +
         on("m.run_id", "m.key") + ") AND " + unreadable("m.run_id", "m.key");
  sql += kChanged;
  sql += kInto;
  sql += "SELECT v.run_id,v.key,v.uid,v.analysis_state,v.analysis_state='done' AND v.analysis_json IS NOT NULL,"
         "v.analysis_state='done' AND json_extract(v.analysis_json,'$.basis')='headers',"
         "COALESCE(v.summary_owner=v.run_id OR v.claimed_run=v.run_id,0),1 FROM mail_review_localized v WHERE (" +
         on("v.run_id", "v.key") + ") AND NOT " + unreadable("v.run_id", "v.key");
  sql += kChanged;
  return sql;
}

// The triggers that keep mail_review_member_states; with `replace`, each
// dropped first, so that a store made before its present body gets it.
std::string member_state_triggers(bool replace) {
  std::string sql;
  const auto trigger = [&](std::string_view table, std::string_view name, std::string_view event,
                           const std::string& body, std::string_view when = "1") {
    if (replace) sql += fmt::format("DROP TRIGGER IF EXISTS mail_review_member_states_{}_{};", table, name);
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

// What one member row adds to its run's totals, as SQL over the row `p`
// (NEW or OLD): whether it counts as finished, failed, unsettled, analysed,
// header-only and owned, and whether it is irregular, that is unreadable or
// holding a value the member rows' reader would refuse (a uid that is no
// 32-bit unsigned integer, a state that is no text, a flag that is no
// integer). A run with an irregular member is read from its rows.
struct Contribution {
  std::string finished, failed, unsettled, analysed, header_only, owned, irregular, uid;
};

Contribution contribution(std::string_view p) {
  Contribution c;
  c.finished = fmt::format("COALESCE({}.analysis_state IN ('done','expired','unreadable'),0)", p);
  c.failed = fmt::format("COALESCE({}.analysis_state='failed',0)", p);
  c.unsettled = fmt::format("COALESCE({}.analysis_state NOT IN ('done','expired','unreadable','failed'),0)", p);
  c.analysed = fmt::format("COALESCE({}.analysed<>0,0)", p);
  c.header_only = fmt::format("COALESCE({}.header_only<>0,0)", p);
  c.owned = fmt::format("COALESCE({}.owned<>0,0)", p);
  c.irregular = fmt::format(
      "NOT(typeof({0}.readable)='integer' AND {0}.readable<>0 AND typeof({0}.uid)='integer' AND {0}.uid BETWEEN 0 "
      "AND 4294967295 AND typeof({0}.analysis_state)='text' AND typeof({0}.analysed)='integer' AND "
      "({0}.header_only IS NULL OR typeof({0}.header_only)='integer') AND typeof({0}.owned)='integer')",
      p);
  // The uid when it can stand in the list of uids, else NULL.
  c.uid = fmt::format("CASE WHEN typeof({0}.uid)='integer' AND {0}.uid BETWEEN 0 AND 4294967295 THEN {0}.uid END", p);
  return c;
}

// The uids of a run's list a row of mail_review_run_uids holds: the list
// is cut in pieces of this many, so that a new uid rewrites one short row.
constexpr int kPiece = 256;

// The row `p` added to its run's totals. The run's list of uids grows by
// the row's uid when that is above every uid listed (appended to the last
// piece, or a new one), stays when it equals the greatest, and is otherwise
// given up (listed NULL, its pieces removed) until the run has no member
// again.
std::string added(std::string_view p) {
  const Contribution c = contribution(p);
  return fmt::format(
      // A list given up loses its pieces; a run without members has none.
      "DELETE FROM mail_review_run_uids WHERE run_id={p}.run_id AND NOT EXISTS(SELECT 1 FROM "
      "mail_review_run_states r WHERE r.run_id={p}.run_id AND r.members<>0 AND r.listed IS NOT NULL AND "
      "{uid}>=r.max_uid);"
      "INSERT INTO mail_review_run_uids(run_id,piece,uids) SELECT {p}.run_id,at/{piece},CAST({uid} AS TEXT) FROM "
      "(SELECT CASE WHEN r.members IS NULL OR r.members=0 THEN 0 WHEN r.listed IS NOT NULL AND {uid}>r.max_uid "
      "THEN r.listed END AS at FROM (SELECT 1) LEFT JOIN mail_review_run_states r ON r.run_id={p}.run_id) WHERE at "
      "IS NOT NULL AND {uid} IS NOT NULL ON CONFLICT(run_id,piece) DO UPDATE SET uids=uids||','||excluded.uids;"
      "INSERT INTO mail_review_run_states(run_id,members,finished,failed,unsettled,analysed,header_only,owned,"
      "irregular,max_uid,listed) VALUES({p}.run_id,1,{f},{fl},{u},{a},{h},{o},{i},{uid},CASE WHEN {uid} IS NOT "
      "NULL THEN 1 END) ON CONFLICT(run_id) DO UPDATE SET members=members+1,finished=finished+excluded.finished,"
      "failed=failed+excluded.failed,unsettled=unsettled+excluded.unsettled,analysed=analysed+excluded.analysed,"
      "header_only=header_only+excluded.header_only,owned=owned+excluded.owned,irregular=irregular+excluded."
      "irregular,listed=CASE WHEN members=0 THEN excluded.listed WHEN listed IS NULL OR excluded.max_uid IS NULL "
      "THEN NULL WHEN excluded.max_uid>max_uid THEN listed+1 WHEN excluded.max_uid=max_uid THEN listed END,"
      "max_uid=CASE WHEN members=0 THEN excluded.max_uid ELSE max(max_uid,excluded.max_uid) END;",
      fmt::arg("p", p), fmt::arg("f", c.finished), fmt::arg("fl", c.failed), fmt::arg("u", c.unsettled),
      fmt::arg("a", c.analysed), fmt::arg("h", c.header_only), fmt::arg("o", c.owned), fmt::arg("i", c.irregular),
      fmt::arg("uid", c.uid), fmt::arg("piece", kPiece));
}

// The row `p` taken from its run's totals; the list of uids is given up
// unless the run is left without members.
std::string removed(std::string_view p) {
  const Contribution c = contribution(p);
  return fmt::format(
      "DELETE FROM mail_review_run_uids WHERE run_id={p}.run_id;"
      "UPDATE mail_review_run_states SET members=members-1,finished=finished-{f},failed=failed-{fl},"
      "unsettled=unsettled-{u},analysed=analysed-{a},header_only=header_only-{h},owned=owned-{o},"
      "irregular=irregular-{i},listed=CASE WHEN members=1 THEN 0 END,max_uid=CASE WHEN members=1 THEN NULL ELSE "
      "max_uid END WHERE run_id={p}.run_id;",
      fmt::arg("p", p), fmt::arg("f", c.finished), fmt::arg("fl", c.failed), fmt::arg("u", c.unsettled),
      fmt::arg("a", c.analysed), fmt::arg("h", c.header_only), fmt::arg("o", c.owned), fmt::arg("i", c.irregular));
}

// The row changed (within its run): the totals move from OLD to NEW; the
// list of uids stays unless the uid changed.
std::string changed() {
  const Contribution o = contribution("OLD");
  const Contribution n = contribution("NEW");
  const auto move = [](std::string_view column, const std::string& was, const std::string& is) {
    return fmt::format("{0}={0}-{1}+{2}", column, was, is);
  };
  return "DELETE FROM mail_review_run_uids WHERE run_id=NEW.run_id AND OLD.uid IS NOT NEW.uid;"
         "UPDATE mail_review_run_states SET " +
         move("finished", o.finished, n.finished) + "," + move("failed", o.failed, n.failed) + "," +
         move("unsettled", o.unsettled, n.unsettled) + "," + move("analysed", o.analysed, n.analysed) + "," +
         move("header_only", o.header_only, n.header_only) + "," + move("owned", o.owned, n.owned) + "," +
         move("irregular", o.irregular, n.irregular) +
         ",listed=CASE WHEN OLD.uid IS NEW.uid THEN listed END,max_uid=CASE WHEN OLD.uid IS NEW.uid THEN max_uid END "
         "WHERE run_id=NEW.run_id;";
}

// The triggers that keep mail_review_run_states, each dropped first, so
// that a store made before their present counting gets it (the totals of
// its rows are the same under both: no row of it held a state counted
// otherwise now).
std::string run_state_triggers() {
  std::string sql;
  const auto trigger = [&](std::string_view name, std::string_view event, const std::string& body) {
    sql += fmt::format(
        "DROP TRIGGER IF EXISTS mail_review_run_states_{0};CREATE TRIGGER mail_review_run_states_{0} AFTER {1} ON "
        "mail_review_member_states BEGIN {2} END;",
        name, event, body);
  };
  trigger("insert", "INSERT", added("NEW"));
  // The refresh's upsert keeps a row's run and key.
  trigger("update", "UPDATE", changed());
  trigger("delete", "DELETE", removed("OLD"));
  return sql;
}

// Every run's totals counted afresh from its member rows, with its list of
// uids where every uid can stand in one.
Result<void> fill_run_states(Connection& connection) {
  const Contribution c = contribution("s");
  if (auto counted = connection.execute_batch(fmt::format(
          "DELETE FROM mail_review_run_uids;DELETE FROM mail_review_run_states;"
          "INSERT INTO mail_review_run_states(run_id,members,finished,failed,unsettled,analysed,header_only,owned,"
          "irregular,max_uid,listed) SELECT s.run_id,COUNT(*),SUM({}),SUM({}),SUM({}),SUM({}),SUM({}),SUM({}),"
          "SUM({}),NULL,NULL FROM mail_review_member_states s GROUP BY s.run_id;",
          c.finished, c.failed, c.unsettled, c.analysed, c.header_only, c.owned, c.irregular));
      !counted) {
    return counted;
  }
  auto rows = Statement::prepare(connection, fmt::format("SELECT s.run_id,{} IS NOT NULL,s.uid FROM "
                                                         "mail_review_member_states s ORDER BY s.run_id",
                                                         c.uid));
  if (!rows) return fail(std::move(rows.error()));
  struct Run {
    std::string id;
    std::vector<std::uint32_t> uids;
    bool listable = true;
  };
  std::optional<Run> run;
  const auto write = [&]() -> Result<void> {
    if (!run || !run->listable) return {};
    std::sort(run->uids.begin(), run->uids.end());
    run->uids.erase(std::unique(run->uids.begin(), run->uids.end()), run->uids.end());
    const std::span<const std::uint32_t> uids(run->uids);
    for (std::size_t at = 0; at < uids.size(); at += kPiece) {
      const std::string piece = review_reuse::uid_list(uids.subspan(at, std::min<std::size_t>(kPiece, uids.size() - at)));
      if (auto written = execute_bound(connection, "INSERT INTO mail_review_run_uids(run_id,piece,uids) VALUES(?1,?2,?3)",
                                       {std::string_view(run->id), static_cast<std::int64_t>(at / kPiece),
                                        std::string_view(piece)});
          !written) {
        return written;
      }
    }
    const Param greatest = uids.empty() ? Param(nullptr) : Param(std::int64_t{uids.back()});
    return execute_bound(connection, "UPDATE mail_review_run_states SET listed=?2,max_uid=?3 WHERE run_id=?1",
                         {std::string_view(run->id), static_cast<std::int64_t>(uids.size()), greatest});
  };
  for (;;) {
    auto row = rows->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) break;
    auto id = rows->text(0);
    if (!id) return fail(std::move(id.error()));
    if (!run || run->id != *id) {
      if (auto written = write(); !written) return written;
      run.emplace(Run{std::move(*id), {}, true});
    }
    auto usable = rows->boolean(1);
    if (!usable) return fail(std::move(usable.error()));
    if (!*usable) {
      run->listable = false;
      continue;
    }
    auto uid = rows->u32(2);
    if (!uid) return fail(std::move(uid.error()));
    run->uids.push_back(*uid);
  }
  return write();
}

// The run's members from its totals; none when a member is irregular or
// the list of uids was given up (the rows then tell).
Result<std::optional<Members>> totalled(Connection& connection, std::string_view run_id) {
  auto statement = connection.cached(
      "SELECT members,finished,failed,unsettled,analysed,header_only,owned,irregular,listed FROM "
      "mail_review_run_states WHERE run_id=?1");
  if (!statement) return fail(std::move(statement.error()));
  Statement& row = **statement;
  if (auto bound = row.bind_texts({run_id}); !bound) return fail(std::move(bound.error()));
  auto found = row.step();
  if (!found) return fail(std::move(found.error()));
  // No totals: the run never had a member row.
  if (!*found) return std::optional<Members>(Members{});
  std::array<std::int64_t, 8> totals{};
  for (int column = 0; column < 8; ++column) {
    auto value = row.integer(column);
    if (!value) return fail(std::move(value.error()));
    totals[static_cast<std::size_t>(column)] = *value;
  }
  auto listed = row.optional_integer(8);
  if (!listed) return fail(std::move(listed.error()));
  row.reset();
  const auto& [total, finished, failed, unsettled, analysed, header_only, owned, irregular] = totals;
  if (irregular != 0 || !*listed) return std::optional<Members>();
  Members members;
  members.tally.counts = {total, finished, failed};
  members.tally.unsettled = static_cast<std::uint64_t>(unsettled);
  members.tally.analysed = static_cast<std::uint64_t>(analysed);
  members.tally.header_only = static_cast<std::uint64_t>(header_only);
  members.owned = owned != 0;
  if (**listed == 0) return std::optional<Members>(std::move(members));
  auto pieces = connection.cached("SELECT uids FROM mail_review_run_uids WHERE run_id=?1 ORDER BY piece");
  if (!pieces) return fail(std::move(pieces.error()));
  if (auto bound = (*pieces)->bind_texts({run_id}); !bound) return fail(std::move(bound.error()));
  for (;;) {
    auto piece = (*pieces)->step();
    if (!piece) return fail(std::move(piece.error()));
    if (!*piece) break;
    auto uids = (*pieces)->text(0);
    if (!uids) return fail(std::move(uids.error()));
    if (!members.uid_list.empty()) members.uid_list.push_back(',');
    members.uid_list.append(*uids);
  }
  return std::optional<Members>(std::move(members));
}

}  // namespace

Result<std::optional<Members>> stored(Connection& connection, std::string_view run_id) {
  auto kept = totalled(connection, run_id);
  if (!kept || *kept) return kept;
  auto statement = connection.cached(
      "SELECT uid,analysis_state,analysed,header_only,owned,readable FROM mail_review_member_states WHERE "
      "run_id=?1");
  if (!statement) return fail(std::move(statement.error()));
  if (auto bound = (*statement)->bind_texts({run_id}); !bound) return fail(std::move(bound.error()));
  Members members;
  auto& tally = members.tally;
  std::vector<std::uint32_t> uids;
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
    uids.push_back(*uid);
    auto state = (*statement)->text(1);
    if (!state) return fail(std::move(state.error()));
    ++tally.counts.total;
    if (*state == "done" || *state == "expired" || *state == "unreadable") {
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
  members.uid_list = review_reuse::uid_list(uids);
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
    if (auto triggers = connection.execute_batch(member_state_triggers(false)); !triggers) return triggers;
    if (*made) return {};
    return connection.execute_batch(refresh("1"));
  };
  if (!connection.is_autocommit()) return steps();
  return transaction(connection, steps);
}

Result<void> migrate_runs(Connection& connection) {
  auto made = table_exists(connection, "mail_review_run_states");
  if (!made) return fail(std::move(made.error()));
  auto steps = [&]() -> Result<void> {
    if (!*made) {
      // The member rows' triggers of a store made before the runs' totals
      // wrote every row again on each change; their present bodies leave
      // unchanged rows alone.
      if (auto replaced = connection.execute_batch(member_state_triggers(true)); !replaced) return replaced;
    }
    if (auto table = connection.execute_batch(
            "CREATE TABLE IF NOT EXISTS mail_review_run_states(run_id TEXT PRIMARY KEY,members INTEGER NOT NULL,"
            "finished INTEGER NOT NULL,failed INTEGER NOT NULL,unsettled INTEGER NOT NULL,analysed INTEGER NOT "
            "NULL,header_only INTEGER NOT NULL,owned INTEGER NOT NULL,irregular INTEGER NOT NULL,max_uid "
            "INTEGER,listed INTEGER) WITHOUT ROWID;"
            // A piece of up to 256 uids outgrows what a row without rowid
            // keeps on its page.
            "CREATE TABLE IF NOT EXISTS mail_review_run_uids(run_id TEXT NOT NULL,piece INTEGER NOT NULL,uids TEXT "
            "NOT NULL,PRIMARY KEY(run_id,piece));");
        !table) {
      return table;
    }
    if (auto triggers = connection.execute_batch(run_state_triggers()); !triggers) return triggers;
    if (*made) return {};
    return fill_run_states(connection);
  };
  if (!connection.is_autocommit()) return steps();
  return transaction(connection, steps);
}

}  // namespace tovu::storage::db::review_member_states
