/*
 * Reduces the run's gists to one draft and asks once for a shorter text when the draft is too
 * long. Merging goes through run_step, which handles stored replies, whereas compression reads,
 * checks and writes its stored result itself. An unusable compression is not fatal, as the draft
 * takes its place; refused marks, a spent call budget and storage errors do end the run.
 */
#include "integrations/content/merging.h"

#include <utility>
#include <vector>

#include "base/text/utf8.h"
#include "domain/content/constraints.h"
#include "integrations/content/content_step.h"
#include "integrations/content/prompts.h"
#include "integrations/content/validators.h"
#include "storage/db/database.h"

namespace tovu::integrations::content {

namespace {

namespace asio = boost::asio;
using domain::summary_retry::SummaryFailureKind;

// Levels 0 to 4 may run. The test for a single gist comes first, so a draft finished by level 4 is
// still returned.
constexpr std::size_t kMaxMergeLevel = 4;
constexpr std::string_view kCompressionKey = "compressing:once";

// The summary of a stored or new compression when it may be spoken.
std::optional<std::string> accepted(SummaryRun& run, const json::Value& value,
                                    std::string_view draft) {
  // Each refusal ends as nullopt, because compress has the draft to fall back on. A shortened text
  // that loses a constraint of the draft is refused.
  auto text = summary_value(value);
  if (!text) return std::nullopt;
  if (!check_speech(run, *text, run.input.events)) return std::nullopt;
  if (!domain::content::preserves_constraints(draft, *text)) return std::nullopt;
  return std::move(*text);
}

SummaryFailure failure(Error error) { return SummaryFailure::from(std::move(error.message)); }

}  // namespace

// Needs at least one gist, which summarize_run ensures. A single gist is returned unchanged,
// without a call.
asio::awaitable<std::expected<std::string, SummaryFailure>> merge(SummaryRun& run) {
  std::vector<std::string> gists = run.gists;
  const std::size_t limit = 2 * run.input.chunk_bytes;
  for (std::size_t level = 0;; ++level) {
    if (gists.size() == 1) co_return std::move(gists.front());
    if (level > kMaxMergeLevel) co_return std::unexpected(SummaryFailure::from(std::string(kMergeLevelsSpent)));
    std::vector<std::vector<std::string>> batches;
    std::size_t size = 0;
    for (std::string& gist : gists) {
      // Batches fill in order. With a limit of 12000, gists of 5000, 6000 and 4000 bytes give two
      // batches, since 11000 + 4000 is too much. A gist above the limit stays whole in its own
      // batch.
      if (batches.empty() || (!batches.back().empty() && size + gist.size() > limit)) {
        batches.emplace_back();
        size = 0;
      }
      size += gist.size();
      batches.back().push_back(std::move(gist));
    }
    std::vector<std::string> next;
    for (std::size_t index = 0; index < batches.size(); ++index) {
      json::Value facts = json::Value::array();
      for (std::string& gist : batches[index]) facts.push_back(std::move(gist));
      json::Value input = json::Value::object();
      input["facts"] = std::move(facts);
      StepCheck check = [&run](json::Value& reply) -> Result<void> {
        auto text = summary_value(reply);
        if (!text) return fail(std::move(text.error()));
        return check_speech(run, *text, run.input.events);
      };
      // The second batch of the first level has the key merging:0:1. Equal gists give equal
      // batches and keys, which lets a rerun find its stored replies.
      auto merged = co_await run_step(
          run, "merging:" + std::to_string(level) + ":" + std::to_string(index),
          prompts::merge_system(run.input.language, run.input.style), std::move(input), std::move(check));
      if (!merged) co_return std::unexpected(std::move(merged.error()));
      next.push_back(*summary_value(*merged));
    }
    gists = std::move(next);
  }
}

asio::awaitable<std::expected<std::string, SummaryFailure>> compress(SummaryRun& run, std::string draft) {
  const auto& in = run.input;
  if (text::scalar_count(draft) <= prompts::aim(in.language)) co_return draft;
  if (auto marked = co_await mark_stage(run, "compressing"); !marked) {
    co_return std::unexpected(std::move(marked.error()));
  }
  auto stored = co_await in.database->step(in.job_id, in.context_key, std::string(kCompressionKey));
  if (!stored) co_return std::unexpected(failure(std::move(stored.error())));
  // A stored text is tested again because it must fit the present draft. If it fails, it is
  // cleared and a new call follows.
  if (*stored) {
    if (auto text = accepted(run, **stored, draft); text) co_return std::move(*text);
    auto cleared = co_await in.database->clear_steps(in.job_id, in.attempt_id, in.context_key,
                                                     std::string(kCompressionKey));
    if (!cleared) co_return std::unexpected(failure(std::move(cleared.error())));
  }
  if (auto taken = take_call(run, kCompressionBudgetSpent); !taken) {
    co_return std::unexpected(std::move(taken.error()));
  }
  json::Value input = json::Value::object();
  input["draft"] = draft;
  auto sent = co_await summary_request(run, "compressing",
                                         prompts::compression_system(in.language, in.style), std::move(input));
  if (!sent) co_return std::unexpected(std::move(sent.error()));
  std::string final_text = draft;
  if (!*sent) {
    // These kinds end the run with nothing stored; after other call failures the draft becomes the
    // final text.
    const SummaryFailureKind kind = sent->error().kind;
    if (kind == SummaryFailureKind::authentication || kind == SummaryFailureKind::configuration ||
        kind == SummaryFailureKind::rejected) {
      co_return std::unexpected(std::move(sent->error()));
    }
  } else if (auto text = accepted(run, **sent, draft); text) {
    final_text = std::move(*text);
  }
  json::Value result = json::Value::object();
  result["summary"] = final_text;
  // The draft is stored too when it is the fallback. If the write fails, no text is returned.
  auto saved = co_await in.database->save_step(in.job_id, in.context_key, std::string(kCompressionKey),
                                               in.attempt_id, std::move(result));
  if (!saved) co_return std::unexpected(failure(std::move(saved.error())));
  co_return final_text;
}

}  // namespace tovu::integrations::content
