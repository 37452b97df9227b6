/*
 * Identifies a mail review by a hash of its scope, finds stored runs with the same hash, and
 * either goes on with the best of them or inserts a new run. Scope keys are computed from a run's
 * fields and its member UIDs when they are needed, so matching reads the members of each
 * candidate. The lookup, the inserts and the operation link of reuse_or_create belong in one
 * transaction, which Database::reuse_or_create_run opens. A separate test, reusable, decides
 * whether the analyses of an inactive run hold anything beyond promotions and verification mails.
 */
#include "storage/db/review_reuse.h"

#include <algorithm>
#include <optional>

#include "base/json/write.h"
#include "base/text/unicode.h"
#include "domain/mail_policy/promotion.h"
#include "domain/mail_policy/records.h"
#include "domain/mail_review/keys.h"
#include "domain/record/record.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/mail_review.h"
#include "storage/db/operations.h"
#include "storage/db/tokens.h"

namespace tovu::storage::db::review_reuse {

namespace {

// Only the name INBOX is case-insensitive in IMAP, so "Inbox" becomes "INBOX" while "Archive" and
// "archive" stay two mailboxes. The result may point into the argument, which must outlive it.
std::string_view normalized_mailbox(std::string_view mailbox) {
  if (text::ascii_lower(mailbox) == "inbox") return "INBOX";
  return mailbox;
}

// Builds the JSON text by hand and hashes it, so element order, separators and the absence of
// spaces all shape the key: any change here stops new keys from matching stored ones. `listed` is
// appended unescaped and must already have the form uid_list gives. For UIDs 3 and 5 under
// validity 7 the hashed text looks like ["a","INBOX",7,"f","t","en",[3,5]].
std::string key_of(const domain::mail_review::ReviewRun& run, std::string_view listed, const std::string* language) {
  std::string out = "[";
  json::append_string(out, run.account);
  out.push_back(',');
  json::append_string(out, normalized_mailbox(run.mailbox));
  out.push_back(',');
  json::append_u64(out, run.uid_validity);
  out.push_back(',');
  json::append_string(out, run.from);
  out.push_back(',');
  json::append_string(out, run.through);
  out.push_back(',');
  // Only a null pointer leaves the element out, which gives the legacy layout. A run whose output
  // language is empty still writes an empty string here, so its two keys differ.
  if (language) {
    json::append_string(out, *language);
    out.push_back(',');
  }
  out.push_back('[');
  out.append(listed);
  // Closes the UID array and the outer one; without UIDs the text ends in "[]]".
  out.append("]]");
  return token_hash(out);
}

}  // namespace

// Makes the text independent of the order and repeats in the input: 9,3,5,3 is sorted to 3,3,5,9
// and written "3,5,9". The sort has to come first because std::unique drops only neighbouring
// repeats.
std::string uid_list(std::span<const std::uint32_t> uids) {
  std::vector<std::uint32_t> sorted(uids.begin(), uids.end());
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  std::string out;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (i > 0) out.push_back(',');
    json::append_u64(out, sorted[i]);
  }
  return out;
}

// Spares the sort when the list text is already at hand. Nothing is checked here: "5,3" would hash
// to another key than "3,5".
std::string listed_scope_key(const domain::mail_review::ReviewRun& run, std::string_view listed) {
  return key_of(run, listed, &run.output_language);
}

std::string scope_key(const domain::mail_review::ReviewRun& run,
                      std::span<const std::uint32_t> uids) {
  return key_of(run, uid_list(uids), &run.output_language);
}

std::string legacy_scope_key(const domain::mail_review::ReviewRun& run,
                             std::span<const std::uint32_t> uids) {
  return key_of(run, uid_list(uids), nullptr);
}

// The view is joined on both key and run_id, so a member's row is taken as this run sees it and
// not as another run that shares the mail does. A run without members, or an unknown id, gives an
// empty vector and no error.
Result<std::vector<std::uint32_t>> members(Connection& connection, std::string_view run_id) {
  auto cached = connection.cached(
      "SELECT l.uid FROM mail_review_members m JOIN mail_review_localized l ON l.key=m.key AND "
      "l.run_id=m.run_id WHERE m.run_id=?1 ORDER BY l.uid");
  if (!cached) return fail(std::move(cached.error()));
  Statement& statement = **cached;
  if (auto bound = statement.bind_texts({run_id}); !bound) return fail(std::move(bound.error()));
  std::vector<std::uint32_t> uids;
  for (;;) {
    auto row = statement.step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) return uids;
    auto uid = statement.u32(0);
    if (!uid) return fail(std::move(uid.error()));
    uids.push_back(*uid);
  }
}

Result<std::optional<std::string>> delivery(Connection& connection, std::string_view run_id) {
  return query_text(connection,
                    "SELECT job_id FROM mail_review_delivery WHERE run_id=?1 UNION ALL SELECT job_id "
                    "FROM mail_review_delivery_alias WHERE run_id=?1 LIMIT 1",
                    {run_id});
}

// Works in two passes: SQL narrows the runs by account, UID validity and period, then the scope
// keys settle the rest. Mailbox and output language are left to the key, where the spelling of the
// inbox is evened out. A candidate whose stored data can't be read fails the whole call and isn't
// skipped.
Result<std::vector<domain::mail_review::ReviewRun>> matching(
    Connection& connection, const domain::mail_review::ReviewRun& run,
    std::span<const std::uint32_t> uids) {
  auto statement = prepare_bound(
      connection,
      "SELECT r.data FROM mail_reviews r WHERE json_extract(r.data,'$.account')=?1 AND "
      "json_extract(r.data,'$.uid_validity')=?2 AND json_extract(r.data,'$.from')=?3 AND "
      "json_extract(r.data,'$.through')=?4 ORDER BY EXISTS(SELECT 1 FROM mail_review_delivery d "
      "WHERE d.run_id=r.id) DESC,r.created_at DESC,r.id DESC",
      {std::string_view(run.account), std::int64_t{run.uid_validity}, std::string_view(run.from),
       std::string_view(run.through)});
  if (!statement) return fail(std::move(statement.error()));
  // The select is read to its end before members() runs its own query for each candidate.
  std::vector<domain::mail_review::ReviewRun> candidates;
  for (;;) {
    auto row = statement->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) break;
    auto data = statement->text(0);
    if (!data) return fail(std::move(data.error()));
    auto candidate = domain::record::from_text(*data, domain::mail_review::review_run_table());
    if (!candidate) return fail(std::move(candidate.error()));
    candidates.push_back(std::move(*candidate));
  }
  const std::string wanted = scope_key(run, uids);
  std::vector<domain::mail_review::ReviewRun> kept;
  for (auto& candidate : candidates) {
    auto own = members(connection, candidate.id);
    if (!own) return fail(std::move(own.error()));
    // Each candidate is hashed with its own fields and its own members, so a run over 3,5 doesn't
    // match a request for 3,5,9. Kept runs stay in the order of the select, which is what lets a
    // caller take the first as the best.
    if (scope_key(candidate, *own) == wanted) kept.push_back(std::move(candidate));
  }
  return kept;
}

namespace {

// Needs a surrounding transaction: a new run takes several inserts, and a failure between them
// must not leave a run with part of its members. `run` is the proposal; when a stored run matches,
// its id and data are dropped in favour of the stored ones.
Result<ReusedRun> reuse_or_create(Connection& connection, const domain::mail_review::ReviewRun& run,
                                  const std::vector<std::uint32_t>& uids,
                                  const std::optional<std::string>& operation_id) {
  namespace run_state = domain::mail_review::run_state;
  auto found = matching(connection, run, uids);
  if (!found) return fail(std::move(found.error()));
  if (!found->empty()) {
    ReusedRun reused{std::move(found->front()), false};
    auto counts = mail_review::analysed_count(connection, reused.run.id);
    if (!counts) return fail(std::move(counts.error()));
    // Settled members alone aren't enough, since a queued or running run is still being worked on.
    // A cancelled run does count as complete here if its members are settled, although reusable()
    // refuses it.
    reused.complete = counts->all_settled() &&
                      reused.run.state != run_state::queued &&
                      reused.run.state != run_state::running;
    // The last argument tells the two outcomes apart: "result" for a run found, "created" for one
    // inserted below.
    if (auto linked = operations::link(connection, operation_id, "mail_review", reused.run.id, "result");
        !linked) {
      return fail(std::move(linked.error()));
    }
    return reused;
  }
  if (auto inserted = execute_bound(
          connection, "INSERT INTO mail_reviews(id,source_id,created_at,data) VALUES(?1,?2,?3,?4)",
          {std::string_view(run.id), std::string_view(run.source_id), run.created_at,
           domain::record::to_text(run, domain::mail_review::review_run_table())});
      !inserted) {
    return fail(std::move(inserted.error()));
  }
  for (std::uint32_t uid : uids) {
    const std::string key = domain::mail_review::identity(run.account, run.mailbox, run.uid_validity, uid);
    // Ledger rows belong to a mail and not to a run, so one may exist from an earlier review. OR
    // IGNORE then keeps it with the state it has, and the new run shares it.
    if (auto ledger = execute_bound(
            connection,
            "INSERT OR IGNORE INTO mail_ledger(key,account,mailbox,uid_validity,uid) VALUES(?1,?2,?3,?4,?5)",
            {std::string_view(key), std::string_view(run.account), std::string_view(run.mailbox),
             std::int64_t{run.uid_validity}, std::int64_t{uid}});
        !ledger) {
      return fail(std::move(ledger.error()));
    }
    if (auto member = execute(connection, "INSERT INTO mail_review_members(run_id,key) VALUES(?1,?2)",
                              {run.id, key});
        !member) {
      return fail(std::move(member.error()));
    }
  }
  if (auto linked = operations::link(connection, operation_id, "mail_review", run.id, "created"); !linked) {
    return fail(std::move(linked.error()));
  }
  // A new run is reported as not complete without a look at its members, even if their ledger rows
  // were there before.
  return ReusedRun{run, false};
}

}  // namespace

// Reads the run and counts its members, then hands both to the other overload, which makes the
// decision. The state test is made here as well so that an active or cancelled run costs no count.
Result<bool> reusable(Connection& connection, std::string_view run_id) {
  namespace run_state = domain::mail_review::run_state;
  auto run = mail_review::read_run(connection, run_id);
  if (!run) return fail(std::move(run.error()));
  if (run->state == run_state::queued || run->state == run_state::running ||
      run->state == run_state::cancelled) {
    return false;
  }
  std::uint64_t analysed = 0;
  std::uint64_t unsettled = 0;
  {
    // Comparisons yield 1 or 0 in SQLite, so each SUM counts rows. With one member done with JSON,
    // one done without, one failed and one in a state outside the list, analysed is 1 and
    // unsettled is 1. SUM over no rows is NULL, which COALESCE turns into 0; a run without members
    // is therefore refused later for having nothing analysed.
    auto statement = connection.cached(
        "SELECT COALESCE(SUM(l.analysis_state='done' AND l.analysis_json IS NOT NULL),0),"
        "COALESCE(SUM(l.analysis_state NOT IN ('done','expired','unreadable','failed')),0) FROM "
        "mail_review_members m JOIN mail_review_localized l ON l.key=m.key AND l.run_id=m.run_id "
        "WHERE m.run_id=?1");
    if (!statement) return fail(std::move(statement.error()));
    if (auto bound = (*statement)->bind_texts({run_id}); !bound) return fail(std::move(bound.error()));
    auto row = (*statement)->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) return false;
    auto analysed_read = (*statement)->u64(0);
    if (!analysed_read) return fail(std::move(analysed_read.error()));
    auto unsettled_read = (*statement)->u64(1);
    if (!unsettled_read) return fail(std::move(unsettled_read.error()));
    analysed = *analysed_read;
    unsettled = *unsettled_read;
  }
  return reusable(connection, *run, analysed, unsettled);
}

// The counts must be those of this run at this moment, as they are not read again. True needs a
// run that is neither active nor cancelled, no unsettled member, and at least one analysed mail
// that is neither a promotion nor a verification mail.
Result<bool> reusable(Connection& connection, const domain::mail_review::ReviewRun& run, std::uint64_t analysed,
                      std::uint64_t unsettled) {
  namespace run_state = domain::mail_review::run_state;
  if (run.state == run_state::queued || run.state == run_state::running || run.state == run_state::cancelled) {
    return false;
  }
  if (analysed == 0 || unsettled != 0) return false;
  const std::string_view run_id = run.id;
  // The full message is preferred and the header is the fallback for mails whose message isn't
  // kept.
  auto statement = connection.cached(
      "SELECT l.analysis_json,COALESCE(l.message_json,l.header_json) FROM mail_review_members m "
      "JOIN mail_review_localized l ON l.key=m.key AND l.run_id=m.run_id WHERE m.run_id=?1 AND "
      "l.analysis_state='done' AND l.analysis_json IS NOT NULL");
  if (!statement) return fail(std::move(statement.error()));
  if (auto bound = (*statement)->bind_texts({run_id}); !bound) return fail(std::move(bound.error()));
  for (;;) {
    auto row = (*statement)->step();
    if (!row) return fail(std::move(row.error()));
    // Reached when every analysed mail was a promotion or a verification mail: a run over three
    // newsletters, say, is not reusable although all of it is analysed.
    if (!*row) return false;
    auto analysis_text = (*statement)->text(0);
    if (!analysis_text) return fail(std::move(analysis_text.error()));
    auto analysis = domain::record::from_text(*analysis_text, domain::mail_policy::analysis_table());
    if (!analysis) return fail(std::move(analysis.error()));
    auto message_text = (*statement)->optional_text(1);
    if (!message_text) return fail(std::move(message_text.error()));
    std::optional<domain::mail_policy::MailMessage> message;
    if (*message_text) {
      auto parsed = domain::record::from_text(**message_text, domain::mail_policy::mail_message_table());
      if (!parsed) return fail(std::move(parsed.error()));
      message = std::move(*parsed);
    }
    // With neither message nor header stored the pointer is null, and the two tests below get the
    // analysis alone.
    const auto* mail = message ? &*message : nullptr;
    // The first mail that is neither kind settles the answer, so later rows are not read. An
    // unreadable analysis or message fails the call only if it comes before that row.
    if (!domain::mail_policy::is_promotion(*analysis, mail) &&
        !domain::mail_policy::is_verification_mail(*analysis, mail)) {
      return true;
    }
  }
}

}  // namespace tovu::storage::db::review_reuse

namespace tovu::storage::db {

boost::asio::awaitable<Result<review_reuse::ReusedRun>> Database::reuse_or_create_run(
    domain::mail_review::ReviewRun run, std::vector<std::uint32_t> uids,
    std::optional<std::string> operation_id) const {
  // The closure owns the run, the UIDs and the operation id, because it is handed to call() and
  // gets its connection there.
  auto work = [run = std::move(run), uids = std::move(uids),
               operation_id = std::move(operation_id)](Connection& connection) {
    return transaction(connection,
                       [&] { return review_reuse::reuse_or_create(connection, run, uids, operation_id); });
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<bool>> Database::reuse_review_results(std::string run_id) const {
  auto work = [run_id = std::move(run_id)](Connection& connection) {
    return review_reuse::reusable(connection, run_id);
  };
  co_return co_await call(std::move(work));
}

}  // namespace tovu::storage::db
