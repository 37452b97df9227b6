/*
 * Turns one incoming item into rows inside a transaction its caller holds. The early steps can
 * answer without storing the item: the stored source is checked first, then an earlier
 * announcement of the same mail, then the receipt of the request key; only what passes them is
 * timed, validated and held against the rules. A debounced webhook event then leaves through its
 * batch. Other items settle their job in memory, a fresh one or one picked by merge_target, before
 * the event is inserted and the rows that refer to it follow. Errors are passed straight up, since
 * rows written before a failure are undone only by the caller's rollback.
 */
#include "storage/db/intake.h"

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "base/context/context.h"
#include "base/json/value.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "base/uuid.h"
#include "domain/mail_policy/codes.h"
#include "domain/mail_policy/withheld.h"
#include "domain/mail_review/event_message.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/event_record.h"
#include "domain/model/jobs/mail_config.h"
#include "domain/notification_policy/announcement.h"
#include "domain/notification_policy/sender.h"
#include "domain/notification_policy/source_config.h"
#include "storage/config/mail_fingerprint.h"
#include "storage/db/automation.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/external_batches.h"
#include "storage/db/intake_values.h"
#include "storage/db/job_rows.h"
#include "storage/db/jobs_store.h"
#include "storage/db/mail_notification.h"
#include "storage/db/notification_policy.h"
#include "storage/db/operations.h"
#include "storage/db/receipts.h"
#include "storage/db/rows.h"
#include "storage/db/sources.h"
#include "storage/db/summary.h"
#include "storage/db/tokens.h"
#include "storage/db/withheld_codes.h"

namespace tovu::storage::db::jobs_store {

namespace {

using domain::model::jobs::EventRecord;
using domain::model::jobs::Incoming;
using domain::model::jobs::Job;
using domain::model::jobs::MailConfig;
using domain::model::jobs::Source;
namespace job_status = domain::model::jobs::job_status;
namespace source_kind = domain::model::jobs::source_kind;
namespace notification = domain::notification_policy;

constexpr std::size_t kLongestText = 10'000;           // characters
constexpr std::size_t kLongestMailText = 0x220000;     // bytes
constexpr std::size_t kLongestTitle = 300;             // characters
// The joining item brings the twentieth event, so a merged job ends at 20 at most.
constexpr std::size_t kMostMergedEvents = 19;          // events a target may already hold
// The joint "\n\n" adds two characters, so 9,998 counted without it keeps a merged text within
// kLongestText.
constexpr std::size_t kLongestMergedText = 9'998;      // characters before the separator
constexpr std::string_view kSenderPrefix = "发件人：";

bool blank(std::string_view text) { return text::trim(text).empty(); }

// The item with each ill-formed part of its texts as U+FFFD: bytes that are
// no UTF-8 cannot be kept as they stand, and a record holding them would
// not read back.
Incoming readable(Incoming item) {
  for (std::string* text : {&item.text, &item.title, &item.body, &item.conversation_id}) {
    *text = text::to_valid_utf8(std::move(*text));
  }
  for (std::optional<std::string>* text : {&item.event_id, &item.mail_identity, &item.notice_text}) {
    if (*text) **text = text::to_valid_utf8(std::move(**text));
  }
  return item;
}

// Plain substring search: the entry "art" also holds for "start". Entries must be lower-cased by
// string_list and the text by the caller, or a difference in case hides a match. An empty entry
// would match every text, which is why string_list drops them; an empty list matches none.
bool any_in(const std::vector<std::string>& entries, std::string_view text) {
  return std::any_of(entries.begin(), entries.end(),
                     [&](const std::string& entry) { return text.find(entry) != text.npos; });
}

// The earlier answer of a repeated request: its job, the placeholder of its
// batch, or the placeholder of its tombstone.
Result<Job> earlier_job(Connection& connection, std::string_view job_id) {
  // A lookup that fails for whatever reason only leads on to the next one; the error a caller can
  // see is that of the tombstone lookup, the last resort.
  if (auto job = job_from(connection, job_id)) return job;
  if (auto placeholder = external_batches::batch_status(connection, job_id)) return placeholder;
  return receipts::tombstone_for_job(connection, job_id);
}

// The source's rule lists.
struct Rules {
  std::vector<std::string> urgent_keywords;
  std::vector<std::string> vip_senders;
  std::vector<std::string> include_keywords;
  std::vector<std::string> exclude_keywords;
  std::vector<std::string> muted_senders;

  explicit Rules(const json::Value& config)
      : urgent_keywords(string_list(config, "urgent_keywords")),
        vip_senders(string_list(config, "vip_senders")),
        include_keywords(string_list(config, "include_keywords")),
        exclude_keywords(string_list(config, "exclude_keywords")),
        muted_senders(string_list(config, "muted_senders")) {}
};

// Muted and keyword filtering both skip the job; they are kept apart only to choose the wait
// reason the job shows.
enum class Filter { none, muted, keywords };

// Whether the candidate job may take the item in; a database or parse
// failure is an error, any other reason passes it over.
Result<bool> takes_item(Connection& connection, const Job& candidate, const Incoming& item,
                        std::size_t content_characters, std::int64_t now) {
  // A job whose summary has already been retried or waits on a mail reload is left alone, so its
  // text does not change under that work.
  if (candidate.summary_retry.attempts != 0 || candidate.summary_retry.mail_reload_id) return false;
  if (candidate.kind != "event" || candidate.priority != "normal") return false;
  if (candidate.merge_until <= now || candidate.handled) return false;
  if (candidate.event_ids.empty() || candidate.event_ids.size() > kMostMergedEvents) return false;
  // Counts characters, not bytes. An original text of 6,000 characters takes in 3,998 more (9,998,
  // stored as 10,000 with the separator) but not 3,999.
  if (text::scalar_count(candidate.original_text) + content_characters > kLongestMergedText) {
    return false;
  }
  auto has_inputs = query_bool(
      connection, "SELECT EXISTS(SELECT 1 FROM mail_summary_inputs WHERE job_id=?1)", {candidate.id});
  if (!has_inputs) return fail(std::move(has_inputs.error()));
  if (has_inputs->value_or(false)) return false;
  // The first event speaks for the whole job: each event merged through here had to match its
  // conversation. A missing event row passes the job over, while one that does not parse fails the
  // whole intake.
  auto first = event_data(connection, candidate.event_ids.front());
  if (!first) return fail(std::move(first.error()));
  if (!*first) return false;
  auto event = EventRecord::from_text(**first);
  if (!event) return fail(std::move(event.error()));
  return event->conversation_id == item.conversation_id;
}

// Picks the newest job of the source that can still take the item in, or none. Only the 20 newest
// rows the query admits are looked at, so an older match behind them is not found and the item
// gets a job of its own. Jobs that already belong to a briefing are left out by the query.
Result<std::optional<Job>> merge_target(Connection& connection, const Source& source,
                                        const Incoming& item, std::size_t content_characters,
                                        std::int64_t now) {
  auto statement = prepare_bound(
      connection,
      "SELECT data FROM jobs WHERE source_id=?1 AND status IN ('pending_summary','queued') AND "
      "ready_at>?2 AND NOT EXISTS (SELECT 1 FROM briefing_members bm WHERE "
      "bm.original_job_id=jobs.id) ORDER BY created_at DESC LIMIT 20",
      {source.id, now});
  if (!statement) return fail(std::move(statement.error()));
  auto candidates = decoded_rows(*statement, parse_job);
  if (!candidates) return fail(std::move(candidates.error()));
  // The rows are already decoded into `candidates`, so the statement is released before takes_item
  // runs further queries on the same connection.
  statement->reset();
  for (Job& candidate : *candidates) {
    auto takes = takes_item(connection, candidate, item, content_characters, now);
    if (!takes) return fail(std::move(takes.error()));
    if (*takes) return std::optional<Job>(std::move(candidate));
  }
  return std::optional<Job>();
}

}  // namespace

Result<IngestResult> ingest_in(Connection& connection, const Ingest& request,
                               const std::optional<std::string>& operation_id) {
  // Everything below works on this repaired copy. Reading `request.item` instead would bring
  // ill-formed bytes back into the hash, the event or the job.
  const Incoming item = readable(request.item);
  const std::string& kind = request.kind;

  // The source as stored now, not as the caller saw it.
  auto stored_source = sources::stored(connection, request.source.id);
  // Three outcomes: a failed read, no such source, or the source. These checks come before the
  // receipt, so even a repeated request is refused once its source is deleted or disabled.
  if (!stored_source) return fail(std::move(stored_source.error()));
  if (!*stored_source) return fail(std::string(kSourceDeleted));
  const Source& source = **stored_source;
  if (!source.enabled) return fail(std::string(kSourceDisabled));
  const bool is_mail = source.kind == source_kind::mail;
  const bool is_notification = source.kind == source_kind::notification;
  const bool is_webhook = source.kind == source_kind::webhook;
  if (is_mail) {
    auto stored_account = MailConfig::from_value(source.config);
    if (!stored_account) return fail(std::move(stored_account.error()));
    auto caller_account = MailConfig::from_value(request.source.config);
    if (!caller_account) return fail(std::move(caller_account.error()));
    // The caller fetched this mail with its own copy of the account. When the stored account has a
    // different fingerprint by now, the result belongs to the old connection and is refused before
    // anything is written.
    if (config::mail_fingerprint(*stored_account) != config::mail_fingerprint(*caller_account)) {
      return fail(std::string(kMailConfigChanged));
    }
  }

  // A mail already announced is answered with its first job.
  if (is_mail && item.mail_identity) {
    auto announced = query_mail_ledger_notification(connection, *item.mail_identity);
    if (!announced) return fail(std::move(announced.error()));
    if (*announced) {
      if (auto job = job_from(connection, (*announced)->job_id)) {
        return IngestResult{std::move(*job), false};
      }
      // The announced job can no longer be read, so the snapshot kept with the announcement stands
      // in for it. Only a snapshot that does not parse makes this an error.
      auto snapshot = parse_job((*announced)->snapshot);
      if (!snapshot) return fail(std::move(snapshot.error()));
      return IngestResult{std::move(*snapshot), false};
    }
  }

  // A repeated request is answered with its earlier result.
  Incoming hashed = item;
  // The fields cleared here do not count as content: a repeat that differs only in them still
  // matches its receipt. For a notification that covers a changed conversation id or time of
  // occurrence. `item` keeps the values for the steps below.
  hashed.mail_identity.reset();
  if (is_notification) {
    hashed.conversation_id.clear();
    hashed.occurred_at.reset();
  }
  // The kind is part of the hash, so one key used for the same text first as "event" and then as
  // "speak" is a conflict, not a repeat.
  const std::string fingerprint = token_hash(kind + ":" + hashed.to_text());
  // The explicit request key wins over the item's own event id. With neither, no receipt is read
  // or written, and sending the item again stores it again.
  const std::optional<std::string> key = request.request_key ? request.request_key : item.event_id;
  if (key) {
    auto receipt = receipts::query_receipt(connection, source.id, *key);
    if (!receipt) return fail(std::move(receipt.error()));
    if (*receipt) {
      // Same key, same fingerprint: a repeat, answered with the earlier job. Same key, other
      // fingerprint: a refusal, since answering the old job would silently drop the new content.
      if ((*receipt)->fingerprint != fingerprint) return fail(std::string(kIdempotencyConflict));
      auto job = earlier_job(connection, (*receipt)->job_id);
      if (!job) return fail(std::move(job.error()));
      if (is_mail && item.mail_identity) {
        if (auto linked = link_mail_notification(connection, *item.mail_identity, *job); !linked) {
          return fail(std::move(linked.error()));
        }
      }
      if (auto linked = operations::link(connection, operation_id, "job", job->id, "target");
          !linked) {
        return fail(std::move(linked.error()));
      }
      return IngestResult{std::move(*job), false};
    }
  }

  const std::int64_t now = domain::model::now_ms();
  // A webhook source's debounce switch, when it holds a boolean.
  const json::Value* debounce =
      is_webhook && source.config.is_object() ? source.config.find("debounce_enabled") : nullptr;
  // Three states matter from here on: true sends events to a batch, false switches the merge
  // window off, and no value leaves the window the request asked for.
  const std::optional<bool> debounce_enabled =
      debounce ? debounce->as_bool() : std::optional<bool>();
  std::uint64_t window = request.merge_window_seconds;
  if (debounce_enabled == false) {
    window = 0;
  } else if (is_notification) {
    window = notification::debounce_seconds(source);
  }

  // Each branch names a member of `item`, so this is a reference and not a copy; `sender` below is
  // a view into the same text. The title serves as content only when body and text are both blank,
  // and if it is blank too the check below refuses the item.
  const std::string& content = kind == "speak"       ? item.text
                               : !blank(item.body) ? item.body
                               : !blank(item.text) ? item.text
                                                   : item.title;
  const std::size_t content_characters = text::scalar_count(content);
  // Mail is limited by bytes (0x220000 is 2,228,224) and everything else by characters, so 10,000
  // Chinese characters pass although they take about 30,000 bytes. A text exactly at its limit is
  // accepted.
  const bool too_long =
      is_mail ? content.size() > kLongestMailText : content_characters > kLongestText;
  if (blank(content) || too_long) return fail(std::string(kInvalidText));

  const std::string title =
      !blank(item.title) ? (is_mail ? item.title
                                    : std::string(text::truncate_scalars(item.title, kLongestTitle)))
                         : std::string(domain::model::jobs::generated_title(content));

  const Rules rules(source.config);
  // Lowered only for a rule to hold against: a mail may bring megabytes.
  const bool keywords = !rules.urgent_keywords.empty() || !rules.include_keywords.empty() ||
                        !rules.exclude_keywords.empty();
  // With all three keyword lists empty this stays empty, which is harmless: any_in answers false
  // for an empty list without looking at the text.
  const std::string match_text = keywords ? text::to_lower(title + " " + content) : std::string();
  // A content "发件人：Ann\nHello" gives the sender "Ann". Without the prefix the sender is empty, and
  // the sender rules see only the title and the conversation id.
  const std::string_view sender =
      std::string_view(content).starts_with(kSenderPrefix)
          ? first_line(std::string_view(content).substr(kSenderPrefix.size()))
          : std::string_view();
  const std::string sender_text =
      text::to_lower(title + " " + std::string(sender) + " " + item.conversation_id);
  // Any priority other than "urgent" becomes "normal". The rules can only raise it, never lower
  // it.
  std::string priority = item.priority == "urgent" ? "urgent" : "normal";
  if (any_in(rules.urgent_keywords, match_text) || any_in(rules.vip_senders, sender_text)) {
    priority = "urgent";
  }
  Filter filter = Filter::none;
  if (kind == "event" && source.kind != source_kind::sms) {
    // Muting is tested first and gives the reason when both kinds of rule hold. An include list
    // that is not empty demands at least one hit: with "invoice" listed, an event without that
    // word is filtered even if no exclude word appears. An urgent event can be filtered as well.
    if (any_in(rules.muted_senders, sender_text)) {
      filter = Filter::muted;
    } else if (any_in(rules.exclude_keywords, match_text) ||
               (!rules.include_keywords.empty() && !any_in(rules.include_keywords, match_text))) {
      filter = Filter::keywords;
    }
  }
  const bool filtered = filter != Filter::none;

  EventRecord event;
  auto event_id = uuid::generate_v4_hyphenated();
  if (!event_id) return fail(std::move(event_id.error()));
  event.id = std::move(*event_id);
  event.source_id = source.id;
  event.source = source.name;
  event.source_kind = source.kind;
  event.title = title;
  event.body = content;
  event.conversation_id = item.conversation_id;
  event.priority = priority;
  event.sensitivity = "normal";
  event.mail_date = item.mail_date;
  event.mail_identity = item.mail_identity;
  // Capped at the present: with now = 5,000, an occurrence at 4,000 is kept and one at 9,000
  // becomes 5,000.
  event.created_at = is_notification && item.occurred_at ? std::min(now, *item.occurred_at) : now;

  // Webhook messages of a debouncing source gather in a batch.
  if (kind == "event" && debounce_enabled == true) {
    // This path returns before the event, job and receipt inserts below, so the batch is given all
    // it needs of them: the event, the key with its fingerprint, the expiry, and whether the rules
    // filtered the item.
    external_batches::Collect batch{source, event, key, fingerprint, expiry_after(item.ttl_seconds, now), filtered,
                                    now};
    auto placeholder = external_batches::collect(connection, batch);
    if (!placeholder) return fail(std::move(placeholder.error()));
    if (auto linked = operations::link(connection, operation_id, "job", placeholder->id, "created");
        !linked) {
      return fail(std::move(linked.error()));
    }
    return IngestResult{std::move(*placeholder), true};
  }

  // What of a mail is withheld is decided here, from the whole mail as it
  // came, whatever its decision and with none: kept with the mail and its
  // event, every text shown of them masks it.
  std::vector<std::string> mail_codes;
  if (is_mail) {
    const std::optional<std::string_view> date =
        item.mail_date ? std::optional<std::string_view>(*item.mail_date) : std::nullopt;
    mail_codes = domain::mail_policy::withheld_codes(
        domain::mail_review::event_message(event.title, event.source, event.body, date));
  }

  std::optional<Job> target;
  // Only a plain, unfiltered event of normal priority may join a job, and only with an open window
  // and a known conversation. An empty conversation id would otherwise match every other item that
  // has none.
  if (!item.notice_text && !item.holds_code && !filtered && kind == "event" && priority == "normal" && window != 0 &&
      !item.conversation_id.empty()) {
    auto found = merge_target(connection, source, item, content_characters, now);
    if (!found) return fail(std::move(found.error()));
    target = std::move(*found);
  }
  const bool joined = target.has_value();
  // With now = 1,000,000 and a window of 30 seconds, a normal event becomes ready at 1,030,000; an
  // urgent or filtered one, or another kind, is ready at once. An override wins in every case.
  const std::int64_t ready_at =
      item.ready_at_override
          ? *item.ready_at_override
          : now + (kind == "event" && !filtered && priority == "normal"
                       ? static_cast<std::int64_t>(window) * 1000
                       : 0);

  Job job;
  if (joined) {
    job = std::move(*target);
    // A joined webhook job takes the earlier of both expiries: 50,000 against a new 40,000 gives
    // 40,000, and a job without one takes the new one. A notification instead pushes its ready
    // time and merge window out with each message. Other joined jobs keep their times.
    if (is_webhook && item.ttl_seconds) {
      const std::int64_t expiry = *expiry_after(item.ttl_seconds, now);
      job.expires_at = job.expires_at ? std::min(*job.expires_at, expiry) : expiry;
    } else if (is_notification) {
      job.ready_at = ready_at;
      job.merge_until = ready_at;
    }
  } else {
    std::string job_title = title;
    if (is_notification) {
      if (auto label = notification::event_sender(source, event)) job_title = std::move(*label);
    }
    // The codes of the mail, and those its classification found named,
    // stay out of a mail's title.
    if (is_mail && item.mail_identity) {
      auto codes = withheld_codes::of_mail(connection, *item.mail_identity);
      if (!codes) return fail(std::move(codes.error()));
      // The codes found in this call are added by hand, because add_for_mail stores them only
      // further down and the read above cannot have returned them yet.
      domain::mail_policy::add_codes(*codes, mail_codes);
      job_title = domain::mail_policy::mask_codes(job_title, *codes);
    }
    // The values are given by position, in the order NewJobValues declares them. Most are strings,
    // so two swapped ones would still compile.
    auto made = new_job({job_title, item.output_language, source.id, source.name, kind, priority,
                         "normal", now, ready_at, item.ttl_seconds, item.notice_text.has_value()});
    if (!made) return fail(std::move(made.error()));
    job = std::move(*made);
  }

  // Only a joined job has text already; a new one starts empty and gets no leading separator.
  if (!job.original_text.empty()) job.original_text += "\n\n";
  job.original_text += content;
  // The order of these branches decides: a code mail is skipped with an empty text even if a rule
  // filtered it, and a filtered item is skipped even if it carries a notice text.
  if (item.holds_code) {
    // A code mail: nothing of it is summarised or spoken, and its texts are
    // shown with the codes kept for its mail masked.
    job.status = job_status::skipped;
    job.wait_reason = std::string(summary::wait_reason::holds_code);
    job.text.clear();
    job.summary_mode.reset();
  } else if (filtered) {
    job.status = job_status::skipped;
    job.text = job.original_text;
    job.wait_reason = std::string(filter == Filter::muted ? kMutedSender : kFilteredByKeywords);
  } else if (!item.notice_text && kind == "event") {
    job.status = job_status::pending_summary;
    job.text.clear();
    job.summary_mode.reset();
    if (!source.summary_enabled && !notification::sender_only(source)) {
      job.wait_reason = std::string(kNoSummary);
    }
  } else if (!item.notice_text) {
    job.status = job_status::queued;
    job.text = job.original_text;
    job.summary_mode.reset();
  } else {
    job.status = job_status::queued;
    job.text = *item.notice_text;
    job.summary_mode = "notice";
    job.output_language = item.output_language;
  }
  job.event_ids.push_back(event.id);
  job.updated_at = now;

  if (auto stored = execute_bound(
          connection, "INSERT INTO events(id,source_id,created_at,data) VALUES(?1,?2,?3,?4)",
          {event.id, source.id, event.created_at, event.to_text()});
      !stored) {
    return fail(std::move(stored.error()));
  }
  // Runs for every event; for a source that is not mail the list is empty.
  if (auto kept = withheld_codes::add_for_event(connection, event.id, mail_codes); !kept) return fail(std::move(kept.error()));
  if (item.mail_identity) {
    if (auto kept = withheld_codes::add_for_mail(connection, *item.mail_identity, mail_codes); !kept) {
      return fail(std::move(kept.error()));
    }
  }
  // Placed between the event insert and write_job: the new event's row is stored by now, and the
  // job is not yet written.
  if (is_notification && joined) {
    if (auto ordered = notification_policy::order_originals(connection, job); !ordered) {
      return fail(std::move(ordered.error()));
    }
  }
  if (auto written = write_job(connection, job); !written) return fail(std::move(written.error()));
  // The operation is linked to a joined job as its "target" and to a new job as "created"; the
  // event is new in both cases.
  if (auto linked =
          operations::link(connection, operation_id, "job", job.id, joined ? "target" : "created");
      !linked) {
    return fail(std::move(linked.error()));
  }
  if (auto linked = operations::link(connection, operation_id, "event", event.id, "created");
      !linked) {
    return fail(std::move(linked.error()));
  }
  // Records which job answers a later repeat of this key. For a joined item that is the job that
  // took it in. Being in the same transaction, the receipt cannot outlive a failed intake.
  if (key) {
    if (auto receipt = execute_bound(
            connection,
            "INSERT INTO receipts(source_id,key,fingerprint,job_id,created_at) "
            "VALUES(?1,?2,?3,?4,?5)",
            {source.id, *key, fingerprint, job.id, now});
        !receipt) {
      return fail(std::move(receipt.error()));
    }
  }
  if (is_mail && item.mail_identity) {
    if (auto linked = link_mail_notification(connection, *item.mail_identity, job); !linked) {
      return fail(std::move(linked.error()));
    }
  }
  // Skipped jobs publish nothing, so filtered items and code mails do not reach the automations.
  if (job.status != job_status::skipped && job.kind != "caption_test") {
    json::Value payload = json::Value::object();
    payload["job_id"] = json::Value(job.id);
    if (notification::sender_only(source)) {
      // The sender-only form announces just this one event, with the source's name where no sender
      // is found. The other form carries the job's whole original text, which for a joined job
      // includes the earlier messages.
      auto label = notification::event_sender(source, event);
      payload["title"] = json::Value(label ? *label : source.name);
      payload["text"] =
          json::Value(notification::announcement(source, std::span<const EventRecord>(&event, 1), "zh"));
    } else {
      payload["title"] = json::Value(job.title);
      payload["text"] = json::Value(job.original_text);
    }
    // The event's id makes the key unique per message, so several messages merged into one job are
    // each published.
    if (auto published = automation::publish(connection, "message.received:" + event.id,
                                              "message.received", job.source_id, payload);
        !published) {
      return fail(std::move(published.error()));
    }
  }
  return IngestResult{std::move(job), true};
}

}  // namespace tovu::storage::db::jobs_store

namespace tovu::storage::db {

boost::asio::awaitable<Result<jobs_store::IngestResult>> Database::ingest(jobs_store::Ingest request,
                                                                          CommitWait wait) const {
  // The request moves into the closure and the operation id is read here, in the calling request's
  // context, because the work itself runs later on the database thread.
  auto work = [request = std::move(request), operation = context::operation_id(),
               wait](Connection& connection) {
    return transaction(connection, wait, [&]() -> Result<jobs_store::IngestResult> {
      auto stored = jobs_store::ingest_in(connection, request, operation);
      // A repeat answered with its earlier job counts as success and ends the operation too. If
      // the transition fails, its error replaces the stored result, so the intake is rolled back
      // with it.
      if (!stored || !request.completes_operation || !operation) return stored;
      auto ended = operations::transition_in(connection, *operation, "running", "succeeded", domain::model::now_ms());
      if (!ended) return fail(std::move(ended.error()));
      return stored;
    });
  };
  co_return co_await call(std::move(work));
}

}  // namespace tovu::storage::db
