/*
 * Turns one event into gists, facts, a mail presentation and a coverage record on the run. Each
 * selected chunk becomes a payload, a prompt and a check handed to run_step. Replies are held
 * until the event's last chunk has succeeded and are then applied in chunk order, so an event that
 * fails midway adds no gists or facts. Chunk positions count from the start of the parsed body,
 * facts and coverage from the start of the event's whole body, so the parts' offset is added on
 * the way.
 */
#include "integrations/content/extraction.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <exception>
#include <utility>

#include "base/text/search.h"
#include "base/text/unicode.h"
#include "domain/content/constraints.h"
#include "domain/content/footer.h"
#include "domain/model/jobs/mail_presentation.h"
#include "integrations/content/content_step.h"
#include "integrations/content/prompts.h"
#include "integrations/content/validators.h"
#include "integrations/services/ai/link_tokens.h"

namespace tovu::integrations::content {

namespace {

namespace asio = boost::asio;
using domain::content::Chunk;
using domain::model::jobs::EventRecord;
using domain::model::jobs::Fact;
using domain::model::jobs::MailPresentation;

constexpr std::size_t kMaxConstraintFacts = 128;

std::string_view text_member(const json::Value& value, std::string_view key) {
  const json::Value* member = value.find(key);
  const std::string* text = member ? member->as_string() : nullptr;
  return text ? std::string_view(*text) : std::string_view();
}

bool unreadable_body(std::string_view body) {
  return body.empty() || body.starts_with("[No readable text") ||
         (body.size() >= 20 && body.starts_with("[Text body could not"));
}

bool body_available(std::string_view body) {
  return !(body.empty() || body.starts_with("[No readable") || body.starts_with("[Text body could not"));
}

// The stage is read up to the first ':', so it has to come first. The byte range tells the chunks
// of one event apart: event e1 with bytes 0 to 6000 gives extracting:e1:0:6000.
std::string step_key(const EventRecord& event, const Chunk& chunk) {
  return "extracting:" + event.id + ":" + std::to_string(chunk.start) + ":" + std::to_string(chunk.end);
}

MailPresentation presentation_of(const EventRecord& event, const json::Value& reply) {
  return {event.id, std::string(text_member(reply, "title")), std::string(text_member(reply, "sender")), ""};
}

// Lines of a fact's text (carriage returns before line feeds dropped,
// trimmed) that are neither blank nor footer lines.
bool has_content_line(std::string_view text, const std::set<std::string, std::less<>>& footer) {
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t newline = text.find('\n', start);
    std::string_view line =
        text.substr(start, newline == std::string_view::npos ? std::string_view::npos : newline - start);
    if (line.ends_with('\r') && newline != std::string_view::npos) line.remove_suffix(1);
    line = text::trim(line);
    if (!line.empty() && !footer.contains(line)) return true;
    if (newline == std::string_view::npos) break;
    start = newline + 1;
  }
  return false;
}

}  // namespace

// The result points at the event, which must outlive it. Coverage starts here with the bytes
// before the parsed body; extract_event adds the chunk ranges once the replies are accepted.
PreparedEvent prepare_event(const SummaryRun& run, const EventRecord& event) {
  PreparedEvent prepared;
  prepared.event = &event;
  prepared.parts = body_parts(event);
  // Links come from the title and the whole body, so a fact may carry a link that stands outside
  // its own chunk.
  for (auto& token : services::link_tokens(event.title + "\n" + event.body)) {
    prepared.allowed_links.insert(std::string(token));
  }
  prepared.chunks = domain::content::chunks(prepared.parts.body, run.input.chunk_bytes);
  // An empty body still gets one default chunk, so there is a step that can draw a gist from
  // subject and sender.
  if (prepared.chunks.empty()) prepared.chunks.push_back(Chunk{});
  prepared.selected = domain::content::selected_chunks(prepared.chunks, run.chunk_limit());
  prepared.unreadable = unreadable_body(prepared.parts.body);
  prepared.truncated = text::contains(prepared.parts.body, "[Body excerpt truncated.]");
  auto& coverage = prepared.coverage;
  coverage.event_id = event.id;
  coverage.total_bytes = event.body.size();
  if (prepared.parts.offset > 0) coverage.ranges.emplace_back(0, prepared.parts.offset);
  const bool all_selected = prepared.selected.size() == prepared.chunks.size();
  // One gap is enough to make coverage incomplete. The notes are tested separately, so a truncated
  // body with skipped chunks gets both.
  coverage.complete = !prepared.unreadable && all_selected && !prepared.truncated;
  if (event.source_kind == "mail") coverage.notes.emplace_back(kNoteMail);
  if (prepared.unreadable) coverage.notes.emplace_back(kNoteUnreadable);
  if (prepared.truncated) coverage.notes.emplace_back(kNoteTruncated);
  if (!all_selected) coverage.notes.emplace_back(kNoteChunkBudget);
  return prepared;
}

// The body sent is the chunk with its context, while range marks the chunk's own part.
// Availability is judged on the whole parsed body, so it is the same for every chunk of the event.
json::Value extraction_payload(const PreparedEvent& prepared, const Chunk& chunk) {
  const EventRecord& event = *prepared.event;
  json::Value input = json::Value::object();
  input["body"] = chunk.text;
  input["body_available"] = body_available(prepared.parts.body);
  input["context_range"] = json::Value::array({chunk.context_start, chunk.context_end});
  input["event_id"] = event.id;
  input["kind"] = event.source_kind;
  input["range"] = json::Value::array({chunk.start, chunk.end});
  input["sender"] = prepared.parts.header;
  input["sent_at"] = event.mail_date ? json::Value(*event.mail_date) : json::Value();
  input["subject"] = prepared.parts.subject;
  return input;
}

// The order matters: validate_extract may change the reply, so gist, links and presentation are
// read after it. The first failure is returned, and its message serves the correction request.
Result<void> check_extraction(const ExtractionContext& context, json::Value& reply) {
  const PreparedEvent& prepared = *context.event;
  const EventRecord& event = *prepared.event;
  if (auto valid = validate_extract(reply, context.chunk->text); !valid) return valid;
  auto gist = summary_value(reply);
  if (!gist) return fail(std::move(gist.error()));
  if (auto speech = check_speech(*context.run, *gist, {&event, 1}); !speech) return speech;
  if (const json::Value* facts = reply.find("facts"); facts && facts->as_array()) {
    for (const json::Value& fact : *facts->as_array()) {
      const json::Value* text = fact.find("text");
      if (!text || !text->as_string()) continue;
      for (const auto& token : services::link_tokens(*text->as_string())) {
        if (!prepared.allowed_links.contains(std::string_view(token))) {
          return fail(std::string(kFactLinkMismatch));
        }
      }
    }
  }
  // Only the first chunk's reply supplies title and sender in extract_event, so later replies are
  // not held to them.
  if (event.source_kind == "mail" && context.first_chunk) {
    auto checked = services::validate_mail_presentation(presentation_of(event, reply), prepared.parts.subject,
                                                        prepared.parts.header, "");
    if (!checked) return checked;
  }
  return {};
}

asio::awaitable<SummaryReply> extraction_input(SummaryRun& run, const PreparedEvent& prepared,
                                               std::size_t position) {
  const Chunk& chunk = prepared.selected[position];
  // The context holds pointers into prepared and run, so both must stay in place, and selected
  // must not be resized, until the step has ended. Both callers await it.
  const ExtractionContext context{&prepared, &chunk, run.input.language, position == 0, &run};
  StepCheck check = [context](json::Value& reply) { return check_extraction(context, reply); };
  co_return co_await run_step(run, step_key(*prepared.event, chunk),
                              prompts::extraction_system(run.input.language, run.input.style),
                              extraction_payload(prepared, chunk), std::move(check));
}

asio::awaitable<std::pair<SummaryReply, SummaryReply>> join_steps(SummaryRun& run,
                                                                  const PreparedEvent& prepared,
                                                                  std::size_t first) {
  auto executor = co_await asio::this_coro::executor;
  // Both steps borrow run and prepared, so waiting for all matters: if one fails, the other still
  // ends before the error is passed on. Results come in argument order, whichever step ended
  // first, and if both threw, the first chunk's exception is the one rethrown.
  auto group = asio::experimental::make_parallel_group(
      asio::co_spawn(executor, extraction_input(run, prepared, first), asio::deferred),
      asio::co_spawn(executor, extraction_input(run, prepared, first + 1), asio::deferred));
  auto [order, first_error, first_reply, second_error, second_reply] =
      co_await group.async_wait(asio::experimental::wait_for_all(), asio::use_awaitable);
  (void)order;
  if (first_error) std::rethrow_exception(first_error);
  if (second_error) std::rethrow_exception(second_error);
  co_return std::make_pair(std::move(first_reply), std::move(second_reply));
}

asio::awaitable<std::expected<void, SummaryFailure>> extract_event(SummaryRun& run,
                                                                   PreparedEvent& prepared) {
  const EventRecord& event = *prepared.event;
  std::vector<json::Value> replies;
  // Five chunks run as 0 with 1, then 2 with 3, then 4 alone. A failure ends the event before any
  // later chunk is sent.
  for (std::size_t i = 0; i < prepared.selected.size(); i += 2) {
    if (i + 1 < prepared.selected.size()) {
      auto [first, second] = co_await join_steps(run, prepared, i);
      if (!first) co_return std::unexpected(std::move(first.error()));
      if (!second) co_return std::unexpected(std::move(second.error()));
      replies.push_back(std::move(*first));
      replies.push_back(std::move(*second));
    } else {
      auto only = co_await extraction_input(run, prepared, i);
      if (!only) co_return std::unexpected(std::move(only.error()));
      replies.push_back(std::move(*only));
    }
  }
  const std::uint64_t offset = prepared.parts.offset;
  for (std::size_t i = 0; i < replies.size(); ++i) {
    const json::Value& reply = replies[i];
    const Chunk& chunk = prepared.selected[i];
    if (event.source_kind == "mail" && i == 0) run.presentations.push_back(presentation_of(event, reply));
    // Needs no test, because check_extraction has already refused any reply whose summary_value
    // fails.
    run.gists.push_back(*summary_value(reply));
    if (const json::Value* facts = reply.find("facts"); facts && facts->as_array()) {
      for (const json::Value& item : *facts->as_array()) {
        const std::string_view quote = text_member(item, "quote");
        const std::size_t at = chunk.text.find(quote);
        if (at == std::string::npos) continue;  // the check located every quote
        Fact fact;
        fact.event_id = event.id;
        // The chunk text starts at context_start in the parsed body, which starts at offset in the
        // event's body. With context_start 900, offset 80 and a match at 25, the fact starts at
        // 1005; a quote of 30 bytes ends it at 1035.
        fact.start = chunk.context_start + offset + at;
        fact.end = fact.start + quote.size();
        fact.quote = std::string(quote);
        fact.text = std::string(text_member(item, "text"));
        const json::Value* kind = item.find("kind");
        fact.kind = kind && kind->as_string() ? *kind->as_string() : std::string("fact");
        run.facts.add(std::move(fact));
      }
    }
    prepared.coverage.ranges.emplace_back(chunk.start + offset, chunk.end + offset);
  }
  co_return std::expected<void, SummaryFailure>();
}

// Call this once per event and after extract_event, since it moves the coverage record away. It
// reads the whole event body, so constraints in chunks that were not selected reach the facts too.
void add_constraints(SummaryRun& run, PreparedEvent& prepared) {
  const EventRecord& event = *prepared.event;
  const auto footer = domain::content::generic_footer_lines(event.body);
  auto constraints = domain::content::critical_facts(event.id, event.body);
  // Noted before the erase brings the size down to the limit. The middle is dropped: of 130
  // constraints, 0 to 63 and 66 to 129 stay.
  const bool capped = constraints.size() > kMaxConstraintFacts;
  if (capped) {
    constraints.erase(constraints.begin() + kMaxConstraintFacts / 2,
                      constraints.end() - kMaxConstraintFacts / 2);
  }
  // Counts all chunks, not just the selected ones. One event with one chunk adds no constraint
  // gists, so its single gist passes through merge without a call.
  const bool spans_chunks = run.input.events.size() > 1 || prepared.chunks.size() > 1;
  for (Fact& fact : constraints) {
    if (fact.quote.size() > run.input.chunk_bytes) {
      prepared.coverage.complete = false;
      prepared.coverage.notes.emplace_back(kNoteLongConstraint);
      continue;
    }
    if (spans_chunks && has_content_line(fact.text, footer)) {
      run.gists.push_back(std::string(kConstraintGistPrefix) + fact.text);
    }
    run.facts.add(std::move(fact));
  }
  if (capped) {
    prepared.coverage.complete = false;
    prepared.coverage.notes.emplace_back(kNoteConstraintBudget);
  }
  run.coverage.push_back(std::move(prepared.coverage));
}

}  // namespace tovu::integrations::content
