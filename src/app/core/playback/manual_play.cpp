/*
 * Decides whether a job may be voiced at the user's request and gives the manual grant to the job
 * that will be heard. play runs its checks, then either puts the same job back in line or stores a
 * replay under a new id; play_original builds a new item from the cleaned original text and grants
 * that one. The in-place path and play_original hold the playback lock from their look at the
 * current job to the grant. The runtime lock is taken inside it and only for single in-memory
 * steps.
 */
#include "app/core/playback/manual_play.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/core.h"
#include "app/host/screen_lock.h"
#include "base/text/entities.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "domain/mail_policy/codes.h"
#include "domain/spoken/job_state.h"
#include "domain/spoken/notices.h"
#include "storage/db/connection.h"
#include "storage/db/intake.h"
#include "storage/db/job_actions.h"
#include "storage/db/notification_policy.h"

namespace tovu::app::core::playback {

namespace {

namespace asio = boost::asio;
namespace edits = storage::db::job_actions;
using domain::model::jobs::Job;

constexpr std::string_view kPolicyChanged = "此应用已改为仅播报发件人，旧正文播报不可重播";
constexpr std::string_view kUnlockFirst = "请先解锁电脑";
constexpr std::string_view kLanguageChanged =
    "这条摘要的语言与当前设置不同，请重新整理；原文仍可查看或明确选择播放原文";
constexpr std::string_view kNoSummary = "摘要尚未生成，请重试摘要或明确选择播放原文";
constexpr std::string_view kSenderOnly = "此应用仅播报发件人；如需朗读正文，请先关闭该选项";
constexpr std::string_view kNotAnEvent = "请从原消息中选择播放原文";
constexpr std::string_view kOverBudget = "原文超过手动播报预算，完整正文已保留；请使用简报与详细要点";
constexpr std::string_view kStopping = "Service is stopping";

// What an original read out says where its message had a code.
constexpr std::string_view kCodeSaidZh = "验证码";
constexpr std::string_view kCodeSaidEn = "the code";

std::optional<std::string> current_job(Core& core) { return core.runtime().lock_anyway()->playback.job_id; }

// Whether the job is the one being heard now. A paused one is let go on
// by "play", and one still being prepared is put back in line by it (its
// start then gives way to the play).
bool sounding(Core& core, const std::string& job_id) {
  // One guard covers all three reads, so the pause, the id and the status belong to the same
  // moment.
  const auto runtime = core.runtime().lock_anyway();
  return !runtime->paused && runtime->playback.job_id == job_id && runtime->playback.status == "playing";
}

bool unlocked(Core& core) { return host::screen_unlocked(core.native().snapshot()); }

template <class Check>
asio::awaitable<Result<bool>> policy_check(Core& core, Job job, Check check) {
  // The closure owns its job, so the check does not depend on the caller's object while it waits
  // for the database connection.
  auto work = [job = std::move(job), check](storage::db::Connection& connection) { return check(connection, job); };
  co_return co_await core.db().call(std::move(work));
}

}  // namespace

// Matches the whole failure text and answers a view of the constant, not of the argument, so the
// result outlives `failure`. A refusal absent from the list, such as kOtherPlaying, gives nullopt.
std::optional<std::string_view> refusal_words(std::string_view failure) {
  static constexpr std::string_view kWords[] = {
      kPolicyChanged, kUnlockFirst, edits::kHandledUseReplay, kLanguageChanged, kNoSummary,
      kSenderOnly,    kNotAnEvent,  kOverBudget,              kThisPlaying,
  };
  for (const std::string_view words : kWords) {
    if (failure == words) return words;
  }
  return std::nullopt;
}

namespace {

// `text` with each link as a mail's HTML part is laid out ("[Help](<https://…>)")
// written by its words alone.
std::string without_link_markup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // `at` marks the start of the text not yet copied. In "[A](<u>) b" the bracket opens at 0, "](<"
  // is at 2 and ">)" at 6, so "A" is copied, `at` becomes 8 and the tail " b" follows, giving "A
  // b".
  std::size_t at = 0;
  for (std::size_t open = text.find('['); open != std::string_view::npos; open = text.find('[', open + 1)) {
    // A bracket inside a link already replaced is passed over; copying from it would repeat text.
    if (open < at) continue;
    const std::size_t close = text.find("](<", open);
    const std::size_t line = text.find('\n', open);
    // The words of a link must end on their own line, otherwise a stray "[" would pair with a link
    // further down. Text that fails a test stays as written, and the search goes on at the next
    // bracket.
    if (close == std::string_view::npos || (line != std::string_view::npos && line < close)) continue;
    const std::size_t end = text.find(">)", close + 3);
    if (end == std::string_view::npos || text.substr(close + 3, end - close - 3).find_first_of(" \n") != std::string_view::npos) {
      continue;
    }
    out.append(text.substr(at, open - at)).append(text.substr(open + 1, close - open - 1));
    at = end + 2;
  }
  out.append(text.substr(at));
  return out;
}

}  // namespace

std::string spoken_original(std::string_view original, const std::vector<std::string>& codes,
                            std::string_view language) {
  const bool english = language == "en";
  // Entities are decoded first, so brackets and code characters written as entities are visible to
  // the link and code steps that follow.
  const std::string readable = without_link_markup(text::decode_entities(original));
  std::string text = domain::mail_policy::replace_codes(readable, codes, english ? kCodeSaidEn : kCodeSaidZh);
  // A mail's sender line says who sent it, by name, in the words of the
  // voice that reads it.
  constexpr std::string_view kSender = "发件人：";
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    // Without a further line break `end` is the text's size, which makes the rest the last line.
    // Breaks are copied only where the text has them, so a final one is neither added nor lost.
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = std::string_view(text).substr(at, end - at);
    if (line.starts_with(kSender)) {
      out.append(english ? "From: " : kSender);
      out.append(domain::spoken::sender_name(line.substr(kSender.size())));
    } else {
      out.append(line);
    }
    if (end < text.size()) out.push_back('\n');
    at = end + 1;
  }
  return out;
}

void grant(runtime::Runtime& runtime, const std::string& job_id) {
  // There is one grant slot, so this takes the grant away from whichever job held it.
  runtime.manual_grant = job_id;
  runtime.paused_caption_job.reset();
  runtime.paused = false;
}

bool has_unspoken_rest(const Job& job) {
  if (job.handled || domain::spoken::is_final_state(job.status)) return false;
  // `next` is the index of the first part not yet spoken: of three parts, 1 leaves a rest and 3
  // does not.
  return job.kind == "briefing" || job.text.empty() ||
         (!job.speech.parts.empty() && job.speech.next < job.speech.parts.size());
}

asio::awaitable<Result<Followup>> play(Core& core, Job job, std::string_view action) {
  const bool replay_word = action == "replay";
  // The policy is asked at the moment of playing, so a rule changed after the job was stored still
  // refuses it.
  auto allowed = co_await policy_check(core, job, &storage::db::notification_policy::allowed);
  if (!allowed) co_return fail(std::move(allowed.error()));
  if (!*allowed) co_return fail(std::string(kPolicyChanged));
  if (!unlocked(core)) co_return fail(std::string(kUnlockFirst));
  if (!replay_word && job.handled) co_return fail(std::string(edits::kHandledUseReplay));
  // A job without text passes, as nothing has been written in another language yet.
  if (domain::spoken::has_output_language(job.kind, job.output_language) && !job.text.empty()) {
    const std::string language = core.settings().lock_anyway()->output_language;
    if (job.output_language != language) co_return fail(std::string(kLanguageChanged));
  }

  // For "play" an open status is enough; "replay" needs something left to say. An open event with
  // text and all its parts spoken goes back in line on "play" but becomes a stored replay on
  // "replay".
  const bool in_place = replay_word ? has_unspoken_rest(job)
                                    : !domain::spoken::is_final_state(job.status) || has_unspoken_rest(job);
  if (in_place) {
    // Ordered against the player actions while the job is put back in line.
    auto order = co_await core.playback_lock().lock();
    // Looked up only once the lock is held, because the checks above waited and playback may have
    // moved on. The job itself may be current, which lets a paused one go on.
    if (auto current = current_job(core); current && *current != job.id) co_return fail(std::string(kOtherPlaying));
    if (!replay_word && sounding(core, job.id)) co_return fail(std::string(kThisPlaying));
    // Stored before the grant, so a failed update leaves the grant and the pause as they were.
    if (auto done = co_await core.db().update_job(job.id, edits::play()); !done) co_return fail(std::move(done.error()));
    grant(*core.runtime().lock_anyway(), job.id);
    co_return Followup::after_action;
  }

  if (text::trim(job.text).empty()) co_return fail(std::string(kNoSummary));
  // Stricter than the in-place path: a new job is to play, so even this same job being current
  // refuses it.
  if (current_job(core)) co_return fail(std::string(kStopBeforeReplay));
  auto replay = co_await core.db().replay_job(job.id);
  if (!replay) co_return fail(std::move(replay.error()));
  // The replay stays stored without a grant when the screen locked meanwhile.
  if (!unlocked(core)) co_return fail(std::string(kUnlockFirst));
  grant(*core.runtime().lock_anyway(), replay->id);
  // Told here because Followup::done makes job_action skip its after-action step.
  core.changed();
  co_return Followup::done;
}

asio::awaitable<Result<void>> play_original(Core& core, Job job) {
  // Ordered against the player actions from the checks to the grant.
  auto order = co_await core.playback_lock().lock();
  auto private_content = co_await policy_check(core, job, &storage::db::notification_policy::has_private);
  if (!private_content) co_return fail(std::move(private_content.error()));
  if (*private_content) co_return fail(std::string(kSenderOnly));
  if (job.kind != "event") co_return fail(std::string(kNotAnEvent));
  if (!unlocked(core)) co_return fail(std::string(kUnlockFirst));
  if (current_job(core)) co_return fail(std::string(kStopFirst));
  // Counted in Unicode scalars, not bytes: a Chinese character counts as one, 10,000 pass and
  // 10,001 are refused.
  if (text::scalar_count(job.original_text) > kOriginalBudgetChars) co_return fail(std::string(kOverBudget));
  // The new item is stored under the "local-ui" source, not under the source of the message it
  // reads out.
  auto source = co_await core.db().source("local-ui");
  if (!source) co_return fail(std::move(source.error()));
  if (!*source) co_return fail("来源不存在");
  if (core.shutting_down()) co_return fail(std::string(kStopping));

  // The codes of the message are never read out, nor shown in the new
  // item's title; the message's own original keeps them.
  auto codes = co_await core.db().withheld_codes_of(job);
  if (!codes) co_return fail(std::move(codes.error()));
  const std::string language = core.settings().lock_anyway()->output_language;
  domain::model::jobs::Incoming item;
  item.text = spoken_original(job.original_text, *codes, language);
  item.title = "原文 · " + domain::mail_policy::mask_codes(job.title, *codes);
  const std::uint64_t merge_window = core.settings().lock_anyway()->merge_window_seconds;
  storage::db::jobs_store::Ingest request{std::move(item), std::move(**source), "speak", std::nullopt, merge_window};
  auto stored = co_await core.db().ingest(std::move(request));
  if (!stored) co_return fail(std::move(stored.error()));
  // The store may answer with a job it already had; the watchers are told only of a new one, but
  // the grant below is given in both cases.
  if (stored->created) core.changed();

  auto origin = co_await core.db().source(job.source_id);
  if (!origin) co_return fail(std::move(origin.error()));
  // For a message from a notification source, the new item takes over its event ids. This comes
  // before the grant, so a failed update ends the action with nothing granted; a source that no
  // longer exists skips the step.
  if (*origin && (*origin)->kind == "notification") {
    if (auto done = co_await core.db().update_job(stored->job.id, edits::set_event_ids(job.event_ids)); !done) {
      co_return fail(std::move(done.error()));
    }
  }
  grant(*core.runtime().lock_anyway(), stored->job.id);
  co_return Result<void>{};
}

}  // namespace tovu::app::core::playback
