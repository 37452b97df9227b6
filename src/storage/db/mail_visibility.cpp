/*
 * Decides which stored jobs and events still show once promotion and verification mails are
 * hidden, and rewrites a copy of each job accordingly. Judgements are kept per mail key in
 * mail_visibility, and job_events, kept in step by triggers, links events to the jobs listing
 * them. A projection applies expiry first, then goes by job kind: reviews are judged by the
 * members of their run, other jobs event by event. An event is judged by its own mail's analysis
 * if one can be tied to it, otherwise by the stored kinds. The reach functions find in advance
 * which events this can touch, so migrate and the two later migrations must have run before them.
 */
#include "storage/db/mail_visibility.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "domain/mail_policy/promotion.h"
#include "domain/mail_policy/records.h"
#include "domain/mail_review/review_run.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/event_record.h"
#include "domain/record/record.h"
#include "domain/spoken/notices.h"
#include "storage/db/connection.h"
#include "storage/db/external_batches.h"
#include "storage/db/review_delivery.h"
#include "storage/db/summary.h"
#include "storage/db/withheld_codes.h"

namespace tovu::storage::db::mail_visibility {

namespace mail_policy = domain::mail_policy;
using domain::model::jobs::EventRecord;
using domain::model::jobs::Job;

namespace {

// The message is empty when the ledger row has neither a message nor a header.
struct AnalysedRow {
  std::string key;
  std::string analysis;
  std::optional<std::string> message;
};

// Returns the rows as a finished list, since migrate updates mail_ledger while it goes through
// them.
Result<std::vector<AnalysedRow>> analysed_rows(Connection& connection) {
  auto statement = Statement::prepare(
      connection,
      "SELECT key,analysis_json,COALESCE(message_json,header_json) FROM mail_ledger WHERE "
      "analysis_state='done' AND analysis_json IS NOT NULL");
  if (!statement) return fail(std::move(statement.error()));
  std::vector<AnalysedRow> rows;
  for (;;) {
    auto row = statement->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) return rows;
    auto key = statement->text(0);
    if (!key) return fail(std::move(key.error()));
    auto analysis = statement->text(1);
    if (!analysis) return fail(std::move(analysis.error()));
    auto message = statement->optional_text(2);
    if (!message) return fail(std::move(message.error()));
    rows.push_back({std::move(*key), std::move(*analysis), std::move(*message)});
  }
}

// The event ids of a job row, as its JSON lists them; a row whose data is
// not valid JSON lists none. Only text values can ever equal an event id.
#define TOVU_LISTED_EVENTS(row)                                                          \
  "json_each(CASE WHEN json_valid(" row ".data) THEN " row ".data ELSE '{}' END,"      \
  "'$.event_ids') e WHERE typeof(e.value)='text'"

// job_events mirrors `$.event_ids` of every job row, so that "the jobs that
// list event E" is one index lookup instead of a pass over all jobs. The
// triggers keep it for every writer of `jobs`; a table made here starts
// from the rows already stored. (A trigger's statements take the conflict
// policy of the statement that fired it, so the rows are made distinct
// rather than inserted OR IGNORE.)
constexpr std::string_view kJobEventsTable =
    "CREATE TABLE job_events(job_id TEXT NOT NULL,event_id TEXT NOT NULL,PRIMARY "
    "KEY(job_id,event_id)) WITHOUT ROWID;"
    "CREATE INDEX job_events_event ON job_events(event_id,job_id);"
    "INSERT INTO job_events(job_id,event_id) SELECT DISTINCT j.id,e.value FROM jobs "
    "j," TOVU_LISTED_EVENTS("j") ";";

// The insert trigger deletes first because INSERT OR REPLACE fires no delete trigger unless
// recursive triggers are on, and the old list of that id would otherwise stay. IF NOT EXISTS
// leaves a job_events_update that migrate_listed_events has already replaced as it is.
constexpr std::string_view kJobEventsTriggers =
    "CREATE TRIGGER IF NOT EXISTS job_events_insert AFTER INSERT ON jobs BEGIN "
    "DELETE FROM job_events WHERE job_id=NEW.id; "
    "INSERT INTO job_events(job_id,event_id) SELECT DISTINCT NEW.id,e.value "
    "FROM " TOVU_LISTED_EVENTS("NEW") "; END;"
    "CREATE TRIGGER IF NOT EXISTS job_events_update AFTER UPDATE OF data ON jobs BEGIN "
    "DELETE FROM job_events WHERE job_id=OLD.id; "
    "INSERT INTO job_events(job_id,event_id) SELECT DISTINCT NEW.id,e.value "
    "FROM " TOVU_LISTED_EVENTS("NEW") "; END;"
    "CREATE TRIGGER IF NOT EXISTS job_events_delete AFTER DELETE ON jobs BEGIN "
    "DELETE FROM job_events WHERE job_id=OLD.id; END;";

// The list of events of a job row as JSON (a string quoted, so that equal
// texts are equal lists), NULL when the row's data is not valid JSON or
// lists none.
#define TOVU_EVENT_LIST(row) "(CASE WHEN json_valid(" row ".data) THEN " row ".data->'$.event_ids' END)"

// Most writes of a job (its status, its wait, its playback) keep its list
// of events: the rows are rewritten only when its id or its list changed,
// which costs two reads of documents the trigger reads anyway, instead of
// the rewrite.
#define TOVU_LIST_CHANGED "WHEN OLD.id IS NOT NEW.id OR " TOVU_EVENT_LIST("OLD") " IS NOT " TOVU_EVENT_LIST("NEW")
// migrate_listed_events looks for this text in the stored trigger to tell whether it is already
// the guarded one. A change to the wording therefore makes the next start drop and make the
// trigger again.
constexpr std::string_view kListedEventsGuard = TOVU_LIST_CHANGED;
// IS NOT compares NULL like a value, so a list that appears or disappears counts as changed. If
// only the status changes and the list stays ["a","b"], the body does not run; if data turns from
// invalid JSON into one with ["a"], NULL IS NOT '["a"]' holds and the rows are written. It has no
// IF NOT EXISTS, so the older trigger must be dropped before this runs.
constexpr std::string_view kGuardedEventsUpdate =
    "CREATE TRIGGER job_events_update AFTER UPDATE OF data ON jobs " TOVU_LIST_CHANGED " BEGIN "
    "DELETE FROM job_events WHERE job_id=OLD.id; "
    "INSERT INTO job_events(job_id,event_id) SELECT DISTINCT NEW.id,e.value "
    "FROM " TOVU_LISTED_EVENTS("NEW") "; END;";
#undef TOVU_LIST_CHANGED
#undef TOVU_EVENT_LIST
#undef TOVU_LISTED_EVENTS

// In a transaction of its own unless the caller holds one, so that the
// table never exists without its rows and triggers.
Result<void> migrate_job_events(Connection& connection) {
  // The steps run in this order since the triggers write to job_events. The index on
  // notification_job serves the joins that go from a job to the mails it announced.
  auto steps = [&]() -> Result<void> {
    if (auto indexed = connection.execute_batch(
            "CREATE INDEX IF NOT EXISTS mail_ledger_notification_job ON "
            "mail_ledger(notification_job);");
        !indexed) {
      return indexed;
    }
    auto exists = table_exists(connection, "job_events");
    if (!exists) return fail(std::move(exists.error()));
    // The table's script also fills it from jobs, so it runs just once; on later starts the
    // triggers have kept the rows up to date.
    if (!*exists) {
      if (auto made = connection.execute_batch(kJobEventsTable); !made) return made;
    }
    return connection.execute_batch(kJobEventsTriggers);
  };
  // Autocommit off means that the caller's transaction is open, and SQLite does not allow a second
  // BEGIN inside it.
  if (!connection.is_autocommit()) return steps();
  return transaction(connection, steps);
}

// Runs a cached statement with text parameters and hands each row to
// `read`, which answers Result<void>.
template <class Read>
Result<void> each_row(Connection& connection, std::string_view sql,
                      std::initializer_list<std::string_view> params, Read read) {
  // Rows are read one at a time, and the first error from `read` ends the walk and becomes the
  // result. All parameters are bound as text, numbers included.
  auto statement = connection.cached(sql);
  if (!statement) return fail(std::move(statement.error()));
  if (auto bound = (*statement)->bind_texts(params); !bound) return bound;
  for (;;) {
    auto row = (*statement)->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) return {};
    if (auto done = read(**statement); !done) return done;
  }
}

// Expects the analysis in column 0 and the message or header in column 1, the order both queries
// of candidate_mails select them in.
Result<void> read_ledger_mail(const Statement& row, std::vector<LedgerMail>& out) {
  auto analysis = row.text(0);
  if (!analysis) return fail(std::move(analysis.error()));
  auto message = row.optional_text(1);
  if (!message) return fail(std::move(message.error()));
  out.push_back({std::move(*analysis), std::move(*message)});
  return {};
}

// An analysis that does not parse becomes "none" instead of an error, so one unreadable row cannot
// fail the projection of a whole job.
std::optional<mail_policy::Analysis> read_analysis(std::string_view text) {
  auto analysis = domain::record::from_text(text, mail_policy::analysis_table());
  if (!analysis) return std::nullopt;
  return std::move(*analysis);
}

// A missing text and an unreadable one look the same to the caller.
std::optional<mail_policy::MailMessage> read_message(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  auto message = domain::record::from_text(*text, mail_policy::mail_message_table());
  if (!message) return std::nullopt;
  return std::move(*message);
}

// A mail without a stored kind and the kind kMixed are both not hidden.
bool hidden_kind(const std::optional<std::string>& kind) {
  return kind && (*kind == kPromotion || *kind == kVerification);
}

// Judges afresh with the same two policy tests that remember stores the result of, so a readable
// analysis does not depend on the row in mail_visibility.
bool hidden_mail(const mail_policy::Analysis& analysis, const mail_policy::MailMessage* message) {
  return mail_policy::is_promotion(analysis, message) ||
         mail_policy::is_verification_mail(analysis, message);
}

// The kind carried by the event wins, and the sources table is asked only when that is empty. An
// event whose source row is gone counts as not from mail.
Result<bool> from_mail_source(Connection& connection, const EventRecord& event) {
  if (!event.source_kind.empty()) return event.source_kind == "mail";
  auto statement =
      connection.cached("SELECT json_extract(data,'$.kind') FROM sources WHERE id=?1");
  if (!statement) return fail(std::move(statement.error()));
  if (auto bound = (*statement)->bind_texts({event.source_id}); !bound) {
    return fail(std::move(bound.error()));
  }
  auto row = (*statement)->step();
  if (!row) return fail(std::move(row.error()));
  if (!*row) return false;
  auto kind = (*statement)->text(0);
  if (!kind) return fail(std::move(kind.error()));
  return *kind == "mail";
}

// An event seen once for a projection: its own mail, its stored kind when
// that was needed (no own mail), and whether it stays visible.
struct EventView {
  std::optional<FoundMail> found;
  std::optional<std::string> kind;
  bool keep = true;
};

// The event's own mail comes first, and the stored kind is asked only if there is none. An event
// with neither is kept, and so is one of kind kMixed, since hidden_kind does not cover it.
Result<EventView> view_of(Connection& connection, const EventRecord& event) {
  EventView view;
  auto found = event_analysis(connection, event);
  if (!found) return fail(std::move(found.error()));
  if (*found) {
    // Must be worked out before the next line moves the mail out of `found`.
    view.keep = !hidden_mail((*found)->analysis, &(*found)->message);
    view.found = std::move(*found);
    return view;
  }
  auto kind = event_kind(connection, event);
  if (!kind) return fail(std::move(kind.error()));
  view.keep = !hidden_kind(*kind);
  view.kind = std::move(*kind);
  return view;
}

// A mail review job as its remaining members tell it.
Result<std::optional<Job>> project_review(Connection& connection, Job job) {
  // A job leads to its run through one of three tables. Without a run, or with a run record that
  // does not parse, the job is returned as it is; a run id with no row in mail_reviews is an
  // error. review_shown repeats these steps and has to give the same answers.
  auto run_id = query_nullable_text(
      connection,
      "SELECT run_id FROM mail_review_delivery WHERE job_id=?1 UNION ALL SELECT run_id FROM "
      "mail_review_delivery_alias WHERE job_id=?1 UNION ALL SELECT run_id FROM "
      "mail_review_replays WHERE job_id=?1 LIMIT 1",
      {std::string_view(job.id)});
  if (!run_id) return fail(std::move(run_id.error()));
  if (!*run_id) return std::optional<Job>(std::move(job));
  auto data = query_text(connection, "SELECT data FROM mail_reviews WHERE id=?1", {**run_id});
  if (!data) return fail(std::move(data.error()));
  if (!*data) return fail(std::string(kNoRows));
  auto run = domain::record::from_text(**data, domain::mail_review::review_run_table());
  if (!run) return std::optional<Job>(std::move(job));

  // `kept` is separate from `remaining` because a member whose message or analysis cannot be read
  // still keeps the job shown, although it cannot go into the new summary. Take three members, a
  // readable promotion, a readable ordinary mail and one without analysis: hidden is true,
  // withheld is 1, kept is true and remaining holds one entry.
  std::vector<review_delivery::SummaryMember> remaining;
  bool hidden = false;
  bool kept = false;
  std::size_t withheld = 0;  // hidden mails the detail text counts as analysed
  // The inner join drops members without a localized row for this run. The two left joins keep
  // those without a stored kind or withheld codes, which would otherwise vanish from the count of
  // kept mails.
  auto members = each_row(
      connection,
      "SELECT l.uid,COALESCE(l.message_json,l.header_json),l.analysis_json,v.kind,w.codes FROM "
      "mail_review_members m JOIN mail_review_localized l ON l.key=m.key AND l.run_id=m.run_id "
      "LEFT JOIN mail_visibility v ON v.key=l.key LEFT JOIN mail_withheld_codes w ON w.key=l.key "
      "WHERE m.run_id=?1 ORDER BY l.uid DESC",
      {**run_id}, [&](const Statement& row) -> Result<void> {
        auto uid = row.u32(0);
        if (!uid) return fail(std::move(uid.error()));
        auto message_text = row.optional_text(1);
        if (!message_text) return fail(std::move(message_text.error()));
        auto analysis_text = row.optional_text(2);
        if (!analysis_text) return fail(std::move(analysis_text.error()));
        auto kind = row.optional_text(3);
        if (!kind) return fail(std::move(kind.error()));
        auto stored_codes = row.optional_text(4);
        if (!stored_codes) return fail(std::move(stored_codes.error()));
        auto message = read_message(*message_text);
        auto analysis = *analysis_text ? read_analysis(**analysis_text) : std::nullopt;
        // Comes before the hidden test below, which takes the same analysis and message, and
        // before both are moved into `remaining`.
        if (message && analysis) {
          withheld_codes::judge_for_review(withheld_codes::codes_of(*stored_codes), *message, *analysis);
        }
        // Either the stored kind or the fresh judgement is enough to hide a member, so one with an
        // unreadable analysis can still be hidden by its stored kind.
        if (hidden_kind(*kind) || (analysis && hidden_mail(*analysis, message ? &*message : nullptr))) {
          hidden = true;
          if (message && analysis) ++withheld;
          return {};
        }
        kept = true;
        if (message && analysis) {
          remaining.push_back({*uid, std::move(*message), std::move(*analysis)});
        }
        return {};
      });
  if (!members) return fail(std::move(members.error()));
  // With nothing hidden, which includes a run without members, the stored text stays. If something
  // was hidden and nothing kept, the job disappears altogether.
  if (!hidden) return std::optional<Job>(std::move(job));
  if (!kept) return std::optional<Job>();
  // `remaining` is empty here when all the kept members were unreadable. There is then nothing to
  // summarise, and a fixed sentence in the run's output language takes the place of the text.
  if (!remaining.empty()) {
    job.text = review_delivery::summary(*run, remaining, run->failed, withheld).spoken;
  } else {
    job.text = std::string(run->output_language == "en" ? kHiddenReviewTextEnglish
                                                        : kHiddenReviewText);
  }
  job.summary_mode = std::string(kFilteredMode);
  return std::optional<Job>(std::move(job));
}

// A job made of events, without the events whose mail is hidden; with a
// reach, a job none of whose events it holds is kept as it is.
Result<std::optional<Job>> project_events(Connection& connection, Job job, const Reach* reach) {
  // Leaves early with the result the full walk would give: an event outside the reach has neither
  // an own mail nor a stored kind, so view_of would keep it and it could not be mixed.
  if (reach && std::none_of(job.event_ids.begin(), job.event_ids.end(),
                            [reach](const std::string& id) { return reach->events.contains(id); })) {
    return std::optional<Job>(std::move(job));
  }
  auto events = load_events(connection, job.event_ids);
  if (!events) return fail(std::move(events.error()));
  // None of the listed events is stored any more. Without this test the empty `kept` below would
  // read as "everything hidden" and drop the job.
  if (events->empty()) return std::optional<Job>(std::move(job));
  std::vector<std::string> kept;
  bool mixed = false;
  for (const EventRecord& event : *events) {
    auto view = view_of(connection, event);
    if (!view) return fail(std::move(view.error()));
    if (!view->keep) continue;
    kept.push_back(event.id);
    // A mixed event stays, but the job's text may draw on a hidden mail, so this flag forces the
    // text to be replaced even when no event was removed.
    if (!view->found && view->kind == kMixed) mixed = true;
  }
  if (kept.empty()) return std::optional<Job>();
  // The sizes are compared against the events loaded, not against job.event_ids, so an id without
  // a stored event does not count as hidden.
  if (kept.size() == events->size() && !mixed) return std::optional<Job>(std::move(job));
  if (job.kind != "briefing") job.title = std::string(kFilteredTitle);
  // As sets, the two lists compare equal whatever their order or repeats.
  const std::set<std::string> covered(job.summary_event_ids.begin(), job.summary_event_ids.end());
  const std::set<std::string> remaining(kept.begin(), kept.end());
  // An AI summary survives only if it covers exactly the events that remain. With events a, b and
  // c and b hidden, a summary over {a,c} is kept, while one over {a,b,c} is cleared because it may
  // tell of b. job.event_ids itself is not narrowed here; visible_event_ids gives the shorter
  // list.
  if (mixed || job.summary_mode != "ai" || covered != remaining) {
    job.text.clear();
    job.output_language.clear();
    job.wait_reason = std::string(kFilteredWaitReason);
    job.summary_mode = std::string(kFilteredMode);
  }
  return std::optional<Job>(std::move(job));
}

}  // namespace

// Judges every analysed mail again at each run, so the stored kinds follow the present policy, and
// a mail that is no longer hidden loses its row. The mail_visibility table has to exist before
// remember is called.
Result<void> migrate(Connection& connection) {
  if (auto table = connection.execute_batch(
          "CREATE TABLE IF NOT EXISTS mail_visibility(key TEXT PRIMARY KEY,kind TEXT NOT NULL);");
      !table) {
    return table;
  }
  auto rows = analysed_rows(connection);
  if (!rows) return fail(std::move(rows.error()));
  for (const auto& row : *rows) {
    auto analysis = domain::record::from_text(row.analysis, mail_policy::analysis_table());
    if (!analysis) {
      // The state 'failed' also takes the row out of the queries here that ask for 'done', so it
      // is not tried again at the next start. The migration goes on with the other mails.
      if (auto marked = execute(connection,
                                "UPDATE mail_ledger SET analysis_state='failed',error='"
                                "旧分析格式暂不可读，可重试；原始邮件保留' WHERE key=?1",
                                {row.key});
          !marked) {
        return marked;
      }
      continue;
    }
    // A message that does not read is passed on as null, and the mail is then judged by its
    // analysis alone.
    auto message = read_message(row.message);
    if (auto remembered = remember(connection, row.key, *analysis, message ? &*message : nullptr);
        !remembered) {
      return remembered;
    }
  }
  return migrate_job_events(connection);
}

// Sets or clears the stored kind of one mail, and must be called again when its analysis changes,
// since event_kind and the review queries read the row and not the analysis.
Result<void> remember(Connection& connection, std::string_view key,
                      const mail_policy::Analysis& analysis, const mail_policy::MailMessage* message) {
  // Promotion is tested first, so a mail that passes both tests is stored as a promotion. The SQL
  // of promotion_key spells out the same word.
  const char* kind = mail_policy::is_promotion(analysis, message)           ? "promotion"
                     : mail_policy::is_verification_mail(analysis, message) ? "verification"
                                                                            : nullptr;
  // No row means "not hidden"; the delete matters when an earlier judgement had hidden this key.
  if (!kind) return execute(connection, "DELETE FROM mail_visibility WHERE key=?1", {key});
  return execute(connection,
                 "INSERT INTO mail_visibility VALUES(?1,?2) ON CONFLICT(key) DO UPDATE SET "
                 "kind=excluded.kind",
                 {key, kind});
}

// True for promotions only: a verification mail has a row as well, but answers false, as does an
// unknown key.
Result<bool> promotion_key(Connection& connection, std::string_view key) {
  auto promotion = query_bool(
      connection, "SELECT EXISTS(SELECT 1 FROM mail_visibility WHERE key=?1 AND kind='promotion')",
      {key});
  if (!promotion) return fail(std::move(promotion.error()));
  return promotion->value_or(false);
}

// Returns the analysed mails that could be this event's. With a mail identity the key names the
// mail directly. Without one, the mails come from the jobs that list the event, and as such a job
// may announce several mails, the result can include mails of other events, which event_analysis
// has to sort out.
Result<std::vector<LedgerMail>> candidate_mails(Connection& connection, const EventRecord& event) {
  std::vector<LedgerMail> rows;
  auto read = [&rows](const Statement& row) { return read_ledger_mail(row, rows); };
  Result<void> done;
  if (event.mail_identity) {
    done = each_row(connection,
                    "SELECT analysis_json,COALESCE(message_json,header_json) FROM mail_ledger "
                    "WHERE key=?1 AND analysis_state='done' AND analysis_json IS NOT NULL",
                    {*event.mail_identity}, read);
  } else {
    // A join, not "IN (SELECT ...)": the list of an IN is made in a table
    // of its own at every run, which costs more than the lookups.
    done = each_row(connection,
                    "SELECT l.analysis_json,COALESCE(l.message_json,l.header_json) FROM job_events je "
                    "JOIN mail_ledger l ON l.notification_job=je.job_id WHERE je.event_id=?1 AND "
                    "l.analysis_state='done' AND l.analysis_json IS NOT NULL",
                    {event.id}, read);
  }
  if (!done) return fail(std::move(done.error()));
  return rows;
}

// Gives one entry per announced mail, analysed or not. The left join keeps mails without a stored
// kind as empty entries; without them an ordinary mail beside a promotion would go unnoticed and
// the event would look like pure promotion.
Result<std::vector<std::optional<std::string>>> announced_kinds(Connection& connection,
                                                                std::string_view event_id) {
  std::vector<std::optional<std::string>> kinds;
  auto done = each_row(
      connection,
      "SELECT v.kind FROM job_events je JOIN mail_ledger l ON l.notification_job=je.job_id LEFT JOIN "
      "mail_visibility v ON v.key=l.key WHERE je.event_id=?1",
      {event_id}, [&kinds](const Statement& row) -> Result<void> {
        auto kind = row.optional_text(0);
        if (!kind) return fail(std::move(kind.error()));
        kinds.push_back(std::move(*kind));
        return {};
      });
  if (!done) return fail(std::move(done.error()));
  return kinds;
}

// Finds the one mail an event stands for, or nothing if that is not certain. Nothing is no error:
// view_of and mixed_unknown then turn to event_kind.
Result<std::optional<FoundMail>> event_analysis(Connection& connection, const EventRecord& event) {
  auto mail = from_mail_source(connection, event);
  if (!mail) return fail(std::move(mail.error()));
  if (!*mail) return std::optional<FoundMail>();

  constexpr std::string_view kSenderLine = "发件人：";
  std::string sender;
  std::string_view rest = event.body;
  // Splits a leading sender line off the body, because stored messages hold sender and body apart.
  // The body "发件人：X\nHello" gives the sender name of X and the rest "Hello"; without a line feed
  // the rest is empty. A body that does not start this way is compared whole, with an empty
  // sender.
  if (rest.starts_with(kSenderLine)) {
    std::string_view line = rest.substr(kSenderLine.size());
    rest = {};
    if (const std::size_t feed = line.find('\n'); feed != std::string_view::npos) {
      rest = line.substr(feed + 1);
      line = line.substr(0, feed);
    }
    sender = std::string(domain::spoken::sender_name(line));
  }

  auto rows = candidate_mails(connection, event);
  if (!rows) return fail(std::move(rows.error()));
  std::optional<FoundMail> last;
  std::size_t accepted = 0;
  bool all_promotions = true;
  for (const LedgerMail& row : *rows) {
    auto analysis = read_analysis(row.analysis);
    if (!analysis) continue;
    auto message = read_message(row.message);
    // If the ledger has no readable message, one is built from the event itself. It then always
    // passes the comparison below, so the analysis alone ties the mail to the event.
    if (!message) {
      message.emplace();
      message->subject = event.title;
      message->from = sender;
      message->body = std::string(rest);
    }
    // An identity has already picked the mail by key. Otherwise subject and title must be equal,
    // and so must the bodies; where the stored body is empty, as it can be when only a header is
    // there, the sender names are compared instead.
    if (!event.mail_identity) {
      const bool matches =
          message->subject == event.title &&
          (message->body == rest ||
           (message->body.empty() && domain::spoken::sender_name(message->from) == sender));
      if (!matches) continue;
    }
    ++accepted;
    // Has to be judged before the next line moves analysis and message away.
    if (!mail_policy::is_promotion(*analysis, &*message)) all_promotions = false;
    last = FoundMail{std::move(*analysis), std::move(*message)};
  }
  // Several matches are accepted only if all are promotions, since then it makes no difference
  // which one is returned. A promotion and an ordinary mail with the same subject and body leave
  // the event undecided, and nothing is returned.
  if (accepted == 1 || (accepted > 1 && all_promotions)) return last;
  return std::optional<FoundMail>();
}

// With an identity the stored kind of that one mail is the answer, and kMixed cannot arise from
// comparing mails. Without one the kinds of all mails announced beside the event are weighed
// together.
Result<std::optional<std::string>> event_kind(Connection& connection, const EventRecord& event) {
  if (event.mail_identity) {
    auto kind = query_nullable_text(connection, "SELECT kind FROM mail_visibility WHERE key=?1",
                                    {std::string_view(*event.mail_identity)});
    if (!kind) return fail(std::move(kind.error()));
    return std::move(*kind);
  }
  auto kinds = announced_kinds(connection, event.id);
  if (!kinds) return fail(std::move(kinds.error()));
  const auto& all = *kinds;
  const auto every = [&all](std::string_view kind) {
    return std::all_of(all.begin(), all.end(),
                       [kind](const std::optional<std::string>& k) { return k && *k == kind; });
  };
  // Must come before the two tests of `every`: all_of is true for an empty list, so an event
  // without any announced mail would otherwise be called a promotion and hidden.
  const bool none = std::none_of(all.begin(), all.end(),
                                 [](const std::optional<std::string>& k) { return k.has_value(); });
  if (none) return std::optional<std::string>();
  if (every(kPromotion)) return std::optional<std::string>(kPromotion);
  if (every(kVerification)) return std::optional<std::string>(kVerification);
  // Anything not uniform ends here. A promotion beside a mail without a kind is mixed, and so is a
  // promotion beside a verification mail.
  return std::optional<std::string>(kMixed);
}

Result<bool> keep_event(Connection& connection, const EventRecord& event) {
  auto view = view_of(connection, event);
  if (!view) return fail(std::move(view.error()));
  return view->keep;
}

// True when the event cannot be tied to one mail and the mails beside it disagree. A mail found by
// event_analysis settles the matter, so the stored kinds are not looked at then.
Result<bool> mixed_unknown(Connection& connection, const EventRecord& event) {
  auto found = event_analysis(connection, event);
  if (!found) return fail(std::move(found.error()));
  if (*found) return false;
  auto kind = event_kind(connection, event);
  if (!kind) return fail(std::move(kind.error()));
  return *kind == kMixed;
}

// Keeps the order of `ids` and loads a repeated id twice. An id without a row is left out
// silently, so the result can be shorter than the list, but an event that does not parse fails the
// whole call.
Result<std::vector<EventRecord>> load_events(Connection& connection,
                                             const std::vector<std::string>& ids) {
  std::vector<EventRecord> events;
  events.reserve(ids.size());
  for (const std::string& id : ids) {
    auto done = each_row(connection, "SELECT data FROM events WHERE id=?1", {id},
                         [&events](const Statement& row) -> Result<void> {
                           auto data = row.text(0);
                           if (!data) return fail(std::move(data.error()));
                           auto event = EventRecord::from_text(*data);
                           if (!event) return fail(std::move(event.error()));
                           events.push_back(std::move(*event));
                           return {};
                         });
    if (!done) return fail(std::move(done.error()));
  }
  return events;
}

// Uses the same judgement as project_events, without a reach. Ids whose event is no longer stored
// are missing from the result too, even where the projection leaves the job as it is.
Result<std::vector<std::string>> visible_event_ids(Connection& connection, const Job& job) {
  auto events = load_events(connection, job.event_ids);
  if (!events) return fail(std::move(events.error()));
  std::vector<std::string> ids;
  for (const EventRecord& event : *events) {
    auto keep = keep_event(connection, event);
    if (!keep) return fail(std::move(keep.error()));
    if (*keep) ids.push_back(event.id);
  }
  return ids;
}

namespace {

// Whether a review job stays shown: project_review hides it only when each
// of its remaining members is hidden, so the first member that is not
// settles it.
Result<bool> review_shown(Connection& connection, const Job& job) {
  auto run_id = query_nullable_text(
      connection,
      "SELECT run_id FROM mail_review_delivery WHERE job_id=?1 UNION ALL SELECT run_id FROM "
      "mail_review_delivery_alias WHERE job_id=?1 UNION ALL SELECT run_id FROM "
      "mail_review_replays WHERE job_id=?1 LIMIT 1",
      {std::string_view(job.id)});
  if (!run_id) return fail(std::move(run_id.error()));
  if (!*run_id) return true;
  auto data = query_text(connection, "SELECT data FROM mail_reviews WHERE id=?1", {**run_id});
  if (!data) return fail(std::move(data.error()));
  if (!*data) return fail(std::string(kNoRows));
  // A run that does not parse counts as shown, just as project_review returns such a job
  // unchanged.
  if (!domain::record::from_text(**data, domain::mail_review::review_run_table())) return true;
  auto statement = connection.cached(
      "SELECT COALESCE(l.message_json,l.header_json),l.analysis_json,v.kind,w.codes FROM "
      "mail_review_members m JOIN mail_review_localized l ON l.key=m.key AND l.run_id=m.run_id "
      "LEFT JOIN mail_visibility v ON v.key=l.key LEFT JOIN mail_withheld_codes w ON w.key=l.key "
      "WHERE m.run_id=?1");
  if (!statement) return fail(std::move(statement.error()));
  if (auto bound = (*statement)->bind_texts({**run_id}); !bound) return fail(std::move(bound.error()));
  bool any = false;
  for (;;) {
    auto row = (*statement)->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) break;
    any = true;
    auto message_text = (*statement)->optional_text(0);
    if (!message_text) return fail(std::move(message_text.error()));
    auto analysis_text = (*statement)->optional_text(1);
    if (!analysis_text) return fail(std::move(analysis_text.error()));
    auto kind = (*statement)->optional_text(2);
    if (!kind) return fail(std::move(kind.error()));
    // A stored hidden kind is enough, which spares parsing this member.
    if (hidden_kind(*kind)) continue;
    auto analysis = *analysis_text ? read_analysis(**analysis_text) : std::nullopt;
    // An unreadable analysis cannot prove the mail hidden, so the job is shown, matching the
    // `kept` flag of project_review. The reset is needed because the cached statement is left in
    // the middle of its rows, and it would stay active on the connection.
    if (!analysis) {
      (*statement)->reset();
      return true;
    }
    auto message = read_message(*message_text);
    if (message) {
      auto stored_codes = (*statement)->optional_text(3);
      if (!stored_codes) return fail(std::move(stored_codes.error()));
      withheld_codes::judge_for_review(withheld_codes::codes_of(*stored_codes), *message, *analysis);
    }
    if (!hidden_mail(*analysis, message ? &*message : nullptr)) {
      (*statement)->reset();
      return true;
    }
  }
  // Reached only if no member was found visible. With members, all were hidden and the answer is
  // false; a run without members is shown, as in project_review.
  return !any;
}

// Works on a copy and brings its expiry up to date before anything is filtered. The reach matters
// for event jobs only: reviews depend on the members of their run, and "speak" jobs pass
// unfiltered.
Result<std::optional<Job>> project_with(Connection& connection, const Job& stored, const Reach* reach) {
  Job job = stored;
  if (auto expiry = external_batches::apply_expiry(connection, job); !expiry) {
    return fail(std::move(expiry.error()));
  }
  // The clock value is held at 0 or above.
  summary::expire_stopped(job, std::max<std::int64_t>(domain::model::now_ms(), 0));
  if (job.kind == "mail_review") return project_review(connection, std::move(job));
  if (job.kind == "speak") return std::optional<Job>(std::move(job));
  return project_events(connection, std::move(job), reach);
}

// The mail identity of an event row, as the index on it holds it.
#define TOVU_EVENT_IDENTITY(row) \
  "(CASE WHEN json_valid(" row "data) THEN json_extract(" row "data,'$.mail_identity') END)"

}  // namespace

// SQLite uses an index on an expression only where a query contains the same expression, and a
// partial one only where the query implies its condition. For this reason the queries below take
// the identity from the same macro and repeat the IS NOT NULL.
Result<void> migrate_identities(Connection& connection) {
  return connection.execute_batch("CREATE INDEX IF NOT EXISTS events_mail_identity ON events(" TOVU_EVENT_IDENTITY(
      "") ") WHERE " TOVU_EVENT_IDENTITY("") " IS NOT NULL;");
}

// Replaces the plain update trigger made by migrate_job_events with the guarded one, so it must
// run after migrate. On later starts the stored text already contains the guard and nothing is
// done.
Result<void> migrate_listed_events(Connection& connection) {
  auto stored = query_text(connection, "SELECT sql FROM sqlite_master WHERE type='trigger' AND name='job_events_update'",
                           {});
  if (!stored) return fail(std::move(stored.error()));
  // Without the table (and so without the trigger) there is nothing to keep.
  if (!*stored || (*stored)->find(kListedEventsGuard) != std::string::npos) return {};
  // Dropping and creating belong in one transaction; a job updated between the two would leave
  // job_events with its old list.
  auto steps = [&]() -> Result<void> {
    if (auto dropped = connection.execute_batch("DROP TRIGGER job_events_update;"); !dropped) return dropped;
    return connection.execute_batch(kGuardedEventsUpdate);
  };
  if (!connection.is_autocommit()) return steps();
  return transaction(connection, steps);
}

// Collects every event whose view can differ from "keep, not mixed". The first query covers events
// without an identity, which are judged through the notification job, and the second those with
// one, judged by key. A new way of tying mails to events in candidate_mails, announced_kinds or
// event_kind would have to be added here, in reach_of and in changed_jobs_piece, or project_events
// would skip jobs it ought to filter.
Result<Reach> reach(Connection& connection) {
  Reach found;
  auto add = [&found](const Statement& row) -> Result<void> {
    auto id = row.text(0);
    if (!id) return fail(std::move(id.error()));
    found.events.insert(std::move(*id));
    return {};
  };
  // From the few announced mails to their jobs' events (the CROSS JOIN
  // keeps the planner from walking every job's events instead).
  if (auto announced = each_row(connection,
                                "SELECT DISTINCT je.event_id FROM mail_ledger l CROSS JOIN job_events je ON "
                                "je.job_id=l.notification_job WHERE l.notification_job IS NOT NULL",
                                {}, add);
      !announced) {
    return fail(std::move(announced.error()));
  }
  // Takes keys from both tables: event_analysis needs an analysed ledger row, while event_kind can
  // hide an event through mail_visibility alone.
  if (auto own = each_row(connection,
                          "SELECT e.id FROM events e WHERE " TOVU_EVENT_IDENTITY("e.") " IS NOT NULL AND "
                          TOVU_EVENT_IDENTITY("e.") " IN (SELECT key FROM mail_ledger WHERE "
                          "analysis_state='done' AND analysis_json IS NOT NULL UNION SELECT key FROM "
                          "mail_visibility)",
                          {}, add);
      !own) {
    return fail(std::move(own.error()));
  }
  return found;
}

// Costs one cached lookup per id, which suits a few jobs, whereas reach goes through the whole
// ledger.
Result<Reach> reach_of(Connection& connection, const std::vector<std::string>& event_ids) {
  Reach found;
  for (const std::string& id : event_ids) {
    // The two halves of reach above, for the one event.
    auto held = query_text_cached(
        connection,
        "SELECT '' WHERE EXISTS(SELECT 1 FROM job_events je WHERE je.event_id=?1 AND EXISTS(SELECT 1 FROM mail_ledger l "
        "WHERE l.notification_job=je.job_id)) OR EXISTS(SELECT 1 FROM events e WHERE e.id=?1 AND "
        TOVU_EVENT_IDENTITY("e.") " IS NOT NULL AND (EXISTS(SELECT 1 FROM mail_ledger l WHERE l.key="
        TOVU_EVENT_IDENTITY("e.") " AND l.analysis_state='done' AND l.analysis_json IS NOT NULL) OR EXISTS("
        "SELECT 1 FROM mail_visibility v WHERE v.key=" TOVU_EVENT_IDENTITY("e.") ")))",
        {id});
    if (!held) return fail(std::move(held.error()));
    // The query returns a row only if one of the halves holds, so the presence of a value is the
    // answer and its text means nothing.
    if (held->has_value()) found.events.insert(id);
  }
  return found;
}

Result<Reach> reach_of_jobs(Connection& connection, const std::vector<Job>& jobs) {
  // Jobs can share events, so each id is looked up once: jobs listing a, b and b, c need three
  // lookups, not four.
  std::unordered_set<std::string> seen;
  std::vector<std::string> ids;
  for (const Job& job : jobs) {
    for (const std::string& id : job.event_ids) {
      if (seen.insert(id).second) ids.push_back(id);
    }
  }
  return reach_of(connection, ids);
}

// Names the jobs whose projection may differ from what is stored, not those where it does. A job
// can qualify in several ways, and the set keeps it once.
Result<std::unordered_set<std::string>> changed_jobs(Connection& connection, const Reach& reach) {
  std::unordered_set<std::string> changed;
  const auto add = [&changed](const Statement& row) -> Result<void> {
    auto id = row.text(0);
    if (!id) return fail(std::move(id.error()));
    changed.insert(std::move(*id));
    return {};
  };
  // These two kinds are taken without asking the reach. For a review the reach would say nothing,
  // because its projection depends on the members of its run and not on listed events.
  if (auto kinds = each_row(connection, "SELECT id FROM jobs WHERE job_kind IN ('mail_review','webhook_batch')", {},
                            add);
      !kinds) {
    return fail(std::move(kinds.error()));
  }
  for (const std::string& event : reach.events) {
    if (auto listing = each_row(connection, "SELECT job_id FROM job_events WHERE event_id=?1", {event}, add);
        !listing) {
      return fail(std::move(listing.error()));
    }
  }
  return changed;
}

// Delivers the jobs of changed_jobs piece by piece, going through the ledger, the stored kinds and
// the jobs taken by kind, with the position held in the cursor. The limit counts rows read, not
// jobs returned, and must be at least 1, since a part ends only when fewer rows than that come
// back. A job can appear more than once, within a piece and across pieces. An empty result does
// not mean the end; only cursor.part does.
Result<std::vector<std::string>> changed_jobs_piece(Connection& connection, ChangedCursor& cursor,
                                                    std::size_t limit) {
  using Part = ChangedCursor::Part;
  std::vector<std::string> jobs;
  const auto add = [&jobs](const Statement& row) -> Result<void> {
    auto id = row.text(0);
    if (!id) return fail(std::move(id.error()));
    jobs.push_back(std::move(*id));
    return {};
  };
  // The jobs that list an event of the mail identity `key`, and those
  // beside the job `notification_job` (the two halves of reach).
  const auto of_mail = [&](const std::string& key) -> Result<void> {
    // Finds the event by its identity first and then its jobs, so no walk over all events is
    // needed where the index serves.
    return each_row(connection,
                    "SELECT je.job_id FROM events e JOIN job_events je ON je.event_id=e.id WHERE "
                    TOVU_EVENT_IDENTITY("e.") " IS NOT NULL AND " TOVU_EVENT_IDENTITY("e.") "=?1",
                    {key}, add);
  };
  const auto beside = [&](const std::string& notification_job) -> Result<void> {
    // Joins job_events with itself: from the events of the announcing job to all jobs listing one
    // of them, that job included. A job that shares two events comes back twice.
    return each_row(connection,
                    "SELECT b.job_id FROM job_events a JOIN job_events b ON b.event_id=a.event_id WHERE "
                    "a.job_id=?1",
                    {notification_job}, add);
  };
  // each_row binds texts only, and SQLite converts the text of a whole number for LIMIT.
  const std::string limit_text = std::to_string(limit);
  while (cursor.part != Part::done && jobs.empty()) {
    // Keys and ids are texts: the first piece starts at the least one.
    const std::string after = cursor.after.value_or("");
    // The first piece of a part reads with >=, later ones with >, so the row named by the cursor
    // is not read again.
    const bool first = !cursor.after;
    std::size_t rows = 0;
    if (cursor.part == Part::ledger) {
      struct Mail {
        std::optional<std::string> analysed;  // its key when analysed
        std::optional<std::string> notification_job;
      };
      // The piece is read to its end before the lookups for its mails begin.
      std::vector<Mail> mails;
      auto read = each_row(
          connection,
          first ? "SELECT key,analysis_state='done' AND analysis_json IS NOT NULL,notification_job FROM "
                  "mail_ledger WHERE key>=?2 ORDER BY key LIMIT ?1"
                : "SELECT key,analysis_state='done' AND analysis_json IS NOT NULL,notification_job FROM "
                  "mail_ledger WHERE key>?2 ORDER BY key LIMIT ?1",
          {limit_text, after},
          [&](const Statement& row) -> Result<void> {
            ++rows;
            auto key = row.text(0);
            if (!key) return fail(std::move(key.error()));
            auto analysed = row.boolean(1);
            if (!analysed) return fail(std::move(analysed.error()));
            auto notification = row.optional_text(2);
            if (!notification) return fail(std::move(notification.error()));
            // Set for each row, also for a mail that yields no lookup, so that the cursor gets
            // past it. The copy is needed here because the key may be moved away two lines down.
            cursor.after = *key;
            Mail mail;
            if (*analysed) mail.analysed = std::move(*key);
            mail.notification_job = std::move(*notification);
            if (mail.analysed || mail.notification_job) mails.push_back(std::move(mail));
            return {};
          });
      if (!read) return fail(std::move(read.error()));
      for (const Mail& mail : mails) {
        if (mail.analysed) {
          if (auto own = of_mail(*mail.analysed); !own) return fail(std::move(own.error()));
        }
        if (mail.notification_job) {
          if (auto near = beside(*mail.notification_job); !near) return fail(std::move(near.error()));
        }
      }
    } else {
      std::vector<std::string> keys;
      const bool kinds = cursor.part == Part::kinds;
      // INDEXED BY is binding in SQLite: if the index jobs_kind_handled is missing or cannot serve
      // the query, the statement fails to prepare.
      auto read = each_row(
          connection,
          kinds ? (first ? "SELECT key FROM mail_visibility WHERE key>=?2 ORDER BY key LIMIT ?1"
                         : "SELECT key FROM mail_visibility WHERE key>?2 ORDER BY key LIMIT ?1")
                : (first ? "SELECT id FROM jobs INDEXED BY jobs_kind_handled WHERE job_kind IN "
                           "('mail_review','webhook_batch') AND id>=?2 ORDER BY id LIMIT ?1"
                         : "SELECT id FROM jobs INDEXED BY jobs_kind_handled WHERE job_kind IN "
                           "('mail_review','webhook_batch') AND id>?2 ORDER BY id LIMIT ?1"),
          {limit_text, after},
          [&](const Statement& row) -> Result<void> {
            ++rows;
            auto key = row.text(0);
            if (!key) return fail(std::move(key.error()));
            cursor.after = *key;
            keys.push_back(std::move(*key));
            return {};
          });
      if (!read) return fail(std::move(read.error()));
      for (std::string& key : keys) {
        // In the last part the keys are job ids already; in the part before they are mail keys
        // that still have to be followed to their jobs.
        if (!kinds) {
          jobs.push_back(std::move(key));
        } else if (auto own = of_mail(key); !own) {
          return fail(std::move(own.error()));
        }
      }
    }
    // Fewer rows than the limit means that this part is used up. With a limit of 50 and 120 ledger
    // rows the pieces hold 50, 50 and 20, and the third moves on to the kinds. With 100 rows the
    // third read finds none, moves on, and the loop reads the next part within the same call.
    if (rows < limit) {
      cursor.part = cursor.part == Part::ledger ? Part::kinds : cursor.part == Part::kinds ? Part::jobs : Part::done;
      cursor.after.reset();
    }
    if (rows > 0) break;  // a piece read, even one without jobs
  }
  return jobs;
}
#undef TOVU_EVENT_IDENTITY

Result<std::optional<Job>> project(Connection& connection, const Job& stored) {
  return project_with(connection, stored, nullptr);
}

// Gives the same result as the overload without a reach if the reach covers the job's events, as
// one from reach, or from reach_of_jobs over a list with this job, does.
Result<std::optional<Job>> project(Connection& connection, const Job& stored, const Reach& reach) {
  return project_with(connection, stored, &reach);
}

// Returns nothing for a job the projection hides. Review jobs take the shorter way through
// review_shown, which stops at the first visible member and builds no summary text.
Result<std::optional<std::string>> projected_status(Connection& connection, const Job& stored) {
  if (stored.kind != "mail_review") {
    auto projected = project(connection, stored);
    if (!projected) return fail(std::move(projected.error()));
    if (!*projected) return std::optional<std::string>();
    return std::optional<std::string>(std::move((*projected)->status));
  }
  Job job = stored;
  // Repeats the two expiry steps of project_with in the same order, so that the status is the one
  // project would return.
  if (auto expiry = external_batches::apply_expiry(connection, job); !expiry) {
    return fail(std::move(expiry.error()));
  }
  summary::expire_stopped(job, std::max<std::int64_t>(domain::model::now_ms(), 0));
  auto shown = review_shown(connection, job);
  if (!shown) return fail(std::move(shown.error()));
  if (!*shown) return std::optional<std::string>();
  return std::optional<std::string>(std::move(job.status));
}

}  // namespace tovu::storage::db::mail_visibility
