// The mail-visibility projection on a real database: which events of a job
// stay visible, how a job that lost some of its mail is shown, review jobs
// summarised again from their remaining members, expiry on the way; the
// lookups of "the jobs that list an event" against a pass over every job's
// event list; the lists of the delivery and summary passes, which read the
// reach of their own jobs' events, against each job projected on its own;
// and the job-to-event table kept by every writer of jobs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/json/write.h"
#include "domain/mail_policy/analysis.h"
#include "domain/mail_policy/records.h"
#include "domain/mail_review/review_run.h"
#include "domain/model/clock.h"
#include "domain/record/record.h"
#include "control/params/server.h"
#include "storage/db/ai_recovery.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/job_rows.h"
#include "storage/db/jobs_store.h"
#include "storage/db/queries/counts.h"
#include "storage/db/queries/counts_cache.h"
#include "storage/db/queries/list.h"
#include "storage/db/mail_visibility.h"
#include "storage/db/queries/queries_fixture.h"
#include "storage/db/summary_pass.h"
#include "storage/db/store_fixture.h"
#include "support/mail_analysis.h"

namespace tovu::testing {
namespace {

namespace db = storage::db;
namespace visibility = storage::db::mail_visibility;
using domain::mail_policy::Analysis;
using domain::mail_policy::MailMessage;
using domain::model::jobs::EventRecord;
using domain::model::jobs::Job;

// An analysis of a mail that stays visible. The default summary turns up again in the text of the
// review job that is summarised anew, after "里面说：".
Analysis ordinary(const std::string& summary = "A note") { return analysis("important", summary); }

MailMessage message(const std::string& subject, const std::string& from, const std::string& body) {
  return MailMessage{0, subject, from, "Mon, 1 Jan 2024 10:00:00 +0000", body};
}

// One ledger row. Its kind is stored as `remember` records it, unless
// `kind` gives another (a mail classified after the fact).
struct Mail {
  std::string key;
  std::optional<Analysis> analysis = std::nullopt;
  std::optional<MailMessage> message = std::nullopt;  // message_json
  std::optional<MailMessage> header = std::nullopt;   // header_json
  std::optional<std::string> notification_job = std::nullopt;
  std::optional<std::string> kind = std::nullopt;
  // Part of the candidate lookup's condition: a row in a state other than "done" is not a
  // candidate, even when it holds an analysis.
  std::string state = "done";
};

// An event of a mail source: with a mail identity, or announced with the
// "发件人：" line.
EventRecord mail_event(const std::string& id, std::optional<std::string> identity,
                       const std::string& title = "", const std::string& body = "") {
  EventRecord event = event_record(id, 1000);
  // With an identity the event is matched to the ledger row of that key. Without one, the
  // candidates are the mails announced by the jobs that list the event, and the event's title and
  // body have to tell them apart.
  event.mail_identity = std::move(identity);
  // An empty title or body stands for the fixture's default text, so cases that match by key need
  // not give either.
  if (!title.empty()) event.title = title;
  if (!body.empty()) event.body = body;
  return event;
}

// An event of a source that is not mail. It stays visible when a hidden mail in the same job is
// left out.
EventRecord other_event(const std::string& id, const std::string& kind) {
  EventRecord event = event_record(id, 1000);
  event.source_kind = kind;
  return event;
}

// A job whose AI summary covers exactly the events it lists. As soon as one of them is hidden, the
// summary no longer fits the events that remain, so the projection asks for a new one.
Job job_of(const std::string& id, std::vector<std::string> events,
           const std::string& kind = "event") {
  Job job = pending_job(id);
  job.kind = kind;
  job.status = "queued";
  job.text = "Spoken text";
  job.output_language = "zh";
  job.summary_mode = "ai";
  // Copied before the next line moves the list away. In the other order the summary list would be
  // taken from a moved-from vector.
  job.summary_event_ids = events;
  job.event_ids = std::move(events);
  job.title = "Stored title";
  return job;
}

// A review run from 1 to 31 January 2024 with one mail that could not be analysed. That count
// comes back in the review text as "其中另有1封暂未能分析".
domain::mail_review::ReviewRun review_run(const std::string& id, const std::string& language) {
  domain::mail_review::ReviewRun run;
  run.id = id;
  run.output_language = language;
  run.attempt = "attempt";
  run.source_id = "mail";
  run.source_name = "Mail";
  run.from = "2024-01-01";
  run.through = "2024-01-31";
  run.account = "account";
  run.mailbox = "INBOX";
  run.state = "partial";
  run.failed = 1;
  return run;
}

// A review run with its member mails and the job that shows it. The job can be tied to the run
// through one of three tables, and the cases use each of them, because the projection has to find
// the run through any of the three.
struct Review {
  domain::mail_review::ReviewRun run;
  std::vector<std::string> members;  // ledger keys
  std::string job_id;
  std::string table = "mail_review_delivery";  // or _alias, or mail_review_replays
};

// An external batch with the expiries of its members. A missing value is stored as NULL, a member
// that does not expire. A batch job finds its batch by having the same id.
struct Batch {
  std::string id;
  std::vector<std::optional<std::int64_t>> member_expiries;
};

// What a case expects of one event.
struct EventExpectation {
  // The expected answer of keep_event.
  bool keep;
  // The expected answer of mixed_unknown: the event is shown, but its mail cannot be told, as it
  // could be a hidden or an ordinary one.
  bool mixed;
};

struct Case {
  std::string name;
  std::vector<Mail> mails;
  std::vector<EventRecord> events;
  std::vector<Job> jobs;  // all stored; the first is projected
  std::vector<Review> reviews;
  std::vector<Batch> batches;
  // Keyed by event id. Each event that a case stores needs an entry here, or the check below
  // fails; ids that are listed by a job but not stored need none.
  std::map<std::string, EventExpectation> expected_events;
  // The projected job: the stored one changed by `change`; none when it is
  // hidden.
  std::optional<std::function<void(Job&)>> change;
};

// A change that does nothing: the projection must equal the stored job field by field.
const auto kUnchanged = std::optional<std::function<void(Job&)>>([](Job&) {});
// Without a change function the projection is expected to answer no job at all, which differs from
// a job that is shown unchanged.
const std::optional<std::function<void(Job&)>> kHidden;

// What the projection does to a job that lost some of its mail: title, wait reason and summary
// mode take fixed values, while text and output language are emptied, so nothing said about the
// hidden mail is left. The list of events stays as stored.
void filtered(Job& job) {
  job.title = std::string(visibility::kFilteredTitle);
  job.text.clear();
  job.output_language.clear();
  job.wait_reason = std::string(visibility::kFilteredWaitReason);
  job.summary_mode = std::string(visibility::kFilteredMode);
}

// The lookups as first written: a pass over every job's event list.
constexpr const char* kCandidateRows =
    "SELECT l.analysis_json,COALESCE(l.message_json,l.header_json) FROM mail_ledger l WHERE "
    "l.analysis_state='done' AND l.analysis_json IS NOT NULL AND ((?1 IS NOT NULL AND l.key=?1) OR "
    "(?1 IS NULL AND l.notification_job IN (SELECT j.id FROM jobs j,json_each(j.data,'$.event_ids') "
    "e WHERE e.value=?2)))";
// The LEFT JOIN keeps an announced mail that has no stored kind, as a NULL. The projection needs
// that row, because a mail of unknown kind beside a hidden one makes the event mixed. IN keeps a
// job that lists the event twice from doubling its mails.
constexpr const char* kNotificationKinds =
    "SELECT v.kind FROM mail_ledger l LEFT JOIN mail_visibility v ON v.key=l.key WHERE "
    "l.notification_job IN (SELECT j.id FROM jobs j,json_each(j.data,'$.event_ids') e WHERE "
    "e.value=?1)";

using Row = std::pair<std::optional<std::string>, std::optional<std::string>>;

// Runs one of the two plain queries. The second argument also selects the shape: when it is given,
// the query has two parameters and two columns, otherwise one of each, and the second half of each
// row stays empty.
Result<std::vector<Row>> rows_of(db::Connection& c, const char* sql,
                                 const std::optional<std::string>& first,
                                 const std::optional<std::string>& second) {
  auto statement = db::Statement::prepare(c, sql);
  if (!statement) return fail(std::move(statement.error()));
  // Bound as NULL when the event has no mail identity. That is what turns the candidate query from
  // the key to the notification jobs.
  if (auto bound = statement->bind_optional_text(1, first); !bound) return fail(bound.error());
  if (second) {
    if (auto bound = statement->bind_optional_text(2, second); !bound) return fail(bound.error());
  }
  std::vector<Row> rows;
  for (;;) {
    auto row = statement->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) break;
    auto a = statement->optional_text(0);
    if (!a) return fail(std::move(a.error()));
    std::optional<std::string> b;
    if (second) {
      auto read = statement->optional_text(1);
      if (!read) return fail(std::move(read.error()));
      b = std::move(*read);
    }
    rows.emplace_back(std::move(*a), std::move(b));
  }
  // The queries give no order, so both sides are sorted before they are compared. Duplicates are
  // kept and count as a difference.
  std::sort(rows.begin(), rows.end());
  return rows;
}

// Fixture that writes ledger rows, reviews and batches beside the jobs and events of its base, and
// compares the projection and its lists with slower readings written out here. Those readings ask
// the database directly, so a shortcut in the store that goes wrong shows as a difference.
class MailVisibility : public StoreTest {
 protected:
  void add(const Mail& mail) {
    using domain::mail_policy::analysis_table;
    using domain::mail_policy::mail_message_table;
    // A number of its own for each ledger row, since account, mailbox and uid validity are the
    // same for the rows written here.
    ++uid_;
    auto done = on_thread([mail, uid = uid_](db::Connection& c) -> Result<void> {
      // A message that is not given becomes NULL, not an empty record, so the COALESCE of message
      // and header falls through to the header.
      const auto text_of = [](const std::optional<MailMessage>& m) {
        return m ? std::optional<std::string>(domain::record::to_text(*m, mail_message_table()))
                 : std::nullopt;
      };
      const auto message_text = text_of(mail.message);
      const auto header_text = text_of(mail.header);
      std::optional<std::string> analysis;
      if (mail.analysis) analysis = domain::record::to_text(*mail.analysis, analysis_table());
      if (auto inserted = db::execute_bound(
              c,
              "INSERT INTO mail_ledger(key,account,mailbox,uid_validity,uid,message_json,header_json,"
              "analysis_state,analysis_json,notification_job) VALUES(?1,'account','INBOX',7,?2,?3,?4,"
              "?5,?6,?7)",
              {mail.key, std::int64_t{uid}, db::nullable(message_text), db::nullable(header_text),
               mail.state, db::nullable(analysis), db::nullable(mail.notification_job)});
          !inserted) {
        return inserted;
      }
      // A given kind is written as it is and wins over the analysis. An ordinary mail stored with
      // kind "promotion" is how the cases make one that was hidden after the fact.
      if (mail.kind) {
        return db::execute(c, "INSERT OR REPLACE INTO mail_visibility VALUES(?1,?2)",
                           {mail.key, *mail.kind});
      }
      // Without an analysis and without a kind there is nothing to classify, so the mail is left
      // without a row in mail_visibility.
      if (!mail.analysis) return {};
      // The full message comes before the header, in the same order as the COALESCE of the
      // candidate query.
      const auto& shown = mail.message ? mail.message : mail.header;
      return visibility::remember(c, mail.key, *mail.analysis, shown ? &*shown : nullptr);
    });
    ASSERT_TRUE(done) << done.error().message;
  }

  void add(const Review& review) {
    // The run goes in before the rows that name it: with foreign keys on, a delivery of a run that
    // does not exist would be refused.
    sql("INSERT INTO mail_reviews VALUES(" + quoted(review.run.id) + ",'mail',1," +
        quoted(domain::record::to_text(review.run, domain::mail_review::review_run_table())) + ")");
    for (const auto& key : review.members) {
      sql("INSERT INTO mail_review_members VALUES(" + quoted(review.run.id) + "," + quoted(key) + ")");
    }
    // A replay row also holds a request, so it has one column more than a delivery or an alias.
    if (review.table == "mail_review_replays") {
      sql("INSERT INTO mail_review_replays VALUES(" + quoted(review.run.id) + ",'request'," +
          quoted(review.job_id) + ")");
    } else {
      sql("INSERT INTO " + review.table + "(run_id,job_id) VALUES(" + quoted(review.run.id) + "," +
          quoted(review.job_id) + ")");
    }
  }

  void add(const Batch& batch) {
    sql("INSERT INTO external_batches VALUES(" + quoted(batch.id) +
        ",'src','ready',1,1,1,NULL,'{}','normal',1)");
    // Numbers the members, so that two members of one batch get different hashes.
    int n = 0;
    for (const auto& expiry : batch.member_expiries) {
      sql("INSERT INTO external_batch_members VALUES(" + quoted(batch.id) + ",'e'," +
          quoted("hash" + std::to_string(n++)) + ",1," +
          (expiry ? std::to_string(*expiry) : std::string("NULL")) + ")");
    }
  }

  // Stores a case from the mails up. Reviews come after the mails and jobs, whose keys and ids
  // their rows name. Mails can come before their notification job, because the projection joins
  // the two when it reads.
  void seed(const Case& c) {
    for (const auto& mail : c.mails) add(mail);
    for (const auto& event : c.events) put_event(event);
    for (const auto& job : c.jobs) put(job);
    for (const auto& review : c.reviews) add(review);
    for (const auto& batch : c.batches) add(batch);
  }

  // Three outcomes: an error, no job when the job is hidden, or the job as it is to be shown.
  Result<std::optional<Job>> project(const Job& job) {
    return on_thread([job](db::Connection& c) { return visibility::project(c, job); });
  }

  // The lookups of the event agree with the pass over every job.
  void expect_lookups_as_written(const EventRecord& event, const std::string& name) {
    // Both readings run on one connection within one call, so no write can come between them and
    // make them differ.
    auto checked = on_thread([event](db::Connection& c) -> Result<std::pair<bool, bool>> {
      auto expected_rows = rows_of(c, kCandidateRows, event.mail_identity, event.id);
      if (!expected_rows) return fail(std::move(expected_rows.error()));
      auto found = visibility::candidate_mails(c, event);
      if (!found) return fail(std::move(found.error()));
      std::vector<Row> rows;
      // Only analysis and message are compared, the two columns the plain query reads.
      for (auto& mail : *found) rows.emplace_back(mail.analysis, mail.message);
      std::sort(rows.begin(), rows.end());

      auto expected_kinds = rows_of(c, kNotificationKinds, event.id, std::nullopt);
      if (!expected_kinds) return fail(std::move(expected_kinds.error()));
      auto kinds = visibility::announced_kinds(c, event.id);
      if (!kinds) return fail(std::move(kinds.error()));
      std::vector<Row> kind_rows;
      // The kinds are put into rows with an empty second half, the shape rows_of gives for a query
      // of one column, so both sides compare directly.
      for (auto& kind : *kinds) kind_rows.emplace_back(kind, std::nullopt);
      std::sort(kind_rows.begin(), kind_rows.end());
      // The two comparisons stay apart, so a failure tells whether the candidates or the kinds
      // went wrong.
      return std::pair(rows == *expected_rows, kind_rows == *expected_kinds);
    });
    ASSERT_TRUE(checked) << name << ": " << checked.error().message;
    EXPECT_TRUE(checked->first) << name << ": candidate rows of " << event.id;
    EXPECT_TRUE(checked->second) << name << ": kinds of " << event.id;
  }

  // The lists of the delivery and summary passes: the pending list, the
  // delivery's candidates (by id: the store merges two indexes) and the
  // summary candidates, each as JSON.
  struct Lists {
    std::string pending;
    std::string delivery;
    std::string candidates;
  };

  // Comparing JSON text covers each field that a job writes and shows the difference in a failure.
  // With by_id the order in which the store merged its rows does not count; without it the order
  // is part of what is compared.
  static std::string listed_text(std::vector<Job> jobs, bool by_id) {
    if (by_id) {
      std::sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.id < b.id; });
    }
    return json::write_compact(domain::model::jobs::to_value(jobs));
  }

  // The lists as the store answers them, the candidates in pages of three
  // as the worker reads them.
  Result<Lists> stored_lists() {
    auto pending = await(db().pending_summary_jobs());
    if (!pending) return fail(std::move(pending.error()));
    auto delivery = await(db().delivery_candidates());
    if (!delivery) return fail(std::move(delivery.error()));
    // The pages are joined into one list before comparing, so a job that is skipped or repeated at
    // a page border shows as a difference. Seven candidates, for instance, can come as pages of 3,
    // 3 and 1.
    std::vector<Job> candidates;
    std::optional<domain::query::Cursor> after;
    for (;;) {
      auto page = await(db().summary_candidates(after, 3));
      if (!page) return fail(std::move(page.error()));
      candidates.insert(candidates.end(), page->jobs.begin(), page->jobs.end());
      // The missing cursor ends the walk, not a short page.
      if (!page->next) break;
      after = page->next;
    }
    return Lists{listed_text(std::move(*pending), false), listed_text(std::move(*delivery), true),
                 listed_text(std::move(candidates), false)};
  }

  // The lists as read by parsing and projecting on its own every job that
  // each list's query selects (the plain reading).
  Result<Lists> plain_lists() {
    return on_thread([](db::Connection& c) -> Result<Lists> {
      // Reads one list the slow way: each selected row is parsed, checked for mail still waiting
      // to be classified if asked, and projected alone. Hidden jobs are dropped, and the rest keep
      // the order of the query unless by_id sorts them.
      const auto listed = [&](std::string_view sql, bool classified, bool by_id) -> Result<std::string> {
        auto statement = db::Statement::prepare(c, sql);
        if (!statement) return fail(std::move(statement.error()));
        std::vector<Job> shown;
        for (;;) {
          auto row = statement->step();
          if (!row) return fail(std::move(row.error()));
          if (!*row) break;
          auto data = statement->text(0);
          if (!data) return fail(std::move(data.error()));
          auto job = db::parse_job(*data);
          if (!job) return fail(std::move(job.error()));
          // The check applies to queued jobs. A job that waits for its summary passes without it,
          // also in the delivery list, where such jobs appear as replays.
          if (classified && job->status == "queued") {
            auto waiting = db::ai_recovery::unclassified(c, *job);
            if (!waiting) return fail(std::move(waiting.error()));
            // The job is passed over for now: some of its mail has no decision yet, so it is not
            // ready to be taken.
            if (*waiting) continue;
          }
          auto projected = visibility::project(c, *job);
          if (!projected) return fail(std::move(projected.error()));
          if (*projected) shown.push_back(std::move(**projected));
        }
        return listed_text(std::move(shown), by_id);
      };
      auto pending = listed(
          "SELECT data FROM jobs WHERE status IN ('pending_summary','queued') AND NOT EXISTS (SELECT 1 "
          "FROM briefing_members bm WHERE bm.original_job_id=jobs.id) ORDER BY created_at",
          true, false);
      if (!pending) return fail(std::move(pending.error()));
      // Besides queued jobs the delivery takes replays that still wait for their summary. A job
      // that belongs to a briefing is left to the briefing.
      auto delivery = listed(
          "SELECT data FROM jobs WHERE (status='queued' OR (status='pending_summary' AND "
          "json_extract(data,'$.replay_of') IS NOT NULL)) AND NOT EXISTS (SELECT 1 FROM briefing_members bm "
          "WHERE bm.original_job_id=jobs.id)",
          true, true);
      if (!delivery) return fail(std::move(delivery.error()));
      // Members of a briefing are left out here too, with one exception: a job in a "timeline:"
      // episode stays a candidate while that briefing itself waits for its summary and has not
      // been handled.
      auto candidates = listed(
          "SELECT data FROM jobs j WHERE status='pending_summary' AND (NOT EXISTS(SELECT 1 FROM "
          "briefing_members bm WHERE bm.original_job_id=j.id) OR EXISTS(SELECT 1 FROM briefing_members bm "
          "JOIN jobs b ON b.id=bm.briefing_job_id WHERE bm.original_job_id=j.id AND bm.episode_id LIKE "
          "'timeline:%' AND b.status='pending_summary' AND COALESCE(json_extract(b.data,'$.handled'),0)=0)) "
          "ORDER BY created_at,id",
          false, false);
      if (!candidates) return fail(std::move(candidates.error()));
      return Lists{std::move(*pending), std::move(*delivery), std::move(*candidates)};
    });
  }

  // The store's lists agree with their plain reading.
  void expect_lists_as_plain(const std::string& context) {
    auto plain = plain_lists();
    ASSERT_TRUE(plain) << context << ": " << plain.error().message;
    auto kept = stored_lists();
    ASSERT_TRUE(kept) << context << ": " << kept.error().message;
    // The three lists are compared one by one, so a failure names the pass whose reading went
    // wrong.
    EXPECT_EQ(kept->pending, plain->pending) << "pending, " << context;
    EXPECT_EQ(kept->delivery, plain->delivery) << "delivery, " << context;
    EXPECT_EQ(kept->candidates, plain->candidates) << "candidates, " << context;
  }

  // Raised before each ledger row is written, so the first row gets 1.
  std::int64_t uid_ = 0;
};

// The first line names the sender after "发件人：", the rest is the mail's body. The matching cases
// give their ledger messages the subject "Sale" and the body "Big sale today", so this event fits
// them without a mail identity.
const std::string kSenderBody = "发件人：Shop <deals@shop.example>\nBig sale today";

// job_events_update as stores made before its guard hold it: the job's
// rows rewritten on every write of its document.
constexpr const char* kUnguardedEventsUpdate =
    "DROP TRIGGER job_events_update; CREATE TRIGGER job_events_update AFTER UPDATE OF data ON jobs BEGIN "
    "DELETE FROM job_events WHERE job_id=OLD.id; INSERT INTO job_events(job_id,event_id) SELECT DISTINCT "
    "NEW.id,e.value FROM json_each(CASE WHEN json_valid(NEW.data) THEN NEW.data ELSE '{}' END,'$.event_ids') e "
    "WHERE typeof(e.value)='text'; END;";

// The rows of job_events, and those the jobs' documents give.
constexpr const char* kListedEventsKept = "SELECT job_id||':'||event_id FROM job_events ORDER BY 1";
// The same rules as the trigger: data that is not valid JSON counts as an empty document instead
// of failing the query, DISTINCT folds repeated ids into one row, and values that are not text,
// such as numbers, are left out.
constexpr const char* kListedEventsRead =
    "SELECT DISTINCT j.id||':'||e.value FROM jobs j,json_each(CASE WHEN json_valid(j.data) THEN j.data ELSE "
    "'{}' END,'$.event_ids') e WHERE typeof(e.value)='text' ORDER BY 1";

TEST_F(MailVisibility, ProjectsEveryKindOfJobAsItsMailAllows) {
  std::vector<Case> cases;

  // The event's identity equals the ledger key, so its one mail is known for certain. It is a
  // promotion, the event goes, and with no event left the job goes too.
  cases.push_back({"a key match hides the job of a promotion",
                   {{"k-promo", promotion(), message("Sale", "Shop", "Buy")}},
                   {mail_event("e1", "k-promo")},
                   {job_of("j1", {"e1"})},
                   {},
                   {},
                   {{"e1", {false, false}}},
                   kHidden});
  cases.push_back({"a key match of an ordinary mail keeps the job",
                   {{"k-plain", ordinary(), message("Hello", "Ann", "Text")}},
                   {mail_event("e1", "k-plain")},
                   {job_of("j1", {"e1"})},
                   {},
                   {},
                   {{"e1", {true, false}}},
                   kUnchanged});
  // The second mail is a promotion with the same subject and body, announced by this very job.
  // Matched by text it would make the event doubtful; the identity keeps the lookup to the row
  // "k-plain".
  cases.push_back({"a key is matched only by itself, never by the notification job",
                   {{"k-plain", ordinary(), message("Sale", "Shop", "Big sale today")},
                    {"k-other", promotion(), message("Sale", "Shop", "Big sale today"), {}, "j1"}},
                   {mail_event("e1", "k-plain", "Sale", kSenderBody)},
                   {job_of("j1", {"e1"})},
                   {},
                   {},
                   {{"e1", {true, false}}},
                   kUnchanged});
  cases.push_back(
      {"发件人 lines matched on subject and body: the promotion goes, the ordinary mail stays",
       {{"m-promo", promotion(), message("Sale", "Shop <deals@shop.example>", "Big sale today"), {},
         "j1"},
        {"m-plain", ordinary(), message("Invoice", "Bob", "Your invoice"), {}, "j1"}},
       {mail_event("e1", std::nullopt, "Sale", kSenderBody),
        mail_event("e2", std::nullopt, "Invoice", "发件人：Bob\nYour invoice")},
       {job_of("j1", {"e1", "e2"}, "mail_notice")},
       {},
       {},
       {{"e1", {false, false}}, {"e2", {true, false}}},
       filtered});
  cases.push_back(
      {"a header record is matched on the sender's display name",
       {{"m-code", verification(), {}, message("Login", "\"Bank\" <no-reply@bank.example>", ""),
         "j1"},
        {"m-plain", ordinary(), message("Invoice", "Bob", "Your invoice"), {}, "j1"}},
       {mail_event("e1", std::nullopt, "Login", "发件人：Bank <alerts@bank.example>\nCode inside"),
        mail_event("e2", std::nullopt, "Invoice", "发件人：Bob\nYour invoice")},
       {job_of("j1", {"e1", "e2"}, "mail_notice")},
       {},
       {},
       {{"e1", {false, false}}, {"e2", {true, false}}},
       filtered});
  // Two rows fit and nothing tells which of them is the event's mail. That does not matter here,
  // as either one would hide it.
  cases.push_back(
      {"several matching promotions hide the event",
       {{"m-a", promotion(), message("Sale", "Shop", "Big sale today"), {}, "j1"},
        {"m-b", promotion(), message("Sale", "Shop", "Big sale today"), {}, "j1"}},
       {mail_event("e1", std::nullopt, "Sale", kSenderBody)},
       {job_of("j1", {"e1"}, "mail_notice")},
       {},
       {},
       {{"e1", {false, false}}},
       kHidden});
  // Of the two fitting mails one would hide the event and one would not. The event is kept so that
  // an ordinary mail is not lost, but the job's text may speak of the promotion, so the job is
  // filtered although it loses no event.
  cases.push_back(
      {"several matches not all promotions: unknown, kinds mixed, the job is summarised again",
       {{"m-a", promotion(), message("Sale", "Shop", "Big sale today"), {}, "j1"},
        {"m-b", ordinary(), message("Sale", "Shop", "Big sale today"), {}, "j1"}},
       {mail_event("e1", std::nullopt, "Sale", kSenderBody)},
       {job_of("j1", {"e1"}, "mail_notice")},
       {},
       {},
       {{"e1", {true, true}}},
       filtered});
  // No text fits, so the kinds of the mails announced by the jobs that list the event decide. Both
  // are promotions, so whichever mail the event came from would be hidden.
  cases.push_back(
      {"an unmatched event of a job that carried two promotions is hidden",
       {{"m-a", promotion(), message("Sale", "Shop", "Other text"), {}, "j1"},
        {"m-b", promotion(), message("Deals", "Shop", "More"), {}, "j1"}},
       {mail_event("e1", std::nullopt, "Unmatched", "Nothing alike")},
       {job_of("j1", {"e1"}, "mail_notice")},
       {},
       {},
       {{"e1", {false, false}}},
       kHidden});
  cases.push_back(
      {"an unmatched event over a promotion and an ordinary mail in another, deleted job that "
       "lists it twice: mixed",
       {{"m-a", promotion(), message("Sale", "Shop", "Other text"), {}, "j1"},
        {"m-b", ordinary(), message("Hello", "Ann", "Hi"), {}, "j-old"}},
       {mail_event("e1", std::nullopt, "Unmatched", "Nothing alike")},
       {job_of("j1", {"e1"}, "mail_notice"),
        [] {
          // The event is listed twice and the job is deleted. Neither matters to the lookup: the
          // ordinary mail that this job announced still counts once, and together with the
          // promotion of j1 it makes the event mixed.
          Job old = job_of("j-old", {"e1", "e1"}, "mail_notice");
          old.deleted = true;
          return old;
        }()},
       {},
       {},
       {{"e1", {true, true}}},
       filtered});
  cases.push_back(
      {"verification kinds only hide an unmatched event; a mail without kind beside one is mixed",
       {{"m-a", verification(), message("Code", "Bank", "123456 is your code"), {}, "j1"},
        {"m-b", verification(), message("Code 2", "Bank", "654321 is your code"), {}, "j1"},
        {"m-c", {}, message("Later", "Ann", "Unanalysed"), {}, "j2", {}, "pending"},
        {"m-d", verification(), message("Code 3", "Bank", "111111 is your code"), {}, "j2"}},
       {mail_event("e1", std::nullopt, "Unmatched", "Nothing alike"),
        mail_event("e2", std::nullopt, "Unmatched too", "Nothing alike")},
       {job_of("j1", {"e1", "e2"}, "mail_notice"), job_of("j2", {"e2"}, "mail_notice")},
       {},
       {},
       {{"e1", {false, false}}, {"e2", {true, true}}},
       filtered});
  // The promotion in the ledger is announced by a job that lists neither event, so it has no
  // bearing on them. Events without any mail behind them are kept, and the job needs no new
  // summary.
  cases.push_back({"events of other sources without mail are kept and the job stays as stored",
                   {{"m-a", promotion(), message("Sale", "Shop", "x"), {}, "j-other"}},
                   {other_event("n1", "notification"), other_event("w1", "webhook")},
                   {job_of("j1", {"n1", "w1"}), job_of("j-other", {"e-none"})},
                   {},
                   {},
                   {{"n1", {true, false}}, {"w1", {true, false}}},
                   kUnchanged});
  // "missing" is listed by the job but not stored. It must neither fail the projection nor count
  // as an event that is still there, or the job would be shown with nothing in it.
  cases.push_back({"every event hidden hides the job; missing events are skipped",
                   {{"k-promo", promotion(), message("Sale", "Shop", "Buy")},
                    {"k-code", verification(), message("Code", "Bank", "123456 is your code")}},
                   {mail_event("e1", "k-promo"), mail_event("e2", "k-code")},
                   {job_of("j1", {"e1", "missing", "e2"})},
                   {},
                   {},
                   {{"e1", {false, false}}, {"e2", {false, false}}},
                   kHidden});
  cases.push_back(
      {"the hidden mail after an event without mail is left out, in each job that lists it",
       {{"k-promo", promotion(), message("Sale", "Shop", "Buy")},
        {"k-code", verification(), message("Code", "Bank", "123456 is your code")}},
       {other_event("n1", "notification"), mail_event("e1", "k-promo"), mail_event("e2", "k-code")},
       {job_of("j1", {"n1", "e1"}), job_of("j2", {"n1", "e2"})},
       {},
       {},
       {{"n1", {true, false}}, {"e1", {false, false}}, {"e2", {false, false}}},
       filtered});
  // The difference from the case before last two: nothing was hidden here, there was just nothing
  // to judge, so the job is shown as it is.
  cases.push_back({"a job whose events are all missing stays as stored",
                   {},
                   {},
                   {job_of("j1", {"missing"})},
                   {},
                   {},
                   {},
                   kUnchanged});
  cases.push_back(
      {"a briefing keeps its title when sent back",
       {{"k-promo", promotion(), message("Sale", "Shop", "Buy")},
        {"k-plain", ordinary(), message("Hello", "Ann", "Text")}},
       {mail_event("e1", "k-promo"), mail_event("e2", "k-plain")},
       {job_of("j1", {"e1", "e2"}, "briefing")},
       {},
       {},
       {{"e1", {false, false}}, {"e2", {true, false}}},
       [](Job& job) {
         // The title is saved and put back because filtered() would replace it. A briefing loses
         // its text like other jobs, but not its title.
         const std::string title = job.title;
         filtered(job);
         job.title = title;
       }});
  cases.push_back(
      {"an AI summary over exactly the kept events keeps its text and takes the title",
       {{"k-promo", promotion(), message("Sale", "Shop", "Buy")},
        {"k-plain", ordinary(), message("Hello", "Ann", "Text")}},
       {mail_event("e1", "k-promo"), mail_event("e2", "k-plain")},
       {[] {
         // The job lists e2 twice and its summary covers e2 once. The repeated id does not matter:
         // the summary speaks of just the event that is kept, so its text gives nothing of the
         // promotion away. The stored title might, hence the fixed one.
         Job job = job_of("j1", {"e1", "e2", "e2"});
         job.summary_event_ids = {"e2"};
         return job;
       }()},
       {},
       {},
       {{"e1", {false, false}}, {"e2", {true, false}}},
       [](Job& job) { job.title = std::string(visibility::kFilteredTitle); }});
  cases.push_back(
      {"a summary that is not the AI's is made again even over the kept events",
       {{"k-promo", promotion(), message("Sale", "Shop", "Buy")},
        {"k-plain", ordinary(), message("Hello", "Ann", "Text")}},
       {mail_event("e1", "k-promo"), mail_event("e2", "k-plain")},
       {[] {
         // The summary covers just the kept event, as in the case before, so the mode "local" is
         // the one thing that differs and the reason for making it again.
         Job job = job_of("j1", {"e1", "e2"});
         job.summary_event_ids = {"e2"};
         job.summary_mode = "local";
         return job;
       }()},
       {},
       {},
       {{"e1", {false, false}}, {"e2", {true, false}}},
       filtered});
  cases.push_back(
      {"a speak job is never filtered but expires when stopped past its expiry",
       {{"k-promo", promotion(), message("Sale", "Shop", "Buy")}},
       {mail_event("e1", "k-promo")},
       {[] {
         // The event is a promotion's, yet the job stays. Its expiry at 5 ms is long past, and
         // because it has stopped as failed it is shown as expired, without the wait reason that
         // asked for attention.
         Job job = job_of("j1", {"e1"}, "speak");
         job.status = "failed";
         job.wait_reason = "needs attention";
         job.expires_at = 5;
         return job;
       }()},
       {},
       {},
       {{"e1", {false, false}}},
       [](Job& job) {
         job.status = "expired";
         job.wait_reason.reset();
       }});
  cases.push_back({"a webhook batch takes its members' earlier expiry",
                   {},
                   {},
                   {[] {
                     // The earliest of the job's own 9,000,000,000,000 and the members'
                     // 8,000,000,000,000 and 8,500,000,000,000 wins. The member without expiry
                     // does not count as zero, which would expire the batch at once.
                     Job job = job_of("b1", {}, "webhook_batch");
                     job.expires_at = 9'000'000'000'000;
                     return job;
                   }()},
                   {},
                   {{"b1", {std::nullopt, 8'000'000'000'000, 8'500'000'000'000}}},
                   {},
                   [](Job& job) { job.expires_at = 8'000'000'000'000; }});
  cases.push_back({"a webhook batch without expiry of its own takes the batch's",
                   {},
                   {},
                   {job_of("b1", {}, "webhook_batch")},
                   {},
                   {{"b1", {8'000'000'000'000}}},
                   {},
                   [](Job& job) { job.expires_at = 8'000'000'000'000; }});
  cases.push_back({"a replay of a webhook batch keeps its own expiry",
                   {},
                   {},
                   {[] {
                     // The batch with the same id expires earlier, but a job that replays another
                     // one does not take its members' expiry.
                     Job job = job_of("b1", {}, "webhook_batch");
                     job.replay_of = "b0";
                     job.expires_at = 9'000'000'000'000;
                     return job;
                   }()},
                   {},
                   {{"b1", {8'000'000'000'000}}},
                   {},
                   kUnchanged});

  // Review summary jobs.
  const auto review_job = [](const std::string& id) {
    // A review job lists no events. Which mail it stands for is found through the run it is tied
    // to, so its visibility follows the members of that run.
    Job job = job_of(id, {}, "mail_review");
    job.source_id = "local-ui";
    job.title = "本次邮件回顾";
    job.summary_mode = "review";
    return job;
  };
  // The mails hidden are still counted as reviewed, as the detail text
  // counts them, and said to be left out.
  cases.push_back(
      {"a review job is summarised again from its remaining members",
       {{"r-plain", ordinary(), message("Invoice", "Ann <ann@example.com>", "Pay")},
        {"r-late", ordinary(), message("Sale", "Shop", "Buy"), {}, {}, "promotion"},
        {"r-code", verification(), message("Code", "Bank", "123456 is your code")}},
       {},
       {review_job("rj")},
       {{review_run("run-1", "zh"), {"r-plain", "r-late", "r-code"}, "rj"}},
       {},
       {},
       [](Job& job) {
         // Three members, of which r-late is hidden by its stored kind and r-code by its analysis:
         // the text says 3 reviewed and 2 not read out. The 1 not analysed is the run's own failed
         // count. Just r-plain is left to be summarised.
         job.text =
             "回顾了2024-01-01至2024-01-31的3封邮件。其中2封为推广或验证码邮件，不播报。其中另有1封暂未能分析。\n在"
             "2024-01-01的历史邮件中，收到署名 Sender 的邮件，里面说：A note。";
         job.summary_mode = "filtered";
       }});
  cases.push_back({"a review job found through its alias, none of whose members is hidden",
                   {{"r-plain", ordinary(), message("Invoice", "Ann", "Pay")}},
                   {},
                   {review_job("rj")},
                   {{review_run("run-1", "zh"), {"r-plain"}, "rj", "mail_review_delivery_alias"}},
                   {},
                   {},
                   kUnchanged});
  cases.push_back(
      {"a review replay whose members are all hidden is hidden",
       {{"r-promo", promotion(), message("Sale", "Shop", "Buy")},
        {"r-late", ordinary(), message("Hello", "Ann", "Hi"), {}, {}, "verification"}},
       {},
       {review_job("rj")},
       {{review_run("run-1", "zh"), {"r-promo", "r-late"}, "rj", "mail_review_replays"}},
       {},
       {},
       kHidden});
  for (const auto& [language, text] :
       std::vector<std::pair<std::string, std::string>>{
           {"en", std::string(visibility::kHiddenReviewTextEnglish)},
           {"ja", std::string(visibility::kHiddenReviewText)},
           {"zh", std::string(visibility::kHiddenReviewText)}}) {
    // The kept member has an analysis but no stored message, so nothing is
    // left to summarise.
    Analysis kept_analysis = ordinary();
    // The kept member's analysis is put in the language of the run, so a language that differs
    // cannot be why there is nothing to summarise. English gets its own fixed text, while Japanese
    // and Chinese share the other.
    kept_analysis.output_language = language;
    cases.push_back({"a review job with nothing to summarise gets the fixed text in " + language,
                     {{"r-bare", kept_analysis},
                      {"r-promo", promotion(), message("Sale", "Shop", "Buy"), {}, {}, "promotion"}},
                     {},
                     {review_job("rj")},
                     {{review_run("run-1", language), {"r-bare", "r-promo"}, "rj"}},
                     {},
                     {},
                     [text](Job& job) {
                       job.text = text;
                       job.summary_mode = "filtered";
                     }});
  }
  // The job is a review by its kind, but no table ties it to a run, so there are no members to
  // judge.
  cases.push_back({"a review job without delivery record stays as stored",
                   {},
                   {},
                   {review_job("rj")},
                   {},
                   {},
                   {},
                   kUnchanged});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the tables between cases, since the cases reuse the same ids. Members, deliveries,
    // aliases and replays go before the runs they belong to, and batch members before their
    // batches, so no row is left pointing at one that is gone.
    sql("DELETE FROM jobs; DELETE FROM events; DELETE FROM mail_visibility; DELETE FROM "
        "mail_review_members; DELETE FROM mail_review_delivery; DELETE FROM "
        "mail_review_delivery_alias; DELETE FROM mail_review_replays; DELETE FROM mail_reviews; "
        "DELETE FROM mail_ledger; DELETE FROM external_batch_members; DELETE FROM "
        "external_batches;");
    seed(c);
    const Job& stored_job = c.jobs.front();
    // Projects the job as read back from the store, so a field that changes on the way in and out
    // cannot pass for a change made by the projection.
    auto projected = project(stored(stored_job.id));
    ASSERT_TRUE(projected) << projected.error().message;
    // With the reach of a pass over many jobs, the same answer.
    auto reached = on_thread([job = stored(stored_job.id)](db::Connection& conn) -> Result<std::optional<Job>> {
      auto reach = visibility::reach(conn);
      if (!reach) return fail(std::move(reach.error()));
      return visibility::project(conn, job, *reach);
    });
    ASSERT_TRUE(reached) << reached.error().message;
    EXPECT_EQ(*reached, *projected);
    // projected_status answers without building the whole job. It has to agree on both questions:
    // whether the job is shown, and with which status.
    auto status = on_thread([job = stored(stored_job.id)](db::Connection& conn) {
      return visibility::projected_status(conn, job);
    });
    ASSERT_TRUE(status) << status.error().message;
    EXPECT_EQ(status->has_value(), projected->has_value());
    if (*status && *projected) {
      EXPECT_EQ(**status, (*projected)->status);
    }
    if (!c.change) {
      EXPECT_FALSE(*projected);
    } else {
      // The expectation starts from the stored job and applies the case's change, so fields the
      // change does not touch must come through as they were stored.
      Job expected = stored(stored_job.id);
      (*c.change)(expected);
      ASSERT_TRUE(*projected);
      EXPECT_EQ(**projected, expected) << (*projected)->to_text() << "\n" << expected.to_text();
    }
    // The kept events in the order the job lists them, repeats included: for a job listing e1, e2,
    // e2 with e1 hidden this gives e2, e2. Ids that are not stored have no entry and fall out.
    std::vector<std::string> visible_expected;
    for (const std::string& id : stored_job.event_ids) {
      auto at = c.expected_events.find(id);
      if (at != c.expected_events.end() && at->second.keep) visible_expected.push_back(id);
    }
    // A speak job is shown whatever its events are, and a review job is judged by its members, so
    // for these two kinds the list of visible events is not compared.
    if (stored_job.kind != "mail_review" && stored_job.kind != "speak") {
      auto visible = on_thread([job = stored_job](db::Connection& conn) {
        return visibility::visible_event_ids(conn, job);
      });
      ASSERT_TRUE(visible) << visible.error().message;
      EXPECT_EQ(*visible, visible_expected);
    }
    for (const EventRecord& event : c.events) {
      auto at = c.expected_events.find(event.id);
      // A stored event without an expectation is a gap in the case and ends the test, instead of
      // being passed over.
      ASSERT_NE(at, c.expected_events.end()) << event.id;
      auto seen = on_thread([event](db::Connection& conn) -> Result<std::pair<bool, bool>> {
        auto keep = visibility::keep_event(conn, event);
        if (!keep) return fail(std::move(keep.error()));
        auto mixed = visibility::mixed_unknown(conn, event);
        if (!mixed) return fail(std::move(mixed.error()));
        return std::pair(*keep, *mixed);
      });
      ASSERT_TRUE(seen) << seen.error().message;
      EXPECT_EQ(seen->first, at->second.keep) << event.id;
      EXPECT_EQ(seen->second, at->second.mixed) << event.id;
      expect_lookups_as_written(event, c.name);
    }
    // The lists of the delivery and summary passes show the case's jobs
    // as each shows on its own: all queued, then all waiting for their
    // summary as replays (which the delivery takes as well).
    for (const auto& [status, replay] : {std::pair<std::string, bool>{"queued", false}, {"pending_summary", true}}) {
      // Changes a copy of each job and stores it over the same id, so the second round rewrites
      // the jobs of the first.
      for (Job job : c.jobs) {
        job.status = status;
        if (replay) job.replay_of = "j-replayed";
        put(job);
      }
      expect_lists_as_plain(c.name + ", " + status);
    }
  }
}

TEST_F(MailVisibility, APromotionsQueuedJobIsNeitherListedCountedTakenNorShown) {
  sql("INSERT INTO sources(id,data) VALUES('src','{\"kind\":\"mail\",\"enabled\":true}')");
  add({"k-promo", promotion(), message("Sale", "Shop", "Buy")});
  add({"k-plain", ordinary(), message("Invoice", "Ann", "Pay")});
  put_event(mail_event("e-promo", "k-promo"));
  put_event(mail_event("e-plain", "k-plain"));
  Job promo = job_of("j-promo", {"e-promo"}, "mail_notice");
  Job plain = job_of("j-plain", {"e-plain"}, "mail_notice");
  // The same creation time for both, so which one is listed cannot depend on their age.
  promo.created_at = plain.created_at = 1000;
  put(promo);
  put(plain);

  auto page = await(db().list_messages(control::params::MessageQuery{}));
  ASSERT_TRUE(page) << page.error().message;
  ASSERT_EQ(page->items.size(), 1u);
  // The mail's kind is checked when the page is built: the promotion's job is stored and queued
  // like the other one, but takes no place among the items.
  EXPECT_EQ(page->items.front().id, "j-plain");

  auto counts = await(db().message_counts());
  ASSERT_TRUE(counts) << counts.error().message;
  EXPECT_EQ(counts->total, 1u);
  // The counts must agree with the list. Counting the hidden job would announce a message that the
  // list does not show.
  EXPECT_EQ(counts->queued, 1u);

  auto pending = await(db().pending_summary_jobs());
  ASSERT_TRUE(pending) << pending.error().message;
  ASSERT_EQ(pending->size(), 1u);
  EXPECT_EQ(pending->front().id, "j-plain");

  auto hidden = await(db().job("j-promo"));
  // Asking for the hidden job by its id gives an error that names the reason, not an empty answer,
  // so a caller can tell it from a job that was never there.
  ASSERT_FALSE(hidden);
  EXPECT_EQ(hidden.error().message, storage::db::jobs_store::kHiddenByMailType);
  auto shown = await(db().job("j-plain"));
  ASSERT_TRUE(shown) << shown.error().message;
  EXPECT_EQ(shown->title, plain.title);
}

// The snapshot's full event list keeps out the events of promotions and
// verification-code mails, as the job views do, and shows an event whose
// mail cannot be told by its placeholder.
TEST_F(MailVisibility, TheSnapshotEventsLeaveOutHiddenMail) {
  add({"k-promo", promotion(), message("Sale", "Shop", "Buy")});
  add({"k-code", verification(), message("Code", "Bank", "123456 is your code")});
  add({"k-plain", ordinary(), message("Invoice", "Ann", "Pay")});
  // Two mails with the same subject and body, one a promotion and one ordinary, both announced by
  // j-mixed. The event without identity fits both, so its mail cannot be told.
  add({"m-a", promotion(), message("Sale", "Shop", "Big sale today"), {}, "j-mixed"});
  add({"m-b", ordinary(), message("Sale", "Shop", "Big sale today"), {}, "j-mixed"});
  EventRecord promo = mail_event("e-promo", "k-promo");
  EventRecord code = mail_event("e-code", "k-code");
  EventRecord plain = mail_event("e-plain", "k-plain");
  EventRecord mixed = mail_event("e-mixed", std::nullopt, "Sale", kSenderBody);
  EventRecord other = other_event("e-other", "webhook");
  int at = 0;
  for (EventRecord* event : {&promo, &code, &plain, &mixed, &other}) {
    // Creation times 1000, 1010, 1020, 1030 and 1040 in the order of the list, so the expected
    // order has no ties.
    event->created_at = 1000 + 10 * at++;
    put_event(*event);
  }
  put(job_of("j-promo", {"e-promo"}, "mail_notice"));
  put(job_of("j-code", {"e-code"}, "mail_notice"));
  // Lists the promotion's event beside its own. The snapshot goes by the event, so being listed in
  // a job that is shown does not bring e-promo back.
  put(job_of("j-plain", {"e-plain", "e-promo"}, "mail_notice"));
  put(job_of("j-mixed", {"e-mixed"}, "mail_notice"));
  put(job_of("j-other", {"e-other"}));

  auto events = await(db().snapshot_events());
  ASSERT_TRUE(events) << events.error().message;
  std::vector<std::string> shown;
  for (const EventRecord& event : *events) {
    shown.push_back(event.id + " " + event.title + " | " + event.body);
  }
  // Newest first: e-other at 1040, e-mixed at 1030, e-plain at 1020. The events at 1000 and 1010
  // are hidden. The mixed one keeps its id and place but gets a placeholder title and body,
  // because its own text may be the promotion's.
  EXPECT_EQ(shown, (std::vector<std::string>{
                       "e-other " + other.title + " | " + other.body,
                       "e-mixed " + std::string(db::jobs_store::kHistoricalMailTitle) + " | " +
                           std::string(db::jobs_store::kHistoricalMailBody),
                       "e-plain " + plain.title + " | " + plain.body}));
}

TEST_F(MailVisibility, AnEventOfAMailSourceIsToldByTheSourceWhenItCarriesNoKind) {
  sql("INSERT INTO sources(id,data) VALUES('mailbox','{\"kind\":\"mail\"}'),"
      "('feed','{\"kind\":\"webhook\"}')");
  // A promotion whose kind is not stored: only the event's own mail tells.
  add({"k-promo", promotion(), message("Sale", "Shop", "Buy")});
  // Removes the kind that add() recorded, so the decision has to come from the ledger's analysis.
  sql("DELETE FROM mail_visibility");
  for (const auto& [source, kept] : std::vector<std::pair<std::string, bool>>{
           {"mailbox", false}, {"feed", true}, {"gone", true}}) {
    EventRecord event = mail_event("e1", "k-promo");
    // With no kind on the event itself, the stored source decides. Only "mailbox" is a mail
    // source, so only there do the mail rules hide the event. "gone" has no source row, and its
    // event is kept.
    event.source_kind.clear();
    event.source_id = source;
    auto keep = on_thread([event](db::Connection& c) { return visibility::keep_event(c, event); });
    ASSERT_TRUE(keep) << keep.error().message;
    EXPECT_EQ(*keep, kept) << source;
  }
}

TEST_F(MailVisibility, FailuresOfTheStoreEndTheProjection) {
  // A review job whose run row is gone.
  Job review = job_of("rj", {}, "mail_review");
  put(review);
  // Foreign keys are switched off for this one insert, because the store would otherwise refuse a
  // delivery that points at a run that does not exist. They are on again before the projection
  // runs.
  sql("PRAGMA foreign_keys=OFF; INSERT INTO mail_review_delivery(run_id,job_id) VALUES('gone','rj');"
      " PRAGMA foreign_keys=ON;");
  auto missing_run = project(review);
  ASSERT_FALSE(missing_run);
  // The missing run ends the projection with an error. The last part of this test shows the other
  // side: a run that exists but does not read is tolerated.
  EXPECT_EQ(missing_run.error().message, db::kNoRows);

  // An event whose stored data does not read.
  sql("INSERT INTO events VALUES('bad','src',1,'{not json')");
  // An event that is not stored is skipped, but one that is stored and does not parse is an error:
  // what it holds is unknown, so the job cannot be judged.
  auto bad_event = project(job_of("j1", {"bad"}));
  EXPECT_FALSE(bad_event);

  // A review run whose data does not read shows the job as stored.
  sql("DELETE FROM mail_review_delivery; INSERT INTO mail_reviews VALUES('run-x','mail',1,'[]');"
      "INSERT INTO mail_review_delivery(run_id,job_id) VALUES('run-x','rj');");
  auto unreadable_run = project(review);
  ASSERT_TRUE(unreadable_run) << unreadable_run.error().message;
  ASSERT_TRUE(*unreadable_run);
  // The data "[]" is valid JSON but no run record. The job then comes back as it was stored, with
  // neither an error nor a filtered text.
  EXPECT_EQ(**unreadable_run, review);
}

// The reach of a few events holds each of them exactly when the whole
// reach does: listed by a job a ledger row announced, or naming the mail
// of an analysed or classified ledger row.
TEST_F(MailVisibility, TheReachOfAFewEventsHoldsWhatTheWholeReachHoldsOfThem) {
  Mail analysed{"k-done", ordinary()};
  // Holds an analysis but is still pending, and it gets no kind that would hide it, so its event
  // stays outside the reach.
  Mail pending{"k-pending", ordinary()};
  pending.state = "pending";
  // State "done" without an analysis. The state by itself does not bring a mail into the reach.
  Mail unanalysed{"k-unanalysed"};
  Mail classified{"k-classified"};
  // The opposite of the mail before: not analysed, but with a stored kind, which is enough.
  classified.state = "pending";
  classified.kind = "mixed";
  Mail announcing{"k-announcing"};
  announcing.state = "pending";
  announcing.notification_job = "notice";
  for (const Mail* mail : {&analysed, &pending, &unanalysed, &classified, &announcing}) add(*mail);
  const struct {
    const char* event;
    std::optional<std::string> identity;
    bool held;
  } cases[] = {
      {"of-analysed", "k-done", true},
      {"of-pending", "k-pending", false},
      {"of-unanalysed", "k-unanalysed", false},
      {"of-classified", "k-classified", true},
      {"of-no-ledger-row", "k-none", false},
      {"announced", std::nullopt, true},
      {"of-no-mail", std::nullopt, false},
  };
  std::vector<std::string> asked;
  for (const auto& c : cases) {
    put_event(mail_event(c.event, c.identity));
    asked.push_back(c.event);
  }
  // The ledger row "k-announcing" names this job, so the event it lists is in the reach without a
  // mail identity. The job "other" on the next line is named by no ledger row, and its event is
  // not.
  put(job_of("notice", {"announced"}, "mail_notice"));
  put(job_of("other", {"of-no-mail"}));
  // An id without a stored event is asked for as well. It must neither fail the lookup nor turn up
  // in the answer.
  asked.push_back("never-stored");
  auto reaches = on_thread([asked](db::Connection& c) -> Result<std::pair<visibility::Reach, visibility::Reach>> {
    auto whole = visibility::reach(c);
    if (!whole) return fail(std::move(whole.error()));
    auto own = visibility::reach_of(c, asked);
    if (!own) return fail(std::move(own.error()));
    return std::pair(std::move(*whole), std::move(*own));
  });
  ASSERT_TRUE(reaches) << reaches.error().message;
  const auto& [whole, own] = *reaches;
  for (const auto& c : cases) {
    EXPECT_EQ(own.events.contains(c.event), c.held) << c.event;
    EXPECT_EQ(whole.events.contains(c.event), c.held) << c.event;
  }
  EXPECT_FALSE(own.events.contains("never-stored"));
  // Three of the eight ids asked for: of-analysed, of-classified and announced. The size shows
  // that nothing beyond the ids asked for was added.
  EXPECT_EQ(own.events.size(), 3U);
}

TEST_F(MailVisibility, TheJobEventTableFollowsEveryWriterOfJobs) {
  const std::string pairs = "SELECT job_id||':'||event_id FROM job_events ORDER BY 1";
  put(job_of("a", {"e1", "e2", "e1"}));
  put(job_of("b", {"e2"}));
  EXPECT_EQ(rows(pairs), (std::vector<std::string>{"a:e1", "a:e2", "b:e2"}));
  // Rewritten through write_job, through SQL, and deleted.
  put(job_of("a", {"e3", "e3"}));
  // A list of a text, a number and a nested array. The number is dropped, while the nested array
  // stays, because json_each gives an array as its JSON text.
  sql("UPDATE jobs SET data=json_set(data,'$.event_ids',json('[\"e4\",5,[\"e5\"]]')) WHERE id='b'");
  // The array's text sorts before "e4" because "[" comes before small letters. Job a listed e3
  // twice and has one row for it.
  EXPECT_EQ(rows(pairs), (std::vector<std::string>{"a:e3", "b:[\"e5\"]", "b:e4"}));
  sql("DELETE FROM jobs WHERE id='a'");
  EXPECT_EQ(rows(pairs), (std::vector<std::string>{"b:[\"e5\"]", "b:e4"}));
}

TEST_F(MailVisibility, TheJobEventTableIsFilledWhenAnOlderDatabaseOpens) {
  // A database from before the table: rows written without the triggers,
  // and without the count log's triggers of the ledger, the kinds and the
  // notification jobs, which came after it and read it.
  sql("DROP TRIGGER job_events_insert; DROP TRIGGER job_events_update; DROP TRIGGER "
      "job_events_delete; DROP TABLE job_events;");
  // These triggers read job_events, so writing jobs after its table is dropped would fail as long
  // as they exist.
  for (const char* table : {"mail_ledger", "mail_visibility"}) {
    for (const char* write : {"insert", "update", "delete"}) {
      sql(std::string("DROP TRIGGER job_count_") + table + "_" + write + ";");
    }
  }
  for (const char* write : {"replace", "insert", "update", "delete"}) {
    sql(std::string("DROP TRIGGER job_count_notification_") + write + ";");
  }
  put(job_of("a", {"e1", "e2"}));
  put(job_of("b", {"e2", "e2"}));
  // The table and its triggers are made when the file is opened, so the store has to close and
  // open it again for the older shape to be noticed.
  close_database(*handle_);
  handle_.emplace(open_database(file()));
  EXPECT_EQ(rows("SELECT job_id||':'||event_id FROM job_events ORDER BY 1"),
            (std::vector<std::string>{"a:e1", "a:e2", "b:e2"}));
  // Kept from then on.
  put(job_of("c", {"e9"}));
  EXPECT_EQ(value("SELECT event_id FROM job_events WHERE job_id='c'"), "e9");
  // A later opening leaves it as it is.
  sql("DELETE FROM job_events WHERE job_id='a'");
  close_database(*handle_);
  handle_.emplace(open_database(file()));
  EXPECT_EQ(value("SELECT COUNT(*) FROM job_events WHERE job_id='a'"), "0");
}

TEST_F(MailVisibility, AJobsEventRowsAreRewrittenOnlyWhenItsListChanges) {
  // A store from before the guard: on opening, the trigger is guarded.
  sql(kUnguardedEventsUpdate);
  close_database(*handle_);
  handle_.emplace(open_database(file()));
  // The guard in the trigger's text starts with the comparison of ids, followed by that of the
  // lists. A trigger without it is replaced at the opening.
  EXPECT_NE(value("SELECT sql FROM sqlite_master WHERE name='job_events_update'").find("WHEN OLD.id IS NOT NEW.id"),
            std::string::npos);
  put(job_of("a", {"e1", "e2"}));
  // A stray row shows whether a write rewrote the job's rows.
  const auto stray = [&] { sql("INSERT OR IGNORE INTO job_events VALUES('a','stray')"); };
  struct Case {
    const char* write;
    std::vector<std::string> rows;
  };
  // The order matters, as each write starts from the list the one before it left behind: after the
  // third write job a lists e2 and e3, and the fourth stores that same text as a string instead of
  // an array.
  const Case cases[] = {
      // The document changes, the list does not: the rows stay.
      {"UPDATE jobs SET data=json_set(data,'$.status','failed') WHERE id='a'", {"a:e1", "a:e2", "a:stray"}},
      {"UPDATE jobs SET data=json_set(data,'$.event_ids',json('[\"e1\", \"e2\"]')) WHERE id='a'",
       {"a:e1", "a:e2", "a:stray"}},
      // The list changes: the rows follow it.
      {"UPDATE jobs SET data=json_set(data,'$.event_ids',json('[\"e2\",\"e3\"]')) WHERE id='a'", {"a:e2", "a:e3"}},
      // The same text as a string instead of an array is another list.
      {"UPDATE jobs SET data=json_set(data,'$.event_ids','[\"e2\",\"e3\"]') WHERE id='a'", {"a:[\"e2\",\"e3\"]"}},
      {"UPDATE jobs SET data=json_remove(data,'$.event_ids') WHERE id='a'", {}},
      {"UPDATE jobs SET data=json_object('id','a','event_ids',json_array('e4')) WHERE id='a'", {"a:e4"}},
      // Another id takes the rows along, its list kept.
      {"UPDATE jobs SET id='b',data=json_set(data,'$.id','b') WHERE id='a'", {"b:e4"}},
  };
  for (const Case& c : cases) {
    // Put in anew for each write. If the trigger rewrites the job's rows, the stray goes with
    // them; if it stays, the trigger did not act.
    stray();
    sql(c.write);
    EXPECT_EQ(rows(kListedEventsKept), c.rows) << c.write;
    // The writes that leave the rows alone leave the stray as well, so it is removed by hand
    // before the next case.
    sql("DELETE FROM job_events WHERE event_id='stray'");
    // The last write renames the job to b. Giving the name back keeps the cases starting from job
    // a; for the others this changes nothing.
    sql("UPDATE jobs SET id='a',data=json_set(data,'$.id','a') WHERE id='b'");
  }
  // A later opening leaves the guarded trigger as it is.
  const std::string guarded = value("SELECT sql FROM sqlite_master WHERE name='job_events_update'");
  close_database(*handle_);
  handle_.emplace(open_database(file()));
  EXPECT_EQ(value("SELECT sql FROM sqlite_master WHERE name='job_events_update'"), guarded);
}

// The counters kept from the log of changed jobs agree, after every change
// of a random walk, with the full count: every message row projected and
// recorded. The walk writes jobs (their flags, statuses, expiries and event
// lists, replays and deletions, also from another connection), events,
// ledger rows with their kinds and notification jobs, briefing members,
// batch members and review runs. After each change every job's projection
// with the reach of a pass over many jobs (and with the reach of its own
// events alone), and its projected status, agree
// with its plain projection, the delivery and summary passes' lists (with
// mail decisions coming and going) agree with their plain reading, and a
// count made again from every job (the cache emptied, as after a start)
// agrees too, read from the counted fields the triggers keep, which agree
// with the jobs' documents; every 25 changes the count after reopening the
// file agrees, every other time with a file from before the counted fields.
TEST_F(MailVisibility, CountsKeptFromTheLogAgreeWithTheFullCountAfterEveryChange) {
  // A fixed seed, so the drawn changes come in the same sequence on each run and a failing step
  // can be found again.
  std::mt19937 random(30);
  // A number from 0 to n-1.
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const std::int64_t now = domain::model::now_ms();
  // Few events and jobs on purpose: 300 changes over ten events and twelve jobs hit the same rows
  // again and again, which is where an out-of-date count would show.
  constexpr int kEvents = 10;
  constexpr int kJobs = 12;
  const auto event_id = [](int i) { return "e" + std::to_string(i); };
  const auto job_id = [](int i) { return "j" + std::to_string(i); };
  // Each of three kinds of event with equal chance: tied to a mail by key, to be matched by text,
  // or no mail at all. The keys run from k0 to k3, and k3 has no ledger row at the start.
  const auto random_event = [&](int i) {
    switch (pick(3)) {
      case 0:
        return mail_event(event_id(i), "k" + std::to_string(pick(4)));
      case 1:
        return mail_event(event_id(i), std::nullopt, pick(2) ? "Sale" : "Note", kSenderBody);
      default:
        return other_event(event_id(i), "webhook");
    }
  };
  const char* const kStatuses[] = {"queued", "failed", "interrupted", "playing", "completed",
                                   "pending_summary", "paused", "expired"};
  const auto random_job = [&](int i) {
    std::vector<std::string> events;
    // None to three events, drawn with repeats, so empty lists and lists naming an event twice
    // occur too.
    for (int n = pick(4); n > 0; --n) events.push_back(event_id(pick(kEvents)));
    const char* kinds[] = {"event", "event", "mail_review", "webhook_batch", "briefing", "speak"};
    Job job = job_of(job_id(i), events, kinds[pick(6)]);
    job.status = kStatuses[pick(8)];
    job.handled = pick(5) == 0;
    job.archived = pick(6) == 0;
    job.deleted = pick(10) == 0;
    if (pick(8) == 0) job.replay_of = job_id(pick(kJobs));
    // A third of the jobs expire, either a minute ago or in an hour and more. Nothing lies close
    // to now, so no job runs out between two counts that are compared.
    if (pick(3) == 0) job.expires_at = pick(2) ? now - 60'000 : now + 3'600'000 + pick(1000);
    // Half of the jobs have a summary that covers none of their events, so losing a mail can lead
    // to a filtered job in different ways.
    if (pick(2)) job.summary_event_ids = {};
    return job;
  };
  const auto random_mail = [&](int n) {
    Mail mail{"m" + std::to_string(n)};
    // Some keys begin like an event's identity but carry the number too, for example "k2-7". They
    // stay unique and match no event by key, since a key has to be equal as a whole.
    if (pick(3) == 0) mail.key = "k" + std::to_string(pick(4)) + "-" + std::to_string(n);
    // Half of the mails are promotions, a quarter carry codes and a quarter are ordinary.
    mail.analysis = pick(2) ? promotion() : (pick(2) ? verification() : ordinary());
    mail.message = message(pick(2) ? "Sale" : "Note", "Shop <deals@shop.example>", "Big sale today");
    if (pick(2)) mail.notification_job = job_id(pick(kJobs));
    return mail;
  };
  add(Mail{"k0", promotion(), message("Sale", "Shop", "Buy")});
  add(Mail{"k1", ordinary(), message("Note", "Friend", "Hello")});
  add(Mail{"k2", verification(), message("Login", "Bank", "Code 1234")});
  for (int i = 0; i < kEvents; ++i) put_event(random_event(i));
  for (int i = 0; i < kJobs; ++i) put(random_job(i));

  const auto full_count = [&]() {
    return on_thread([](db::Connection& c) -> Result<db::queries::MessageCounts> {
      db::queries::MessageCounts counts;
      auto agents =
          db::query_nullable_integer(c, "SELECT count(*) FROM agent_activity WHERE pending=1", {});
      if (!agents) return fail(std::move(agents.error()));
      counts.agent_pending = static_cast<std::uint64_t>(agents->value_or(0));
      // The jobs that count as messages: deleted jobs, replays and members of a briefing are left
      // out before the projection is asked.
      auto statement = db::Statement::prepare(
          c, "SELECT data FROM jobs WHERE COALESCE(json_extract(data,'$.deleted'),0)=0 AND "
             "json_extract(data,'$.replay_of') IS NULL AND NOT EXISTS(SELECT 1 FROM "
             "briefing_members bm WHERE bm.original_job_id=jobs.id)");
      if (!statement) return fail(std::move(statement.error()));
      // Read once, so the whole count judges expiry at one moment.
      const std::int64_t at = domain::model::now_ms();
      for (;;) {
        auto row = statement->step();
        if (!row) return fail(std::move(row.error()));
        if (!*row) return counts;
        auto data = statement->text(0);
        if (!data) return fail(std::move(data.error()));
        auto job = Job::from_text(*data);
        if (!job) return fail(std::move(job.error()));
        auto projected = visibility::project(c, *job);
        if (!projected) return fail(std::move(projected.error()));
        // Hidden jobs are projected to nothing and are not recorded.
        if (*projected) counts.record(**projected, at);
      }
    });
  };

  // Every job projected with the reach read once, as a pass over many jobs
  // does, against its plain projection: the first job whose answers differ.
  const auto reach_disagrees = [&]() {
    return on_thread([](db::Connection& c) -> Result<std::string> {
      auto reach = visibility::reach(c);
      if (!reach) return fail(std::move(reach.error()));
      auto statement = db::Statement::prepare(c, "SELECT data FROM jobs ORDER BY id");
      if (!statement) return fail(std::move(statement.error()));
      for (;;) {
        auto row = statement->step();
        if (!row) return fail(std::move(row.error()));
        // The empty text stands for agreement on all jobs, so the caller can compare with "" and a
        // failure prints the job at fault.
        if (!*row) return std::string();
        auto data = statement->text(0);
        if (!data) return fail(std::move(data.error()));
        auto job = Job::from_text(*data);
        if (!job) return fail(std::move(job.error()));
        auto plain = visibility::project(c, *job);
        auto reached = visibility::project(c, *job, *reach);
        // Checks first that both succeeded or both failed, then the answers. A job whose
        // projection fails the same way in both is no difference.
        if (plain.has_value() != reached.has_value() || (plain && *plain != *reached)) return job->id;
        // The reach of the job's own events holds of them what the whole
        // reach holds, and projects the job alike.
        auto own = visibility::reach_of(c, job->event_ids);
        if (!own) return fail(std::move(own.error()));
        for (const std::string& event : job->event_ids) {
          // The reach of a few events may leave out other events, but on the job's own ones it has
          // to give the same answer as the whole reach.
          if (own->events.contains(event) != reach->events.contains(event)) return job->id + " (own reach)";
        }
        auto owned = visibility::project(c, *job, *own);
        if (plain.has_value() != owned.has_value() || (plain && *plain != *owned)) return job->id + " (own reach)";
        auto status = visibility::projected_status(c, *job);
        if (plain.has_value() != status.has_value()) return job->id + " (status)";
        if (plain && (plain->has_value() != status->has_value() ||
                      (*plain && (*plain)->status != **status))) {
          return job->id + " (status)";
        }
      }
    });
  };

  // The jobs of the mail history read in pieces of each size below, from
  // the start to the end, against those of the whole reach: the first
  // size whose walk holds other jobs, with the jobs of both.
  const auto pieces_disagree = [&]() {
    return on_thread([](db::Connection& c) -> Result<std::string> {
      auto reach = visibility::reach(c);
      if (!reach) return fail(std::move(reach.error()));
      auto changed = visibility::changed_jobs(c, *reach);
      if (!changed) return fail(std::move(changed.error()));
      // As a set, because order and repeats do not matter here, just which jobs are named.
      const std::set<std::string> whole(changed->begin(), changed->end());
      const auto listed = [](const std::set<std::string>& jobs) {
        std::string out;
        for (const auto& id : jobs) out += " " + id;
        return out;
      };
      // With pieces of 1 the walk stops after each step, which tries each place where a cursor can
      // be left and taken up. Pieces of 64 can pass from one part of the walk to the next within a
      // single call.
      for (const std::size_t limit : {1, 2, 5, 64}) {
        visibility::ChangedCursor cursor;
        std::set<std::string> walked;
        for (int pieces = 0; cursor.part != visibility::ChangedCursor::Part::done; ++pieces) {
          // A cursor that makes no progress would loop forever. This many pieces is far more than
          // the small data here can need.
          if (pieces > 10'000) return "pieces of " + std::to_string(limit) + ": no end";
          auto piece = visibility::changed_jobs_piece(c, cursor, limit);
          if (!piece) return fail(std::move(piece.error()));
          // A job may be named in more than one piece, so the pieces are joined as a set.
          walked.insert(piece->begin(), piece->end());
        }
        if (walked != whole) {
          return "pieces of " + std::to_string(limit) + ":" + listed(walked) + "; whole:" + listed(whole);
        }
      }
      return std::string();
    });
  };

  // Mail decisions come and go beside the walk (their own sequence, so
  // the walk's changes stay as they were).
  std::mt19937 deciding(31);
  std::mt19937 listing(32);

  // Counters that are never set back, so new ledger keys and run ids do not repeat.
  int mails = 0;
  int runs = 0;
  for (int step = 0; step < 300; ++step) {
    std::string change;
    // Ten draws: three write a job, two a review run, and the other five kinds of change get one
    // each.
    switch (pick(10)) {
      case 0:
      case 1:
      case 2: {
        const Job job = random_job(pick(kJobs));
        change = "job " + job.id;
        put(job);
        break;
      }
      case 3: {
        const int i = pick(kJobs);
        change = "another connection edits " + job_id(i);
        // This connection goes past the store's own code, so the triggers in the file are the sole
        // way for the change to reach the log.
        auto other = raw_connection(file());
        exec(other, "UPDATE jobs SET data=json_set(data,'$.status','failed','$.handled',json('" +
                        std::string(pick(2) ? "true" : "false") + "')) WHERE id='" + job_id(i) + "'");
        // Now and then its list of events too (its own sequence, so that
        // the walk's changes stay as they were): the same, another, or
        // one more.
        const std::string list = "[\"" + event_id(static_cast<int>(listing() % kEvents)) + "\"]";
        // Four equal chances: the same list written again, a list of one event, one event more at
        // the end, or no change to the list. The first must leave the event rows alone, the next
        // two must rewrite them.
        switch (listing() % 4) {
          case 0:
            exec(other, "UPDATE jobs SET data=json_set(data,'$.event_ids',json(data->'$.event_ids')) WHERE id='" +
                            job_id(i) + "'");
            break;
          case 1:
            exec(other, "UPDATE jobs SET data=json_set(data,'$.event_ids',json('" + list + "')) WHERE id='" +
                            job_id(i) + "'");
            break;
          case 2:
            exec(other, "UPDATE jobs SET data=json_set(data,'$.event_ids',json_insert(COALESCE(data->'$.event_ids',"
                        "'[]'),'$[#]','" + event_id(static_cast<int>(listing() % kEvents)) + "')) WHERE id='" +
                            job_id(i) + "'");
            break;
          default:
            break;
        }
        break;
      }
      case 4: {
        const EventRecord event = random_event(pick(kEvents));
        change = "event " + event.id;
        // Replaces an event under an id that jobs already list, which can hide or show those jobs
        // without a write to them.
        put_event(event);
        break;
      }
      case 5: {
        const Mail mail = random_mail(mails++);
        change = "mail " + mail.key;
        add(mail);
        break;
      }
      case 6: {
        change = "ledger notification job";
        // The database picks the row, not the seeded generator, so which mail moves can differ
        // between two runs of the test.
        sql("UPDATE mail_ledger SET notification_job=" + quoted(job_id(pick(kJobs))) +
            " WHERE key IN (SELECT key FROM mail_ledger ORDER BY random() LIMIT 1)");
        break;
      }
      case 7: {
        change = "briefing member";
        if (pick(2)) {
          // The same pair may be drawn again and is then ignored. Becoming a member takes a job
          // out of the counts and the pending list.
          sql("INSERT OR IGNORE INTO briefing_members(briefing_job_id,original_job_id,episode_id,"
              "ordinal) VALUES(" + quoted(job_id(pick(kJobs))) + "," + quoted(job_id(pick(kJobs))) +
              ",'episode'," + std::to_string(step) + ")");
        } else {
          // Deletes one member, which lets its job be counted again unless another briefing holds
          // it. With no members left this deletes nothing.
          sql("DELETE FROM briefing_members WHERE rowid IN (SELECT rowid FROM briefing_members "
              "ORDER BY random() LIMIT 1)");
        }
        break;
      }
      case 8: {
        // The batch takes a job's id, so it has a bearing on the job of that id whenever this is a
        // webhook batch.
        const std::string batch = job_id(pick(kJobs));
        change = "batch member of " + batch;
        sql("INSERT OR IGNORE INTO external_batches VALUES(" + quoted(batch) +
            ",'src','ready',1,1,1,NULL,'{}','normal',1)");
        // A member that expired a second ago or expires in two hours. The earliest expiry counts,
        // so one such member can change the status a batch job is shown with.
        sql("INSERT INTO external_batch_members VALUES(" + quoted(batch) + ",'e'," +
            quoted("hash" + std::to_string(step)) + ",1," +
            std::to_string(pick(2) ? now - 1000 : now + 7'200'000) + ")");
        break;
      }
      default: {
        const std::string job = job_id(pick(kJobs));
        change = "review run for " + job;
        // Some runs hold only hidden mail (a promotion and a code).
        Review review{review_run("run" + std::to_string(runs++), pick(2) ? "en" : "zh"),
                      pick(3) ? std::vector<std::string>{"k0", "k1"} : std::vector<std::string>{"k0", "k2"},
                      job};
        // Either way the job's delivery is removed first. Half of the time it stays without one,
        // otherwise the new run takes its place.
        if (pick(2)) {
          sql("DELETE FROM mail_review_delivery WHERE job_id=" + quoted(job));
        } else {
          sql("DELETE FROM mail_review_delivery WHERE job_id=" + quoted(job));
          add(review);
        }
        break;
      }
    }
    // Answered from the kept count, brought up to date from the log, while the full count below
    // reads each message row anew.
    auto kept = await(db().message_counts());
    ASSERT_TRUE(kept) << change << ": " << kept.error().message;
    auto full = full_count();
    ASSERT_TRUE(full) << change << ": " << full.error().message;
    ASSERT_EQ(json::write_compact(kept->to_json()), json::write_compact(full->to_json())) << "step " << step << ": " << change;
    // Pending and next expiry are compared beside the JSON text, so a difference in them is caught
    // whether or not the text holds them.
    ASSERT_EQ(kept->pending, full->pending) << "step " << step << ": " << change;
    ASSERT_EQ(kept->next_expiry, full->next_expiry) << "step " << step << ": " << change;
    auto disagrees = reach_disagrees();
    ASSERT_TRUE(disagrees) << change << ": " << disagrees.error().message;
    ASSERT_EQ(*disagrees, "") << "step " << step << ": " << change;
    auto pieces = pieces_disagree();
    ASSERT_TRUE(pieces) << change << ": " << pieces.error().message;
    ASSERT_EQ(*pieces, "") << "step " << step << ": " << change;
    // On about a third of the steps a decision is written or taken away. These decide whether a
    // queued job counts as unclassified, which the pending and delivery lists take into account.
    if (deciding() % 3 == 0) {
      const std::string key = "k" + std::to_string(deciding() % 4);
      if (deciding() % 2) {
        const char* states[] = {"processing", "uncertain", "done"};
        sql("INSERT OR REPLACE INTO live_mail_decisions VALUES(" + quoted(key) + ",'" + states[deciding() % 3] +
            "',1,1)");
      } else {
        sql("DELETE FROM live_mail_decisions WHERE key=" + quoted(key));
      }
    }
    expect_lists_as_plain("step " + std::to_string(step) + ": " + change);
    // Counted again from every job, as after a start.
    **db().counts_cache()->entry.lock() = std::nullopt;
    **db().counts_cache()->correction.lock() = std::nullopt;
    // With the cache emptied above there is no count to start from, so this one is made from the
    // counted fields alone and has to reach the same result as the full count.
    auto fresh = await(db().message_counts());
    ASSERT_TRUE(fresh) << change << ": " << fresh.error().message;
    ASSERT_EQ(json::write_compact(fresh->to_json()), json::write_compact(full->to_json()))
        << "recounted, step " << step << ": " << change;
    ASSERT_EQ(fresh->pending, full->pending) << "recounted, step " << step << ": " << change;
    ASSERT_EQ(fresh->next_expiry, full->next_expiry) << "recounted, step " << step << ": " << change;
    // Compares what the triggers keep with what the jobs' documents say, here and in the next two
    // lines. A trigger that misses a write is then found at the step that did it, even if no count
    // has changed yet.
    ASSERT_EQ(rows(kCountedFieldsKept), rows(kCountedFieldsRead)) << "step " << step << ": " << change;
    ASSERT_EQ(rows(kCountStatesKept), rows(kCountStatesRead)) << "step " << step << ": " << change;
    ASSERT_EQ(rows(kListedEventsKept), rows(kListedEventsRead)) << "step " << step << ": " << change;
    // Steps 24, 49, 74 and so on, twelve times over the walk. The file is closed first, so it can
    // be put into an older shape without the store holding it.
    if (step % 25 == 24) {
      close_database(*handle_);
      // Steps 49, 99 and so on take the counted fields away. The other branch, without the count
      // states, is reached at steps 74 and 224, because 149 and 299 are caught here already.
      if (step % 50 == 49) {
        exec_file(file(), kWithoutCountedFields);
      } else if (step % 75 == 74) {
        exec_file(file(), kWithoutCountStates);
      }
      // Steps 24, 74, 124 and so on put the unguarded trigger back, so the opening has to replace
      // it while the walk goes on. At 74 and 224 this comes on top of the missing count states.
      if (step % 50 == 24) exec_file(file(), kUnguardedEventsUpdate);
      handle_.emplace(open_database(file()));
      // Compared with the full count made before closing. Closing, changing the shape and opening
      // again must not change what is counted.
      auto reopened = await(db().message_counts());
      ASSERT_TRUE(reopened) << change << ": " << reopened.error().message;
      ASSERT_EQ(json::write_compact(reopened->to_json()), json::write_compact(full->to_json()))
          << "reopened, step " << step << ": " << change;
      ASSERT_EQ(reopened->pending, full->pending) << "reopened, step " << step << ": " << change;
      ASSERT_EQ(reopened->next_expiry, full->next_expiry) << "reopened, step " << step << ": " << change;
    }
  }
}

// A write of the ledger or of a mail's kind names in the log the jobs
// whose projection it can change, never all of them: the count caught up
// from the log agrees with a count of every job after each write below,
// each of which shows or hides a job (so a job the triggers leave out
// shows as a wrong count). A store whose triggers named all jobs has them
// replaced at the opening.
TEST_F(MailVisibility, CountsCaughtUpFromTheLogFollowEveryLedgerAndKindWrite) {
  const MailMessage sale = message("Sale", "Shop <deals@shop.example>", "Big sale today");
  const MailMessage note = message("Note", "Friend", "Hello");
  add(Mail{"kA", ordinary(), note});
  // Hidden by its analysis alone.
  add(Mail{"kK", promotion(), sale});
  // Removes the kind that add() stored, so the job is hidden by the ledger's analysis and nothing
  // else. A trigger that looked just at stored kinds would miss changes to this mail.
  sql("DELETE FROM mail_visibility WHERE key='kK'");
  // Not analysed yet: told by its stored kind.
  add(Mail{"kP", std::nullopt, note, std::nullopt, std::nullopt, std::nullopt, "pending"});
  // Announced in jM, not analysed yet.
  add(Mail{"kM", std::nullopt, std::nullopt, std::nullopt, "jM", std::nullopt, "pending"});
  add(Mail{"kR", ordinary(), note});
  // Five events, each with a job named after it: eA gives jA. The mails kC and kD do not exist
  // yet, so their jobs are shown until a later write brings a promotion under that key.
  for (const auto& [event, identity] : std::vector<std::pair<std::string, std::string>>{
           {"eA", "kA"}, {"eC", "kC"}, {"eD", "kD"}, {"eK", "kK"}, {"eP", "kP"}}) {
    put_event(mail_event(event, identity));
    put(job_of("j" + event.substr(1), {event}));
  }
  put_event(mail_event("eN", std::nullopt, "Sale", kSenderBody));
  put_event(mail_event("eM", std::nullopt, "Note", "发件人：Friend\nHello"));
  put_event(other_event("eW", "webhook"));
  put(job_of("jN", {"eN"}));
  put(job_of("jS", {"eW", "eN"}));  // beside the notification job
  put(job_of("jM", {"eM"}));
  put(job_of("jR", {}, "mail_review"));
  // Ties jR to a run with the single member kR, so hiding that one mail hides the review job.
  add(Review{review_run("run", "zh"), {"kR"}, "jR"});

  // Writes a new analysis over the old one. With kind true the stored kind is brought in line too,
  // as a second write; with false just the ledger row changes, and the log entry must come from
  // there.
  const auto reanalyse = [&](const std::string& key, const Analysis& analysis, bool kind) {
    auto done = on_thread([=](db::Connection& c) -> Result<void> {
      const std::string text = domain::record::to_text(analysis, domain::mail_policy::analysis_table());
      if (auto updated = db::execute(c, "UPDATE mail_ledger SET analysis_state='done',analysis_json=?2 WHERE key=?1",
                                     {key, text});
          !updated) {
        return updated;
      }
      return kind ? visibility::remember(c, key, analysis, &note) : Result<void>();
    });
    ASSERT_TRUE(done) << done.error().message;
  };
  // The order matters, as the writes build on one another: the second analyses kA as a promotion
  // and the third undoes that, and kN has to be announced before its notification job can be taken
  // away.
  const struct {
    const char* write;
    std::function<void()> run;
  } cases[] = {
      {"a new mail analysed as a promotion", [&] { add(Mail{"kC", promotion(), sale}); }},
      {"a mail analysed again as a promotion", [&] { reanalyse("kA", promotion(), true); }},
      {"that mail analysed again as ordinary", [&] { reanalyse("kA", ordinary(), true); }},
      {"a kind for a mail not analysed yet", [&] { sql("INSERT INTO mail_visibility VALUES('kP','promotion')"); }},
      {"that kind taken away", [&] { sql("DELETE FROM mail_visibility WHERE key='kP'"); }},
      {"an announced mail analysed as a promotion",
       [&] { add(Mail{"kN", promotion(), sale, std::nullopt, "jN"}); }},
      {"its notification job taken away", [&] { sql("UPDATE mail_ledger SET notification_job=NULL WHERE key='kN'"); }},
      {"its notification job given back", [&] { sql("UPDATE mail_ledger SET notification_job='jN' WHERE key='kN'"); }},
      {"a kind for an announced mail not analysed yet",
       [&] { sql("INSERT INTO mail_visibility VALUES('kM','verification')"); }},
      {"a kind for a review's mail", [&] { sql("INSERT INTO mail_visibility VALUES('kR','promotion')"); }},
      {"the review mail's kind taken away", [&] { sql("DELETE FROM mail_visibility WHERE key='kR'"); }},
      {"the review's mail analysed again as a promotion", [&] { reanalyse("kR", promotion(), false); }},
      {"a mail's key changed away", [&] { sql("UPDATE mail_ledger SET key='kK2' WHERE key='kK'"); }},
      {"its key changed back", [&] { sql("UPDATE mail_ledger SET key='kK' WHERE key='kK2'"); }},
      {"a mail deleted", [&] { sql("DELETE FROM mail_ledger WHERE key='kK'"); }},
      {"an announced mail deleted", [&] { sql("DELETE FROM mail_ledger WHERE key='kN'"); }},
      {"a review's mail deleted", [&] { sql("DELETE FROM mail_ledger WHERE key='kR'"); }},
  };
  // Counts from the jobs without looking at the log or the cache, so it can serve as the reference
  // for the kept count.
  const auto recount = [&] {
    auto counts = on_thread([](db::Connection& c) { return db::queries::recount_messages(c); });
    EXPECT_TRUE(counts) << counts.error().message;
    return counts ? json::write_compact(counts->to_json()) : std::string();
  };
  const auto kept = [&] {
    auto counts = await(db().message_counts());
    EXPECT_TRUE(counts) << counts.error().message;
    return counts ? json::write_compact(counts->to_json()) : std::string();
  };
  // The number of the newest log entry, or 0 for an empty log. Entries above it belong to the
  // write that follows.
  const auto head = [&] { return value("SELECT COALESCE(max(seq),0) FROM job_count_log"); };
  // Brings the kept count up to date before the first write, so each case tests the step from one
  // log position to the next and not a first count.
  ASSERT_EQ(kept(), recount());
  for (const auto& c : cases) {
    const std::string before = recount();
    const std::string from = head();
    c.run();
    // An entry without a job id stands for all jobs. It would give the right count too, but by
    // reading each job again, so the result alone would not show it.
    EXPECT_EQ(value("SELECT count(*) FROM job_count_log WHERE job_id IS NULL AND seq>" + from), "0") << c.write;
    const std::string after = recount();
    // Guards the cases themselves: a write that changes no count would pass even if the log had
    // missed it.
    EXPECT_NE(after, before) << c.write << ": the write changes no count";
    EXPECT_EQ(kept(), after) << c.write;
  }

  // The ledger triggers as a store from before them holds them.
  close_database(*handle_);
  // Puts back triggers that log all jobs for each write, while the file is closed. The opening has
  // to recognise them by their text, since their names are unchanged.
  exec_file(file(),
            "DROP TRIGGER job_count_mail_ledger_insert; CREATE TRIGGER job_count_mail_ledger_insert AFTER INSERT ON "
            "mail_ledger BEGIN INSERT INTO job_count_log(job_id) VALUES(NULL); END; DROP TRIGGER "
            "job_count_mail_visibility_insert; CREATE TRIGGER job_count_mail_visibility_insert AFTER INSERT ON "
            "mail_visibility BEGIN INSERT INTO job_count_log(job_id) VALUES(NULL); END;");
  handle_.emplace(open_database(file()));
  ASSERT_EQ(kept(), recount());
  const std::string before = recount();
  const std::string from = head();
  // The mail that eD names by its key, so jD goes from shown to hidden through the replaced
  // triggers.
  add(Mail{"kD", promotion(), sale});
  EXPECT_EQ(value("SELECT count(*) FROM job_count_log WHERE job_id IS NULL AND seq>" + from), "0");
  EXPECT_NE(recount(), before);
  EXPECT_EQ(kept(), recount());
  EXPECT_EQ(value("SELECT count(*) FROM sqlite_master WHERE type='trigger' AND (name GLOB 'job_count_mail_ledger_*' "
                  "OR name GLOB 'job_count_mail_visibility_*') AND sql LIKE '%VALUES(NULL)%'"),
            "0");
}

// A write of a review run, its members, deliveries, aliases and replays,
// of a language-cache row or of a mail's withheld codes, and a change of
// a notification job's list of events or of its id, names in the log the
// jobs whose projection it can change, never all of them: after each
// write below, each of which shows or hides a job, the count caught up
// from the log agrees with a count of every job. A store whose triggers
// named all jobs for them (and had none on the withheld codes) has them
// replaced at the opening.
TEST_F(MailVisibility, CountsCaughtUpFromTheLogFollowEveryReviewAndNotificationJobWrite) {
  const MailMessage sale = message("Sale", "Shop <deals@shop.example>", "Big sale today");
  const MailMessage note = message("Note", "Friend", "Hello");
  const MailMessage code = message("Your code", "Bank <no-reply@bank.example>", "Your code is 551219");
  // Told as a code mail, but what its analysis says names a notice: shown,
  // until its code is kept back and the review tells it as a code mail.
  Analysis noticed = verification();
  // The text says that an unusual login was detected. With it the analysis reads as a notice
  // although its type is that of a code mail.
  noticed.summary = "检测到异常登录";
  add(Mail{"kA", ordinary(), note});
  add(Mail{"kB", ordinary(), note});
  add(Mail{"kH", promotion(), sale});
  add(Mail{"kW", noticed, code});
  // Announced in jN, found through the jobs that list its event.
  add(Mail{"kN", promotion(), sale, std::nullopt, "jN"});
  put(job_of("jH", {}, "mail_review"));   // run rH: only a hidden mail
  put(job_of("jC", {}, "mail_review"));   // run rC: an ordinary mail, until its cache row
  put(job_of("jW", {}, "mail_review"));   // run rW: the code mail
  // The status differs from the queued review jobs on purpose. When a delivery moves from jH to
  // jF, one job is shown and the other hidden; with equal status the totals would stay the same
  // and the move could not be seen.
  Job failed = job_of("jF", {}, "mail_review");  // no run yet, another status
  failed.status = "failed";
  put(failed);
  put(job_of("jX", {}, "mail_review"));  // no run yet
  // Three runs with one member each, so the fate of each job hangs on a single mail: kH is a
  // promotion, kB ordinary, and kW the code mail told as a notice.
  add(Review{review_run("rH", "zh"), {"kH"}, "jH"});
  add(Review{review_run("rC", "zh"), {"kB"}, "jC"});
  add(Review{review_run("rW", "zh"), {"kW"}, "jW"});
  put_event(mail_event("eN", std::nullopt, "Sale", kSenderBody));
  put_event(other_event("eO", "webhook"));
  put(job_of("jN", {"eN"}));
  put(job_of("jT", {"eN"}));  // beside the notification job: hidden through it

  // A cache row in Chinese made from the ledger's analysis and mail of `key`.
  const auto cached = [&](const std::string& key, const std::string& analysis_json) {
    // Takes the base analysis and base message from the ledger row itself, so the cache row
    // belongs to the mail as it stands. Its language is that of the runs, which is what makes it
    // bear on them.
    return "INSERT INTO mail_language_cache(key,language,base_analysis,base_message,analysis_json) SELECT key,'zh',"
           "analysis_json,message_json," + quoted(analysis_json) + " FROM mail_ledger WHERE key=" + quoted(key);
  };
  const std::string cached_promotion = domain::record::to_text(promotion(), domain::mail_policy::analysis_table());
  const std::string cached_ordinary = domain::record::to_text(ordinary(), domain::mail_policy::analysis_table());
  // Kept as stored, so that the run's record can be put back exactly after a case has made it
  // unreadable.
  const std::string run_text = value("SELECT data FROM mail_reviews WHERE id='rH'");
  // Builds a write that changes nothing but the job's list of events.
  const auto listing = [](const char* job, const char* events) {
    return std::string("UPDATE jobs SET data=json_set(data,'$.event_ids',json('") + events + "')) WHERE id='" + job +
           "'";
  };
  // A chain, not a set of separate cases: most writes undo or build on the one before. Moving a
  // member back, for instance, needs the move before it. A case added in between has to leave the
  // state the next one expects.
  const struct {
    const char* write;
    std::string sql;
  } cases[] = {
      {"a run's only member taken away", "DELETE FROM mail_review_members WHERE run_id='rH'"},
      {"a hidden member joins the run", "INSERT INTO mail_review_members VALUES('rH','kH')"},
      {"an ordinary member joins the run", "INSERT INTO mail_review_members VALUES('rH','kA')"},
      {"that member moved to another run", "UPDATE mail_review_members SET run_id='rW' WHERE run_id='rH' AND "
                                           "key='kA'"},
      {"it moves back", "UPDATE mail_review_members SET run_id='rH' WHERE run_id='rW' AND key='kA'"},
      {"it leaves the run", "DELETE FROM mail_review_members WHERE run_id='rH' AND key='kA'"},
      {"a run's record unreadable", "UPDATE mail_reviews SET data='{}' WHERE id='rH'"},
      {"the run's record readable again", "UPDATE mail_reviews SET data=" + quoted(run_text) + " WHERE id='rH'"},
      {"a run's delivery taken away", "DELETE FROM mail_review_delivery WHERE run_id='rH'"},
      {"the delivery given back", "INSERT INTO mail_review_delivery(run_id,job_id) VALUES('rH','jH')"},
      {"the delivery given to another job", "UPDATE mail_review_delivery SET job_id='jF' WHERE run_id='rH'"},
      {"and back", "UPDATE mail_review_delivery SET job_id='jH' WHERE run_id='rH'"},
      {"an alias of a run", "INSERT INTO mail_review_delivery_alias(run_id,job_id) VALUES('rH','jX')"},
      {"the alias given to another job", "UPDATE mail_review_delivery_alias SET job_id='jF' WHERE run_id='rH'"},
      {"a member joins the run of an alias", "INSERT INTO mail_review_members VALUES('rH','kA')"},
      {"it leaves that run", "DELETE FROM mail_review_members WHERE run_id='rH' AND key='kA'"},
      {"the alias taken away", "DELETE FROM mail_review_delivery_alias WHERE run_id='rH'"},
      {"a replay of a run", "INSERT INTO mail_review_replays VALUES('rH','request','jX')"},
      {"the replay given to another job", "UPDATE mail_review_replays SET job_id='jF' WHERE run_id='rH'"},
      {"a member joins the run of a replay", "INSERT INTO mail_review_members VALUES('rH','kA')"},
      {"a cache row presents that member as a promotion", cached("kA", cached_promotion)},
      {"that cache row taken away", "DELETE FROM mail_language_cache WHERE key='kA'"},
      {"the member leaves that run", "DELETE FROM mail_review_members WHERE run_id='rH' AND key='kA'"},
      {"the replay taken away", "DELETE FROM mail_review_replays WHERE run_id='rH'"},
      {"a cache row of the run's language presents a promotion", cached("kB", cached_promotion)},
      {"the cache row presents an ordinary mail",
       "UPDATE mail_language_cache SET analysis_json=" + quoted(cached_ordinary) + " WHERE key='kB'"},
      {"and a promotion again",
       "UPDATE mail_language_cache SET analysis_json=" + quoted(cached_promotion) + " WHERE key='kB'"},
      {"the cache row taken away", "DELETE FROM mail_language_cache WHERE key='kB'"},
      {"a member's code kept back", "INSERT INTO mail_withheld_codes VALUES('kW','[\"551219\"]')"},
      {"the codes emptied", "UPDATE mail_withheld_codes SET codes='[]' WHERE key='kW'"},
      {"its code again", "UPDATE mail_withheld_codes SET codes='[\"551219\"]' WHERE key='kW'"},
      {"the codes taken away", "DELETE FROM mail_withheld_codes WHERE key='kW'"},
      {"the notification job lists another event", listing("jN", "[\"eO\"]")},
      {"it lists the event again", listing("jN", "[\"eN\"]")},
      {"the notification job renamed",
       "UPDATE jobs SET id='jN2',data=json_set(data,'$.id','jN2') WHERE id='jN'"},
      {"its name given back", "UPDATE jobs SET id='jN',data=json_set(data,'$.id','jN') WHERE id='jN2'"},
      {"the notification job deleted", "DELETE FROM jobs WHERE id='jN'"},
      {"the notification job written again",
       "INSERT INTO jobs(id,source_id,status,created_at,ready_at,data) SELECT 'jN',source_id,status,created_at,"
       "ready_at,json_set(data,'$.id','jN') FROM jobs WHERE id='jT'"},
      {"the notification job replaced by one of another event",
       "INSERT OR REPLACE INTO jobs(id,source_id,status,created_at,ready_at,data) SELECT id,source_id,status,"
       "created_at,ready_at,json_set(data,'$.event_ids',json('[\"eO\"]')) FROM jobs WHERE id='jN'"},
  };
  const auto recount = [&] {
    auto counts = on_thread([](db::Connection& c) { return db::queries::recount_messages(c); });
    EXPECT_TRUE(counts) << counts.error().message;
    return counts ? json::write_compact(counts->to_json()) : std::string();
  };
  const auto kept = [&] {
    auto counts = await(db().message_counts());
    EXPECT_TRUE(counts) << counts.error().message;
    return counts ? json::write_compact(counts->to_json()) : std::string();
  };
  const auto head = [&] { return value("SELECT COALESCE(max(seq),0) FROM job_count_log"); };
  // How many entries after the given position name all jobs.
  const auto all_named = [&](const std::string& from) {
    return value("SELECT count(*) FROM job_count_log WHERE job_id IS NULL AND seq>" + from);
  };
  // The write names no "all jobs", changes the count, and the count caught
  // up from the log follows it.
  const auto check = [&](const std::string& write, const std::string& statement) {
    // Count and log position are read before the write. The log is checked before the kept count
    // is asked for, so its entries are looked at as the write left them.
    const std::string before = recount();
    const std::string from = head();
    sql(statement);
    EXPECT_EQ(all_named(from), "0") << write;
    const std::string after = recount();
    EXPECT_NE(after, before) << write << ": the write changes no count";
    EXPECT_EQ(kept(), after) << write;
  };
  ASSERT_EQ(kept(), recount());
  for (const auto& c : cases) check(c.write, c.sql);

  // The triggers as a store from before them holds them.
  close_database(*handle_);
  // Brings back several older shapes at once: triggers that name all jobs, no triggers on the
  // withheld codes or the notification jobs, and an update trigger on jobs that names all of them
  // when a notification job's id or list changes.
  exec_file(file(),
            "DROP TRIGGER job_count_mail_review_members_insert; CREATE TRIGGER job_count_mail_review_members_insert "
            "AFTER INSERT ON mail_review_members BEGIN INSERT INTO job_count_log(job_id) VALUES(NULL); END; "
            "DROP TRIGGER job_count_mail_language_cache_insert; CREATE TRIGGER job_count_mail_language_cache_insert "
            "AFTER INSERT ON mail_language_cache BEGIN INSERT INTO job_count_log(job_id) VALUES(NULL); END; "
            "DROP TRIGGER job_count_mail_withheld_codes_insert; DROP TRIGGER job_count_mail_withheld_codes_update; "
            "DROP TRIGGER job_count_mail_withheld_codes_delete; DROP TRIGGER job_count_notification_replace; "
            "DROP TRIGGER job_count_notification_insert; DROP TRIGGER job_count_notification_update; "
            "DROP TRIGGER job_count_notification_delete; DROP TRIGGER job_count_update; "
            "CREATE TRIGGER IF NOT EXISTS job_count_update AFTER UPDATE ON jobs BEGIN "
            "INSERT INTO job_count_log(job_id) VALUES(NEW.id); "
            "INSERT INTO job_count_log(job_id) SELECT OLD.id WHERE OLD.id IS NOT NEW.id; "
            "INSERT INTO job_count_log(job_id) SELECT NULL WHERE CASE WHEN EXISTS(SELECT 1 FROM "
            "mail_ledger WHERE notification_job IN (OLD.id,NEW.id)) THEN OLD.id IS NOT NEW.id OR "
            "json_extract(OLD.data,'$.event_ids') IS NOT json_extract(NEW.data,'$.event_ids') ELSE 0 END; END;");
  // Opening the file replaces the older triggers. The four writes below go through the new ones,
  // one for each group that was changed.
  handle_.emplace(open_database(file()));
  ASSERT_EQ(kept(), recount());
  // Starts from what the long chain left behind: run rH holds the hidden kH alone, and jN lists
  // eO. Adding kB shows jH, the cache row then hides jH and jC together, and listing eN again
  // hides the jobs of that event.
  const struct {
    const char* write;
    std::string sql;
  } reopened[] = {
      {"an ordinary member joins a run", "INSERT INTO mail_review_members VALUES('rH','kB')"},
      {"a cache row of the runs' language presents a promotion", cached("kB", cached_promotion)},
      {"a member's code kept back", "INSERT INTO mail_withheld_codes VALUES('kW','[\"551219\"]')"},
      {"the notification job lists the event again", listing("jN", "[\"eN\"]")},
  };
  for (const auto& c : reopened) check(std::string("reopened: ") + c.write, c.sql);
  // The triggers on the sources table are left out of this check, as they may still name all jobs.
  EXPECT_EQ(value("SELECT count(*) FROM sqlite_master WHERE type='trigger' AND name GLOB 'job_count_*' AND "
                  "sql LIKE '%VALUES(NULL)%' AND tbl_name<>'sources'"),
            "0");
  // The older update trigger wrote its entry with SELECT NULL instead of VALUES(NULL), so the
  // check above would not find it.
  EXPECT_EQ(value("SELECT count(*) FROM sqlite_master WHERE type='trigger' AND name GLOB 'job_count_*' AND "
                  "sql LIKE '%SELECT NULL%'"),
            "0");
}

// A message count whose correction is made anew in steps (one storage call
// each, one job a step here) agrees with a count of every job, whatever is
// written between two steps: each write below lands after each step of the
// walk in turn, done and undone by turns, with the walk of the mail
// history in pieces and with the walk of every job (a projection that
// cannot tell which jobs it may change). The walk is caught up from the
// log at its end, and begins again when the log names all jobs or no
// longer reaches back to its start.
TEST_F(MailVisibility, ACountMadeInStepsAgreesWithTheFullCountWhateverIsWrittenBetweenTheSteps) {
  // The data covers the ways a job can be hidden or shown: by analysis, by stored kind, through a
  // notification job and through a review, with six jobs without mail beside them. That makes 13
  // jobs for the walk to pass.
  const MailMessage sale = message("Sale", "Shop <deals@shop.example>", "Big sale today");
  const MailMessage note = message("Note", "Friend", "Hello");
  add(Mail{"kA", ordinary(), note});
  add(Mail{"kK", promotion(), sale});
  add(Mail{"kN", promotion(), sale, std::nullopt, "jN"});
  add(Mail{"kP", std::nullopt, note, std::nullopt, std::nullopt, "promotion", "pending"});
  add(Mail{"kQ", std::nullopt, note, std::nullopt, std::nullopt, std::nullopt, "pending"});
  add(Mail{"kR", ordinary(), note});
  for (const auto& [event, identity] : std::vector<std::pair<std::string, std::string>>{
           {"eA", "kA"}, {"eK", "kK"}, {"eP", "kP"}, {"eQ", "kQ"}}) {
    put_event(mail_event(event, identity));
    put(job_of("j" + event.substr(1), {event}));
  }
  put_event(mail_event("eN", std::nullopt, "Sale", kSenderBody));
  put_event(other_event("eW", "webhook"));
  put(job_of("jN", {"eN"}));
  put(job_of("jS", {"eW", "eN"}));  // beside the notification job
  put(job_of("jR", {}, "mail_review"));
  add(Review{review_run("run", "zh"), {"kR"}, "jR"});
  for (int i = 0; i < 6; ++i) put(job_of("jW" + std::to_string(i), {"eW"}));

  const auto cache = db().counts_cache();
  // No time is allowed for a step, so it stops at the first chance. This gives the largest number
  // of places between steps at which a write can fall.
  cache->step_budget_us = 0;
  const auto forget = [&] {
    **cache->entry.lock() = std::nullopt;
    **cache->correction.lock() = std::nullopt;
    **cache->builds.lock() = db::queries::CountsBuilds{};
  };
  const auto step = [&] {
    return on_thread([cache](db::Connection& c) { return db::queries::message_counts_step(c, *cache); });
  };
  // Pending and next expiry are added to the JSON text, with -1 for no expiry, so one text
  // comparison covers the whole count.
  const auto text = [](const db::queries::MessageCounts& counts) {
    return json::write_compact(counts.to_json()) + " pending " + std::to_string(counts.pending) + " expiry " +
           std::to_string(counts.next_expiry.value_or(-1));
  };
  const auto recount = [&] {
    auto counts = on_thread([](db::Connection& c) { return db::queries::recount_messages(c); });
    EXPECT_TRUE(counts) << counts.error().message;
    return counts ? text(*counts) : std::string();
  };
  // The steps up to the counts; none when one fails or they do not end.
  const auto finish = [&](int& steps) -> std::optional<std::string> {
    // A step answers nothing while the walk goes on and the counts once it is done. An error or a
    // walk that does not end gives no value, which differs from any expected text.
    for (;;) {
      auto answer = step();
      EXPECT_TRUE(answer) << answer.error().message;
      if (!answer || ++steps > 100'000) return std::nullopt;
      if (*answer) return text(**answer);
    }
  };
  // Makes a write that goes both ways: true adds the job with its one event, false deletes it.
  const auto job_write = [&](const std::string& id, const std::string& event) {
    return [=, this](bool done) {
      if (done) {
        put(job_of(id, {event}));
      } else {
        sql("DELETE FROM jobs WHERE id=" + quoted(id));
      }
    };
  };
  const auto sql_write = [&](const std::string& done, const std::string& undone) {
    return [=, this](bool first) { sql(first ? done : undone); };
  };
  // Adds 4100 entries for one job, which shows no change by itself but pushes the log's older
  // entries out. A walk begun before that can no longer be caught up and has to start again.
  const std::string kTrimmed =
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<4100) INSERT INTO "
      "job_count_log(job_id) SELECT 'jA' FROM n";
  const struct {
    const char* write;
    std::function<void(bool)> run;
  } cases[] = {
      {"a job of a hidden mail added", job_write("jK2", "eK")},
      {"a job added that comes first", job_write("a0", "eK")},
      {"a job added that comes last", job_write("zz", "eN")},
      {"a shown mail hidden", sql_write("INSERT INTO mail_visibility VALUES('kQ','promotion')",
                                        "DELETE FROM mail_visibility WHERE key='kQ'")},
      {"a hidden mail shown", sql_write("DELETE FROM mail_visibility WHERE key='kP'",
                                        "INSERT INTO mail_visibility VALUES('kP','promotion')")},
      {"a hidden job deleted",
       [&](bool done) {
         // Here the first direction deletes and the second writes the job again, the reverse of
         // job_write.
         if (done) {
           sql("DELETE FROM jobs WHERE id='jK'");
         } else {
           put(job_of("jK", {"eK"}));
         }
       }},
      {"a hidden job handled",
       sql_write("UPDATE jobs SET data=json_set(data,'$.handled',json('true')) WHERE id='jK'",
                 "UPDATE jobs SET data=json_set(data,'$.handled',json('false')) WHERE id='jK'")},
      {"another connection fails a hidden job",
       [&](bool done) {
         auto other = raw_connection(file());
         exec(other, std::string("UPDATE jobs SET data=json_set(data,'$.status','") + (done ? "failed" : "queued") +
                         "') WHERE id='jK'");
       }},
      {"a notification job taken away", sql_write("UPDATE mail_ledger SET notification_job=NULL WHERE key='kN'",
                                                  "UPDATE mail_ledger SET notification_job='jN' WHERE key='kN'")},
      {"a review's mail hidden", sql_write("INSERT INTO mail_visibility VALUES('kR','promotion')",
                                           "DELETE FROM mail_visibility WHERE key='kR'")},
      {"an entry naming all jobs", sql_write("INSERT INTO job_count_log(job_id) VALUES(NULL)",
                                             "INSERT INTO job_count_log(job_id) VALUES(NULL)")},
      {"the log trimmed past the walk's start", sql_write(kTrimmed, kTrimmed)},
  };
  // The visibility functions are set for the whole program. The destructor puts the default back
  // also when an ASSERT leaves the test early, so later tests do not run with the changed ones.
  struct Restore {
    ~Restore() { db::queries::set_visibility(nullptr); }
  } restore;
  for (const bool pieces : {true, false}) {
    SCOPED_TRACE(pieces ? "the mail history in pieces" : "every job");
    if (!pieces) {
      auto every = std::make_shared<db::queries::Visibility>(db::queries::mail_visibility_functions());
      // Without this function a projection cannot use the reach, so the count has to walk all jobs
      // instead of the mail history in pieces.
      every->project_reached = nullptr;
      db::queries::set_visibility(std::move(every));
    }
    // Without a write, a step a job: the counts of every job.
    forget();
    int steps = 0;
    ASSERT_EQ(finish(steps), recount());
    // The lower bound makes sure the walk really was cut into steps. If it ran through in a single
    // call, the loop below would have no place to put its writes.
    EXPECT_GE(steps, pieces ? 6 : 12);  // a step for each job it settles
    for (const auto& c : cases) {
      // Goes over each place in turn: before the first step, after the first and so on to the end,
      // using the number of steps counted without a write.
      for (int at = 0; at <= steps; ++at) {
        // Starts each round from an empty cache, so the walk begins anew and the write falls at a
        // known place in it.
        forget();
        int taken = 0;
        for (; taken < at; ++taken) {
          auto answer = step();
          ASSERT_TRUE(answer) << c.write << ": " << answer.error().message;
          // The counts can be ready earlier than in the first walk, since the writes change how
          // many jobs there are. The write then lands after the end of the walk.
          if (*answer) break;
        }
        // Even places do the write and odd ones undo it, so the data does not pile up and both
        // directions are tried.
        c.run(at % 2 == 0);
        // Counted after the write: the finished walk has to show the data as it is now, not as it
        // was when the walk began.
        const std::string expected = recount();
        int more = 0;
        EXPECT_EQ(finish(more), expected) << c.write << " after step " << taken;
      }
    }
  }
}

// A log that names all jobs between every two steps still gets its count:
// after a few walks that could not be caught up, the correction is made in
// one call.
TEST_F(MailVisibility, ACountWhoseWalksAreNeverCaughtUpIsMadeInOneCall) {
  add(Mail{"kK", promotion(), message("Sale", "Shop <deals@shop.example>", "Big sale today")});
  put_event(mail_event("eK", "kK"));
  // Five jobs of one hidden mail, so a walk of one job a step needs several calls and the entries
  // below fall in its middle.
  for (int i = 0; i < 5; ++i) put(job_of("jK" + std::to_string(i), {"eK"}));
  put(job_of("jW", {}));
  const auto cache = db().counts_cache();
  cache->step_budget_us = 0;
  **cache->entry.lock() = std::nullopt;
  **cache->correction.lock() = std::nullopt;
  // Can be taken once before the loop, because the entries written there name jobs without
  // changing one.
  auto expected = on_thread([](db::Connection& c) { return db::queries::recount_messages(c); });
  ASSERT_TRUE(expected) << expected.error().message;
  std::optional<db::queries::MessageCounts> counted;
  for (int steps = 0; !counted; ++steps) {
    // Turns a count that begins again without end into a failed test instead of one that hangs.
    ASSERT_LT(steps, 1000);
    // Written before each step, so a walk of more than one step finds this entry when it tries to
    // catch up. It names all jobs, which no walk can catch up on, and so the walk has to begin
    // again.
    sql("INSERT INTO job_count_log(job_id) VALUES(NULL)");
    auto answer = on_thread([cache](db::Connection& c) { return db::queries::message_counts_step(c, *cache); });
    ASSERT_TRUE(answer) << answer.error().message;
    counted = *answer;
  }
  EXPECT_EQ(json::write_compact(counted->to_json()), json::write_compact(expected->to_json()));
  EXPECT_EQ(counted->pending, expected->pending);
}

}  // namespace
}  // namespace tovu::testing
