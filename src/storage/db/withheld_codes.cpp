/*
 * Keeps lists of codes beside mails and events, and masks them in the texts of jobs and events.
 * Adds for mails and events share one path that merges new codes into the stored row and then has
 * the affected jobs indexed again. Reads for a set of events join what is kept for each event with
 * what is kept for its mail, found through `mail_identity` in the event's data. Codes that an
 * event's own text labels are worked out from the stored event on each request. The masking
 * functions take a finished list, so a caller reads the codes first and masks afterwards.
 */
#include "storage/db/withheld_codes.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

#include "base/json/parse.h"
#include "base/json/value.h"
#include "base/json/write.h"
#include "domain/mail_policy/codes.h"
#include "domain/mail_policy/withheld.h"
#include "domain/mail_review/event_message.h"
#include "domain/mail_review/parse_analysis.h"
#include "domain/model/jobs/event_record.h"
#include "domain/model/jobs/job.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/rows.h"
#include "storage/db/search.h"
#include "storage/db/summary.h"

namespace tovu::storage::db::withheld_codes {

std::string codes_text(const std::vector<std::string>& codes) {
  json::Array list;
  for (const std::string& code : codes) list.emplace_back(code);
  return json::write_compact(json::Value(std::move(list)));
}

// No stored text and "[]" skip the parser. Entries that are not strings are dropped one by one, so
// ["482913",7] gives just 482913, while a text that is no array gives an empty list.
std::vector<std::string> codes_of(const std::optional<std::string>& stored) {
  std::vector<std::string> codes;
  if (!stored || *stored == "[]") return codes;
  auto value = json::parse(*stored);
  if (!value || !value->as_array()) return codes;
  for (const json::Value& code : *value->as_array()) {
    if (const std::string* entry = code.as_string()) codes.push_back(*entry);
  }
  return codes;
}

namespace {

// The two statements that differ between mails and events. Both take the owner's id as ?1, and the
// upsert takes the JSON list as ?2.
struct Table {
  std::string_view select;
  std::string_view upsert;
};

// The insert selects its key from mail_ledger, so a mail that is not in the ledger inserts no row
// and raises no foreign key error. The WHERE also lets SQLite tell ON CONFLICT from a join's ON
// clause after a SELECT.
constexpr Table kMail{"SELECT codes FROM mail_withheld_codes WHERE key=?1",
                      "INSERT INTO mail_withheld_codes(key,codes) SELECT key,?2 FROM mail_ledger WHERE key=?1 "
                      "ON CONFLICT(key) DO UPDATE SET codes=excluded.codes"};
// The same pair for events. events_of recognises this constant by its address, so pass it by
// reference and never as a copy.
constexpr Table kEvent{"SELECT codes FROM event_withheld_codes WHERE event_id=?1",
                       "INSERT INTO event_withheld_codes(event_id,codes) SELECT id,?2 FROM events WHERE id=?1 "
                       "ON CONFLICT(event_id) DO UPDATE SET codes=excluded.codes"};

// The stored list; a row that does not read as a list of texts counts as
// none (it is written whole again by the next add).
Result<std::vector<std::string>> read(Connection& connection, const Table& table, std::string_view owner) {
  auto text = query_nullable_text_cached(connection, table.select, {owner});
  if (!text) return fail(std::move(text.error()));
  return codes_of(*text);
}

// The events whose texts the owner's codes are masked in: the event, or
// every event of the mail.
Result<std::vector<std::string>> events_of(Connection& connection, const Table& table, std::string_view owner);

// Reads the list, merges and writes it back whole. The size tells whether anything was new: with A
// kept, adding A leaves 1 entry and ends here without a write or an indexing run, while adding A
// and B makes 2 and goes on.
Result<void> add(Connection& connection, const Table& table, std::string_view owner,
                 const std::vector<std::string>& codes) {
  if (codes.empty()) return {};
  auto kept = read(connection, table, owner);
  if (!kept) return fail(std::move(kept.error()));
  const std::size_t before = kept->size();
  domain::mail_policy::add_codes(*kept, codes);
  if (kept->size() == before) return {};
  // The list must be stored before the jobs are indexed, because index_jobs_of is handed event ids
  // and no codes.
  if (auto stored = execute(connection, table.upsert, {owner, codes_text(*kept)}); !stored) return stored;
  // The jobs of the owner's events mask the new codes in their search
  // index rows too.
  auto events = events_of(connection, table, owner);
  if (!events) return fail(std::move(events.error()));
  return search::index_jobs_of(connection, *events);
}

}  // namespace

// The cascades act only on a connection where SQLite's foreign key enforcement is switched on.
Result<void> migrate(Connection& connection) {
  return connection.execute_batch(
      "CREATE TABLE IF NOT EXISTS mail_withheld_codes(key TEXT PRIMARY KEY REFERENCES mail_ledger(key) ON "
      "DELETE CASCADE,codes TEXT NOT NULL);"
      "CREATE TABLE IF NOT EXISTS event_withheld_codes(event_id TEXT PRIMARY KEY REFERENCES events(id) ON "
      "DELETE CASCADE,codes TEXT NOT NULL);");
}

Result<void> add_for_mail(Connection& connection, std::string_view key, const std::vector<std::string>& codes) {
  return add(connection, kMail, key, codes);
}

Result<void> add_for_event(Connection& connection, std::string_view event_id, const std::vector<std::string>& codes) {
  return add(connection, kEvent, event_id, codes);
}

Result<std::vector<std::string>> of_mail(Connection& connection, std::string_view key) {
  return read(connection, kMail, key);
}

Result<std::vector<std::string>> of_event(Connection& connection, std::string_view event_id) {
  return read(connection, kEvent, event_id);
}

namespace {

// The ledger key of the mail the event came from, none for other events.
Result<std::optional<std::string>> mail_of(Connection& connection, std::string_view event_id) {
  // An event without a `mail_identity` gives an empty optional, which the callers take as a sign
  // to go on to the next event.
  return query_nullable_text_cached(connection, "SELECT json_extract(data,'$.mail_identity') FROM events WHERE id=?1",
                                    {event_id});
}

// An event owner is its own single event; for a mail the events are looked up. The CASE turns data
// that is not JSON into NULL, which equals no key, so such a row is passed over instead of failing
// the query. Keep the expression as the index has it, or SQLite scans the table.
Result<std::vector<std::string>> events_of(Connection& connection, const Table& table, std::string_view owner) {
  if (&table == &kEvent) return std::vector<std::string>{std::string(owner)};
  // The expression of the index on the events' mail identities.
  auto statement = prepare_bound(connection,
                                 "SELECT id FROM events WHERE (CASE WHEN json_valid(data) THEN "
                                 "json_extract(data,'$.mail_identity') END)=?1",
                                 {owner});
  if (!statement) return fail(std::move(statement.error()));
  return text_rows(*statement);
}

}  // namespace

// Stops at the first error, and what earlier events stored is then undone only if the caller's
// transaction rolls back. When two events share a mail, the second add for that mail finds nothing
// new and writes nothing.
Result<void> add_for_events(Connection& connection, const std::vector<std::string>& event_ids,
                            const std::vector<std::string>& codes) {
  if (codes.empty()) return {};
  for (const std::string& id : event_ids) {
    if (auto kept = add_for_event(connection, id, codes); !kept) return kept;
    auto mail = mail_of(connection, id);
    if (!mail) return fail(std::move(mail.error()));
    if (!*mail) continue;
    if (auto kept = add_for_mail(connection, **mail, codes); !kept) return kept;
  }
  return {};
}

Result<std::vector<std::string>> labelled_by_events(Connection& connection,
                                                    const std::vector<std::string>& event_ids) {
  std::vector<std::string> codes;
  for (const std::string& id : event_ids) {
    auto data = query_nullable_text_cached(connection, "SELECT data FROM events WHERE id=?1",
                                           {std::string_view(id)});
    if (!data) return fail(std::move(data.error()));
    if (!*data) continue;
    auto event = domain::model::jobs::EventRecord::from_text(**data);
    if (!event) continue;
    // A view into `event`, which must therefore stay alive and unchanged until the message has
    // been built.
    const std::optional<std::string_view> date =
        event->mail_date ? std::optional<std::string_view>(*event->mail_date) : std::nullopt;
    const auto message = domain::mail_review::event_message(event->title, event->source, event->body, date);
    domain::mail_policy::add_codes(codes, domain::mail_policy::withheld_codes(message));
  }
  return codes;
}

// An event's own codes come before those of its mail, and events of one mail add that mail's codes
// only once.
Result<std::vector<std::string>> of_events(Connection& connection, const std::vector<std::string>& event_ids) {
  std::vector<std::string> codes;
  for (const std::string& id : event_ids) {
    auto own = of_event(connection, id);
    if (!own) return fail(std::move(own.error()));
    domain::mail_policy::add_codes(codes, *own);
    auto mail = mail_of(connection, id);
    if (!mail) return fail(std::move(mail.error()));
    if (!*mail) continue;
    auto mails = of_mail(connection, **mail);
    if (!mails) return fail(std::move(mails.error()));
    domain::mail_policy::add_codes(codes, *mails);
  }
  return codes;
}

Result<std::vector<std::string>> held_by_events(Connection& connection, const std::vector<std::string>& event_ids) {
  auto codes = of_events(connection, event_ids);
  if (!codes) return codes;
  auto labelled = labelled_by_events(connection, event_ids);
  if (!labelled) return labelled;
  domain::mail_policy::add_codes(*codes, *labelled);
  return codes;
}

// A job that holds a code goes straight to the full list. For others the kept codes decide: if
// there are none, the result is empty even when an event labels a code itself; if there is one,
// the labelled codes are masked along with it.
Result<std::vector<std::string>> shown_masked(Connection& connection, const domain::model::jobs::Job& job) {
  if (!summary::holds_code(job)) {
    auto kept = of_events(connection, job.event_ids);
    // Passes on either an error or the empty list.
    if (!kept || kept->empty()) return kept;
  }
  return held_by_events(connection, job.event_ids);
}

// Collects the ids in one query instead of two reads per event. UNION drops an id found both ways,
// and an event without a mail identity joins no mail row. The presence of a row decides, not what
// its list holds.
Result<std::set<std::string>> events_keeping_codes(Connection& connection) {
  auto statement = Statement::prepare(
      connection,
      "SELECT event_id FROM event_withheld_codes UNION SELECT e.id FROM events e JOIN mail_withheld_codes m ON "
      "m.key=json_extract(e.data,'$.mail_identity')");
  if (!statement) return fail(std::move(statement.error()));
  auto ids = text_rows(*statement);
  if (!ids) return fail(std::move(ids.error()));
  return std::set<std::string>(std::make_move_iterator(ids->begin()), std::make_move_iterator(ids->end()));
}

namespace {

// `codes` masked in a stored mail body, the address on its "发件人：" line
// ("发件人：Nordvik <482913@notify.example>") left as written: a reader is
// shown the sender's address to tell who wrote, and needs it whole. The
// search index masks it (search.cpp), so no code is found through it.
void mask_body(std::string& body, const std::vector<std::string>& codes) {
  constexpr std::string_view kSenderLine = "发件人：";
  const std::string_view text = body;
  // A body without a line break is all first line: find gives npos, and min brings that down to
  // the size.
  const std::size_t line_end = std::min(text.find('\n'), text.size());
  // The address: "<…@…>" on the line, or the line itself where it is one.
  std::size_t from = std::string_view::npos, to = std::string_view::npos;
  if (text.starts_with(kSenderLine)) {
    const std::string_view line = text.substr(kSenderLine.size(), line_end - kSenderLine.size());
    // The last "<" is taken, so an earlier one in the sender's name does not start the address.
    const std::size_t open = line.rfind('<');
    const std::size_t close = open == std::string_view::npos ? std::string_view::npos : line.find('>', open);
    // Brackets without an "@" between them are no address. The line is then kept whole only if it
    // has an "@" and neither a space nor a tab.
    if (close != std::string_view::npos && line.substr(open, close - open).find('@') != std::string_view::npos) {
      from = kSenderLine.size() + open;
      to = kSenderLine.size() + close + 1;
    } else if (line.find('@') != std::string_view::npos && line.find_first_of(" \t") == std::string_view::npos) {
      from = kSenderLine.size();
      to = line_end;
    }
  }
  // With no address found, the whole body is masked, first line included.
  if (from == std::string_view::npos) {
    body = domain::mail_policy::mask_codes(text, codes);
    return;
  }
  // The sender's name before the address is still masked. `text` views the buffer of `body`, so
  // the new string is built completely before it is assigned.
  body = domain::mail_policy::mask_codes(text.substr(0, from), codes) + std::string(text.substr(from, to - from)) +
         domain::mail_policy::mask_codes(text.substr(to), codes);
}

}  // namespace

// Changes the caller's job in place, so keep a copy where the unmasked texts are still needed.
// Only `original_text` goes through mask_body, which spares the sender's address; a code in any
// other field is masked wherever it stands.
void mask_job(domain::model::jobs::Job& job, const std::vector<std::string>& codes) {
  const auto mask = [&codes](std::string& text) { text = domain::mail_policy::mask_codes(text, codes); };
  mask(job.title);
  mask(job.text);
  mask_body(job.original_text, codes);
  for (auto& presentation : job.mail_presentations) domain::mail_review::mask_presentation(presentation, codes);
  for (auto& fact : job.content.facts) {
    mask(fact.quote);
    mask(fact.text);
  }
  for (auto& point : job.content.reading.points) {
    mask(point.topic);
    mask(point.summary);
  }
}

// Title and body only; the event's other fields stay as they are.
void mask_event(domain::model::jobs::EventRecord& event, const std::vector<std::string>& codes) {
  event.title = domain::mail_policy::mask_codes(event.title, codes);
  mask_body(event.body, codes);
}

// `kept` replaces the analysis's `named_codes` and is not merged with them, so an empty list
// clears them. It has to be in place before the rule runs on the analysis.
void judge_for_review(std::vector<std::string> kept, const domain::mail_policy::MailMessage& message,
                      domain::mail_policy::Analysis& analysis) {
  analysis.named_codes = std::move(kept);
  // An analysis made before (live, say) that named a code: a code mail.
  domain::mail_review::review_code_rule(analysis, message);
}

Result<void> judge_for_review(Connection& connection, std::string_view key,
                              const domain::mail_policy::MailMessage& message,
                              domain::mail_policy::Analysis& analysis) {
  // The codes are read before the analysis is touched, so a failed read leaves it as it was.
  auto codes = of_mail(connection, key);
  if (!codes) return fail(std::move(codes.error()));
  judge_for_review(std::move(*codes), message, analysis);
  return {};
}

}  // namespace tovu::storage::db::withheld_codes

namespace tovu::storage::db {

boost::asio::awaitable<Result<std::vector<std::string>>> Database::withheld_codes_of(
    domain::model::jobs::Job job) const {
  // Only the event ids are moved into the work, which then owns all it needs while the coroutine
  // is suspended. This list does not depend on whether the job holds a code, unlike that of
  // shown_codes_of.
  auto work = [event_ids = std::move(job.event_ids)](Connection& connection) {
    return withheld_codes::held_by_events(connection, event_ids);
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<std::vector<std::string>>> Database::shown_codes_of(domain::model::jobs::Job job) const {
  // The whole job goes along, because shown_masked judges the job itself and not just its event
  // ids.
  auto work = [job = std::move(job)](Connection& connection) { return withheld_codes::shown_masked(connection, job); };
  co_return co_await read(std::move(work));
}

}  // namespace tovu::storage::db
