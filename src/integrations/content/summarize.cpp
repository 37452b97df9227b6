/*
 * Runs the stages of a summary in order: extraction event by event, the fact cap, merging,
 * compression, the final checks and the packing of the result. One SummaryRun carries the shared
 * state, and each stage reads what the earlier ones left in it. The first failure ends the run.
 */
#include "integrations/content/summarize.h"

#include <algorithm>
#include <utility>

#include "base/text/utf8.h"
#include "domain/content/chunks.h"
#include "integrations/content/body_parts.h"
#include "integrations/content/extraction.h"
#include "integrations/content/merging.h"
#include "integrations/content/prompts.h"
#include "integrations/content/validators.h"

namespace tovu::integrations::content {

namespace {

namespace asio = boost::asio;
namespace states = domain::model::jobs::translation_state;

constexpr std::size_t kMaxFacts = 512;
constexpr std::size_t kMaxTranslationUnits = 128;

// Keeps the first and last 256 facts; of 600, the 88 in the middle go. All events share one list,
// so every event's coverage is marked incomplete, whichever of them lost facts.
void cap_facts(SummaryRun& run) {
  auto& facts = run.facts.facts;
  if (facts.size() <= kMaxFacts) return;
  facts.erase(facts.begin() + kMaxFacts / 2, facts.end() - kMaxFacts / 2);
  for (auto& coverage : run.coverage) {
    coverage.complete = false;
    coverage.notes.emplace_back(kNoteFactBudget);
  }
}

asio::awaitable<std::expected<ContentSummary, SummaryFailure>> summarize_run(SummaryRun& run) {
  const auto& in = run.input;
  for (const auto& event : in.events) {
    PreparedEvent prepared = prepare_event(run, event);
    if (auto extracted = co_await extract_event(run, prepared); !extracted) {
      co_return std::unexpected(std::move(extracted.error()));
    }
    add_constraints(run, prepared);
  }
  cap_facts(run);
  if (run.gists.empty()) co_return std::unexpected(SummaryFailure::from(std::string(kNoGist)));
  auto draft = co_await merge(run);
  if (!draft) co_return std::unexpected(std::move(draft.error()));
  auto final_text = co_await compress(run, std::move(*draft));
  if (!final_text) co_return std::unexpected(std::move(final_text.error()));
  // Checked here once more because a single gist within the aim arrives without having passed a
  // merge or compression check.
  if (auto speech = check_speech(run, *final_text, in.events); !speech) {
    co_return std::unexpected(SummaryFailure::from(std::move(speech.error().message)));
  }
  auto said = without_codes(run, std::move(*final_text), in.events);
  if (!said) co_return std::unexpected(SummaryFailure::from(std::move(said.error().message)));
  final_text = std::move(*said);
  // The parts themselves are discarded; only the success of the split counts. It runs after
  // without_codes, so it tests the text that is returned.
  if (auto parts = domain::content::speech_parts(*final_text, in.language == "en" ? 1200 : 400); !parts) {
    co_return std::unexpected(SummaryFailure::from(std::move(parts.error().message)));
  }
  ContentSummary summary;
  auto& content = summary.content;
  content.input_key = in.context_key;
  content.chunk_bytes = in.chunk_bytes;
  content.stage = "ready";
  content.coverage = std::move(run.coverage);
  content.facts = std::move(run.facts.facts);
  content.extended = text::scalar_count(*final_text) > prompts::aim(in.language);
  content.translation_state = std::string(run.presentations.empty() ? states::not_needed : states::pending);
  for (const auto& event : in.events) {
    if (event.source_kind != "mail") continue;
    const auto chunks = domain::content::chunks(body_parts(event).body, in.chunk_bytes);
    // Counts all chunks of a mail, not just those selected for extraction, up to 128 each: a mail
    // of 200 chunks adds 128.
    content.translation_total += std::min(chunks.size(), kMaxTranslationUnits);
  }
  summary.mail_presentations = std::move(run.presentations);
  summary.language = in.language;
  summary.summary = std::move(*final_text);
  for (const auto& event : in.events) summary.source_ids.push_back(event.id);
  co_return summary;
}

}  // namespace

asio::awaitable<std::expected<ContentSummary, SummaryFailure>> summarize(SummaryInput input) {
  SummaryRun run(std::move(input));
  // The run belongs to this coroutine, so its codes can still be read when summarize_run has
  // failed.
  auto summary = co_await summarize_run(run);
  // Whatever came of the run, the codes it found named go with the answer.
  if (summary) {
    summary->named_codes = kept_codes(run);
  } else {
    summary.error().named_codes = kept_codes(run);
  }
  co_return summary;
}

}  // namespace tovu::integrations::content
