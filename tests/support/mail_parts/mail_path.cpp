/*
 * Sends one composed mail and its scripted answer down two routes and collects what each gives out
 * as labelled texts. run() opens the log capture, then calls live(), which takes the mail through
 * the started core to a stored item and its reads, and review(), which works on the parsed answer
 * alone. The chat fake replies from two strings of the object, so live() has to set them before it
 * asks for a decision. The core and its database outlast a run, which is why live() first empties
 * the tables it fills. code_faults() judges the collected texts afterwards, and never_said_case()
 * joins the steps into one generated case.
 */
#include "support/mail_parts/mail_path.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>

#include "app/core/playback/manual_play.h"
#include "app/live_mail/decision.h"
#include "app/scheduler/summary/attempt.h"
#include "base/json/parse.h"
#include "base/json/value.h"
#include "base/json/write.h"
#include "domain/mail_policy/codes.h"
#include "domain/mail_review/keys.h"
#include "domain/mail_review/parse_analysis.h"
#include "domain/mail_review/review_run.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/incoming.h"
#include "domain/query/queries.h"
#include "integrations/services/classification/mail.h"
#include "storage/db/database.h"
#include "storage/db/mail_review.h"
#include "storage/db/queries/list.h"
#include "storage/db/review_delivery.h"
#include "storage/db/search.h"
#include "storage/db/withheld_codes.h"
#include "support/capture.h"
#include "support/mail_jobs.h"

namespace tovu::testing::mail_parts {
namespace {

using domain::mail_policy::Analysis;
using domain::mail_policy::MailMessage;

// Whether a text is an id or a digest (a UUID, a long run of hexadecimal
// digits), which no reader is shown as words.
bool is_id(std::string_view text) {
  // Dashes are let through but not counted. A UUID has 32 hexadecimal digits and is an id;
  // "4829-13A7-BB21" has 12, stays below the 16 asked for, and so is still read for codes.
  std::size_t hex = 0;
  for (const char c : text) {
    const bool digit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!digit && c != '-') return false;
    hex += digit ? 1 : 0;
  }
  return hex >= 16;
}

// `text` with its ids and digests blanked (a log line's job id), and the
// counts and sizes the service logs of its own requests ("request=1245").
std::string without_ids(std::string_view text) {
  // Both passes overwrite with spaces and keep the length, so positions found earlier stay valid
  // while the copy changes.
  std::string out(text);
  for (const std::string_view field : {"request=", "request_bytes=", "response_bytes=", "elapsed_ms=", "held_ms=",
                                       "calls=", "attempt="}) {
    for (std::size_t at = out.find(field); at != std::string::npos; at = out.find(field, at + 1)) {
      // The name has to open the line or follow a space, so "calls=" inside a longer name such as
      // "tool_calls=4" keeps its number.
      if (at > 0 && out[at - 1] != ' ') continue;
      // Dots go with the digits: "elapsed_ms=12.5" loses all four characters, and blanking ends at
      // the first character that is neither.
      for (std::size_t i = at + field.size(); i < out.size() && (std::isdigit(static_cast<unsigned char>(out[i])) || out[i] == '.');
           ++i) {
        out[i] = ' ';
      }
    }
  }
  // Takes the longest run of hexadecimal digits and dashes at each position. Ordinary words hold
  // short runs too ("fa" in "failed"), which is_id() turns down for their length.
  for (std::size_t at = 0; at < out.size();) {
    std::size_t end = at;
    while (end < out.size() && (std::isxdigit(static_cast<unsigned char>(out[end])) || out[end] == '-')) ++end;
    if (end > at && is_id(std::string_view(out).substr(at, end - at))) {
      std::fill(out.begin() + static_cast<std::ptrdiff_t>(at), out.begin() + static_cast<std::ptrdiff_t>(end), ' ');
    }
    // Goes past the whole run, or one character when there was none, so the loop moves on in
    // either case.
    at = end > at ? end : at + 1;
  }
  return out;
}

// The texts of a JSON answer as a reader is shown them: its strings, those
// of ids and keys left out, a line each.
void strings_of(const json::Value& value, std::string_view key, std::string& out) {
  static constexpr std::string_view kIdKeys[] = {"id", "job_id", "source_id", "event_id", "conversation_id",
                                                 "mail_identity", "replay_of", "attempt_id", "key", "request_key",
                                                 "operation_id", "run_id", "event_ids"};
  // Tested before the value's type, so under these names a whole array or object is left out, not
  // just a string.
  if (std::find(std::begin(kIdKeys), std::end(kIdKeys), key) != std::end(kIdKeys)) return;
  if (const std::string* text = value.as_string()) {
    if (!is_id(*text)) out += *text + "\n";
  } else if (const json::Array* array = value.as_array()) {
    // Items of an array go by the array's own key, while members of an object are judged by their
    // own names. Numbers, booleans and nulls add nothing.
    for (const json::Value& item : *array) strings_of(item, key, out);
  } else if (const json::Object* object = value.as_object()) {
    for (const auto& [name, member] : *object) strings_of(member, name, out);
  }
}

std::string text_of(const json::Value& value) {
  std::string out;
  strings_of(value, "", out);
  return out;
}

// `copies` decides which checks code_faults() makes: each text is searched for codes, but only one
// with a source is also checked for lost texts.
void add(PathRun& out, std::string where, std::string text, std::string copies = {}) {
  out.texts.push_back({std::move(where), std::move(text), std::move(copies)});
}

// The summary the answer wrote, which an analysis that is no code mail's
// keeps with only its codes masked.
std::string answered_summary(const std::string& classification) {
  // A reply that is no JSON, has no summary or has one that is no string gives an empty text,
  // which code_faults() takes as no source to compare with.
  auto value = json::parse(classification);
  const json::Value* summary = value ? value->find("summary") : nullptr;
  const std::string* text = summary ? summary->as_string() : nullptr;
  return text ? *text : std::string();
}

void add_analysis(PathRun& out, const std::string& where, const Analysis& analysis, const std::string& answered) {
  // An analysis without a purpose counts as no code mail, so its summary is still compared with
  // the answer's.
  const bool code_mail = analysis.purpose && analysis.purpose->kind == "verification_code";
  add(out, where + " summary", analysis.summary, code_mail ? std::string() : answered);
  add(out, where + " reason", analysis.reason);
  add(out, where + " evidence", analysis.evidence);
  if (analysis.purpose) add(out, where + " purpose evidence", analysis.purpose->evidence);
  if (analysis.deadline) add(out, where + " deadline", *analysis.deadline);
  if (analysis.presentation) {
    add(out, where + " presentation title", analysis.presentation->title);
    add(out, where + " presentation body", analysis.presentation->body);
  }
}

}  // namespace

MailPath::MailPath() {
  folder_ = loopback_mail("t-props", "INBOX", 993, "TOVU_IMAP_PASSWORD");
  auto saved = harness.run(core.db().save_source(mail_source(folder_, true), std::nullopt));
  EXPECT_TRUE(saved) << saved.error().message;
  // If saving fails, the expectation is recorded and the unsaved source stands in, so the object
  // is still complete.
  source_ = saved ? *saved : mail_source(folder_, true);
  const std::string classify = integrations::services::classification::mail_system_prompt("zh", false).substr(0, 12);
  // The handler reads the two reply strings when a request arrives, so live() changes the answers
  // by assigning them and registers nothing anew.
  chat.answer_from("", [this, classify](const fakes::ChatRequest& request) {
    // One fake serves both models; a request is the classifier's when its system prompt opens with
    // the same 12 bytes as the prompt built above.
    if (request.system_prompt.starts_with(classify)) return fakes::ChatFake::completion(classification_);
    return fakes::ChatFake::completion(summary_reply_);
  });
}

MailPath& mail_path() {
  static MailPath* shared = new MailPath();  // lives to the end, as the core does
  return *shared;
}

PathRun MailPath::run(const Composed& mail, const Answer& answer, const std::string& window) {
  PathRun out;
  // Opened before both routes and read after them, so the lines of either are among the texts.
  LogCapture log;
  live(mail, answer, window, out);
  review(mail, answer, window, out);
  for (const std::string& line : log.lines()) add(out, "log", without_ids(line));
  return out;
}

void MailPath::live(const Composed& mail, const Answer& answer, const std::string& window, PathRun& out) {
  // The core is shared by all runs: an item left from the mail before would turn up in
  // `messages.list` and be judged against this mail's codes.
  sql("DELETE FROM jobs; DELETE FROM events; DELETE FROM live_mail_decisions; DELETE FROM mail_ledger;");
  {
    // The braces give the settings lock back before the core is asked for anything below.
    auto settings = core.settings().lock_anyway();
    settings->output_language = window;
    settings->summary.base_url = chat.base_url();
  }
  classification_ = answer.classification;
  summary_reply_ = answer.summary_reply;
  MailMessage message = mail.message;
  // Rises with each run, so the identity, conversation and event ids made from it differ from
  // those of earlier mails.
  message.uid = ++uid_;
  message.date = date_header_now();
  const std::string account = domain::mail_review::account(folder_);
  auto recorded = harness.run(core.db().record_messages(account, "INBOX", 7, message));
  EXPECT_TRUE(recorded);
  const std::string key = domain::mail_review::identity(account, "INBOX", 7, message.uid);

  // A parse of its own beside the one decision below, to get at the analysis's texts. When it
  // fails, `answer_read` stays false, and required_codes() is told so.
  if (auto parsed = domain::mail_review::parse_analysis(answer.classification, message, window)) {
    out.answer_read = true;
    add_analysis(out, "live analysis", *parsed, answered_summary(answer.classification));
  }
  app::scheduler::Timing timing;
  const app::live_mail::Outcome outcome =
      harness.run(app::live_mail::decide(core, source_, folder_, key, message, timing));
  // Recorded before the early return, so the text of a suppressed or failed outcome is checked as
  // well.
  add(out, "live notice", outcome.text);
  out.outcome = std::to_string(static_cast<int>(outcome.kind));
  // No item is made for these two outcomes, so none of the reads below has anything to show; run()
  // still goes on to the review.
  if (outcome.kind == app::live_mail::Outcome::Kind::suppressed ||
      outcome.kind == app::live_mail::Outcome::Kind::failed) {
    return;
  }
  domain::model::jobs::Incoming item;
  item.title = message.subject;
  // The sender's line opens the body, so a code in the display name (CodePlace::sender_name)
  // reaches the item's text too.
  item.body = "发件人：" + message.from + "\n" + message.body;
  item.conversation_id = "props:" + std::to_string(message.uid);
  item.event_id = "props:7:" + std::to_string(message.uid);
  item.mail_identity = key;
  item.mail_date = message.date;
  // Other outcomes leave both fields unset.
  if (outcome.kind == app::live_mail::Outcome::Kind::notice) {
    item.notice_text = outcome.text;
    item.output_language = outcome.language;
  }
  auto taken = harness.run(core.ingest(source_, std::move(item), "event", std::nullopt));
  EXPECT_TRUE(taken) << (taken ? "" : taken.error().message);
  if (!taken) return;
  const std::string id = taken->job.id;
  const Job job = summarised(id, source_.id);
  out.outcome += " " + job.status + "/" + job.wait_reason.value_or("");
  const std::string mail_text = message.subject + "\n" + message.body;
  add(out, "row title", job.title);
  add(out, "item text and caption", job.text);
  for (const auto& presentation : job.mail_presentations) {
    add(out, "item presentation", presentation.title + "\n" + presentation.sender + "\n" + presentation.body);
  }

  // The control reads.
  auto got = harness.run(core.db().shown_job(id));
  // The body alone is the source here, so a kept text that stands only in the subject is not asked
  // of this answer.
  if (got) add(out, "messages.get", text_of(got->to_value()), message.body);
  auto listed = harness.run(core.db().list_messages(domain::query::MessageQuery{}));
  if (listed) add(out, "messages.list", text_of(listed->to_json()));
  auto detail = harness.run(core.db().message_detail(id));
  if (detail) add(out, "messages.detail", text_of(*detail));
  auto indexed = core.db().call_blocking(
      [&](storage::db::Connection& connection) { return storage::db::search::indexed_text(connection, job); });
  if (indexed) add(out, "search index", *indexed, mail_text);
  std::vector<std::string> terms;
  // Searches for the ASCII code and for the form the mail writes, such as "482913" and "482 913".
  // A plain code is in both lists and is searched twice, which can only repeat a fault.
  for (const std::string& code : mail.codes) terms.push_back(code);
  for (const std::string& written : mail.written) terms.push_back(written);
  for (const std::string& term : terms) {
    domain::query::MessageQuery query;
    query.search = term;
    auto found = harness.run(core.db().list_messages(query));
    if (!found) continue;
    for (const auto& summary : found->items) {
      // Only a hit on this mail's own item counts.
      if (summary.id == id) out.found_by.push_back(term);
    }
  }

  // "Play original", as the action makes its item.
  auto codes = harness.run(core.db().withheld_codes_of(job));
  if (codes) {
    add(out, "play original", app::core::playback::spoken_original(job.original_text, *codes, window),
        job.original_text);
    add(out, "play original title", "原文 · " + domain::mail_policy::mask_codes(job.title, *codes));
  }
}

void MailPath::review(const Composed& mail, const Answer& answer, const std::string& window, PathRun& out) {
  auto parsed = domain::mail_review::parse_analysis(answer.classification, mail.message, window);
  if (!parsed) return;
  // The rule below works on this copy, so `*parsed` stays as it was read for the item built
  // further down.
  Analysis analysis = *parsed;
  domain::mail_review::review_code_rule(analysis, mail.message);

  storage::db::review_delivery::SummaryMember member{1, mail.message, analysis};
  domain::mail_review::ReviewRun run;
  run.output_language = window;
  run.source_name = "Mail";
  // These dates are also written out in spelled_elsewhere(), which rules out mails whose code they
  // spell. Change them in both places.
  run.from = "2026-03-01";
  run.through = "2026-03-07";
  const auto texts = storage::db::review_delivery::summary(run, {&member, 1}, 0);
  add(out, "review spoken", texts.spoken);
  add(out, "review detail", texts.detail);

  // The item as a client is sent it.
  storage::db::mail_review::ReviewEntry entry;
  entry.key = "props";
  entry.uid = 1;
  entry.state = "done";
  entry.message = mail.message;
  entry.analysis = *parsed;
  storage::db::withheld_codes::judge_for_review(parsed->named_codes, mail.message, *entry.analysis);
  storage::db::mail_review::withhold_codes(entry);
  add(out, "review item subject", entry.message->subject);
  // The source is the composed mail's body, not the entry's, since the entry has been through
  // withhold_codes() by now.
  add(out, "review item body", entry.message->body, mail.message.body);
  add_analysis(out, "review item", *entry.analysis, answered_summary(answer.classification));
}

namespace {

// A text as a fault quotes it: on one line, its first 300 bytes.
std::string excerpt(std::string_view text) {
  std::string out;
  for (const char c : text.substr(0, 300)) out.push_back(c == '\n' ? ' ' : c);
  return text.size() > 300 ? out + "…" : out;
}

}  // namespace

std::vector<std::string> code_faults(const Composed& mail, const Answer& answer, const PathRun& run) {
  std::vector<std::string> faults;
  const std::vector<std::string> codes = required_codes(mail, answer, run.answer_read);
  for (const Said& said : run.texts) {
    // One text can give two faults, a code said and a kept text lost.
    if (finds_code(said.text, codes)) faults.push_back("code in " + said.where + ": " + excerpt(said.text));
    if (said.copies.empty()) continue;
    // lost_whole() names the first loss only, so further losses in the same text show once that
    // one is gone.
    if (const auto lost = lost_whole(said.copies, said.text, mail.keep)) {
      faults.push_back("\"" + *lost + "\" masked in " + said.where + ": " + excerpt(said.text));
    }
  }
  for (const std::string& term : run.found_by) {
    // A search that finds the item is a fault only if its term spells a required code; a code the
    // answer was free to leave unnamed may be found.
    if (finds_code(term, codes)) faults.push_back("found by a search for \"" + term + "\"");
  }
  return faults;
}

bool spelled_elsewhere(const Composed& mail) {
  std::string other;
  for (const std::string& kept : mail.keep) other += kept + " ";
  // Stands for the fixed numbers and dates around the kept texts. A mail whose code is 7731, for
  // one, matches the reference, and a text showing that reference would look like a leak.
  return finds_code(other + " Ref. 7731 © 2026 31877 2026-03-01 2026-03-07", mail.codes);
}

// Has to run inside a RapidCheck property, where drawing with `*` is allowed and the drawn values
// are recorded for shrinking.
void never_said_case() {
  const Composed mail = compose(*recipes());
  // Discards the case before the costly run through the core; RapidCheck does not count a
  // discarded case as a success.
  RC_PRE(!spelled_elsewhere(mail));
  const AnswerKind kind = *answer_kinds();
  const Rewrite rewrite = *rewrites();
  const std::string window = *rc::gen::element<std::string>("en", "zh");
  const Elsewhere elsewhere = *elsewheres();
  const Answer answer = answer_of(mail, kind, rewrite, window, elsewhere);
  const PathRun run = mail_path().run(mail, answer, window);
  const std::vector<std::string> faults = code_faults(mail, answer, run);
  if (faults.empty()) return;
  // Names the drawn choices and the outcome ahead of the faults, so that one message tells which
  // path the mail took.
  std::string said = std::string(name_of(kind)) + "/" + std::string(name_of(rewrite)) + "/" +
                     std::string(name_of(elsewhere)) + " window=" + window + " outcome=" + run.outcome;
  for (const std::string& fault : faults) said += "\n  " + fault;
  RC_FAIL(said);
}

PropertyRun property_run(std::uint64_t seed, int count) {
  PropertyRun run{seed, count};
  // Each variable replaces its own value alone: with only TOVU_PROPERTY_SEED=124 set, the caller's
  // count stays. Text that does not begin with a number reads as 0.
  if (const char* given = std::getenv("TOVU_PROPERTY_SEED")) run.seed = std::strtoull(given, nullptr, 10);
  if (const char* given = std::getenv("TOVU_PROPERTY_MAILS")) run.count = std::atoi(given);
  return run;
}

}  // namespace tovu::testing::mail_parts
