#include "app/mail_review/runner.h"

#include <algorithm>
#include <utility>

#include "app/core/core.h"
#include "app/core/summary_guard.h"
#include "app/mail_review/headers.h"
#include "app/mail_review/original_mailbox.h"
#include "domain/mail_policy/codes.h"
#include "domain/mail_policy/withheld.h"
#include "domain/mail_policy/records.h"
#include "domain/mail_review/parse_analysis.h"
#include "domain/mail_review/review_item.h"
#include "domain/model/jobs/mail_config.h"
#include "domain/model/jobs/source.h"
#include "domain/record/record.h"
#include "integrations/mail/tasks.h"
#include "integrations/services/classification/localize.h"
#include "integrations/services/classification/mail.h"
#include "storage/db/database.h"
#include "storage/db/mail_review.h"

namespace tovu::app::mail_review {

namespace {

namespace run_state = domain::mail_review::run_state;
namespace classification = integrations::services::classification;
using domain::mail_review::ReviewRun;
using domain::model::jobs::MailConfig;
using storage::db::mail_review::MemberState;

// How a check along the way ends the run: not at all, quietly (the run
// cancelled), or with a failure text.
struct Stop {
  std::optional<std::string> text;
};
using Checked = std::optional<Stop>;

Checked stop_with(std::string text) { return Stop{std::move(text)}; }

// An analysis state no further work changes.
bool settled(std::string_view state) {
  namespace item_state = domain::mail_review::item_state;
  return state == item_state::done || state == item_state::expired || state == item_state::unreadable;
}

Result<void> ended(const Stop& stop) {
  if (stop.text) return fail(*stop.text);
  return {};
}

// The working values of one call: the members in the order they are taken
// (those not failed before the call first, then the earlier failures, each
// in UID order). A refused answer fails its own mail; while no answer of
// this call has been accepted, three of them make the run ask one mail from
// elsewhere in the range before it stops (see ask_elsewhere).
struct Walk {
  core::Core& core;
  ReviewRun& run;
  std::string fingerprint;
  std::vector<MemberState> members;
  bool accepted = false;  // an analysis or presentation of this call was accepted
  int refused_before_accepted = 0;
  std::optional<std::string> stop_text;
};

constexpr int kRefusalsToStop = 3;

// An unusable answer, or the provider refusing the mail's content: either
// says no more of the service than that one mail.
bool refused(const classification::MailAnalysisError& error) {
  return error.invalid || error.failure.kind == domain::summary_retry::SummaryFailureKind::rejected;
}

// A failed answer, of an analysis or a presentation, fails its own mail: a
// provider failure then stops the run once the mail's failure is stored,
// and a refused answer before any of this call was accepted counts
// towards asking elsewhere.
void count_failure(Walk& walk, const classification::MailAnalysisError& error) {
  if (!refused(error)) {
    walk.stop_text = error.user_message;
  } else if (!walk.accepted) {
    ++walk.refused_before_accepted;
  }
}

// A newer attempt took the run over, or it was cancelled.
boost::asio::awaitable<Checked> stale(Walk& walk) {
  auto stored = co_await walk.core.db().load_review(walk.run.id);
  if (!stored) co_return stop_with(stored.error().message);
  if (stored->attempt != walk.run.attempt || stored->state == run_state::cancelled) {
    walk.run.state = std::string(run_state::cancelled);
    co_return Stop{};
  }
  co_return std::nullopt;
}

boost::asio::awaitable<Result<void>> take_counts(Walk& walk) {
  auto counts = co_await walk.core.db().review_progress(walk.run.id);
  if (!counts) co_return fail(std::move(counts.error()));
  walk.run.completed = static_cast<std::uint64_t>(counts->finished);
  walk.run.failed = static_cast<std::uint64_t>(counts->failed);
  co_return Result<void>{};
}

boost::asio::awaitable<Checked> progress(Walk& walk) {
  if (auto counted = co_await take_counts(walk); !counted) co_return stop_with(counted.error().message);
  if (auto saved = co_await walk.core.db().update_review(walk.run); !saved) co_return stop_with(saved.error().message);
  walk.core.changed();
  if (walk.stop_text) co_return stop_with(*walk.stop_text + std::string(kStoppedCalls));
  co_return std::nullopt;
}

// The chunk's missing bodies, read and stored (or marked failed).
boost::asio::awaitable<Checked> load_bodies(Walk& walk, std::span<const MemberState> chunk, const MailConfig& config) {
  std::vector<std::uint32_t> uids = unfinished(chunk);
  if (uids.empty()) co_return std::nullopt;
  auto read = co_await integrations::mail::history::read_bodies(config, uids, walk.run.uid_validity);
  if (!read) {
    const std::string& text = read.error().message;
    if (text.find(kUidValidityChanged) != std::string::npos) co_return stop_with(text);
    for (const auto& entry : chunk) {
      if (std::ranges::find(uids, entry.uid) == uids.end()) continue;
      storage::db::mail_review::BodyLoad load{storage::db::mail_review::BodyLoad::Failed{text}};
      auto stored = co_await walk.core.db().store_mail_body(walk.run.id, entry.key, std::move(load));
      if (!stored) co_return stop_with(stored.error().message);
    }
    co_return std::nullopt;
  }
  if (auto checked = co_await stale(walk)) co_return checked;
  for (auto& message : read->messages) {
    auto recorded =
        co_await walk.core.db().record_messages(walk.run.account, walk.run.mailbox, walk.run.uid_validity, std::move(message));
    if (!recorded) co_return stop_with(recorded.error().message);
  }
  // A mail set aside keeps what it has (at most its header) and says why;
  // one whose header no read can take is settled as unreadable.
  for (const auto& set_aside : read->set_aside) {
    const auto entry = std::ranges::find(chunk, set_aside.uid, &MemberState::uid);
    if (entry == chunk.end()) continue;
    storage::db::mail_review::BodyLoad load{storage::db::mail_review::BodyLoad::Failed{std::string(set_aside.reason)}};
    auto stored = co_await walk.core.db().store_mail_body(walk.run.id, entry->key, std::move(load));
    if (!stored) co_return stop_with(stored.error().message);
    if (set_aside.reason != integrations::mail::kHeaderTooLong) continue;
    auto unreadable = co_await walk.core.db().settle_unreadable(entry->key, header_read_failure(set_aside.reason));
    if (!unreadable) co_return stop_with(unreadable.error().message);
  }
  co_return std::nullopt;
}

// An analysis made earlier, in another language, presented in the run's;
// a failed presentation fails the mail in the run's language alone.
boost::asio::awaitable<Checked> localize(Walk& walk, const std::string& key, const domain::mail_policy::MailMessage& mail,
                                         const integrations::services::SummaryTargets& target) {
  auto stored = co_await walk.core.db().stored_analysis(key);
  if (!stored) co_return stop_with(stored.error().message);
  if (!*stored) co_return co_await progress(walk);
  const std::string base_analysis = domain::record::to_text(**stored, domain::mail_policy::analysis_table());
  const std::string base_message = domain::record::to_text(mail, domain::mail_policy::mail_message_table());
  domain::mail_policy::Analysis presented;
  domain::mail_policy::Analysis base = **stored;
  domain::mail_review::review_code_rule(base, mail);
  if (base.purpose && base.purpose->kind == "verification_code") {
    // A code mail keeps its fixed texts in every language; no AI call.
    std::vector<std::string> codes = domain::mail_policy::withheld_codes(mail);
    domain::mail_policy::add_codes(codes, base.named_codes);
    presented = domain::mail_review::code_mail_in(std::move(base), mail, walk.run.output_language, codes);
  } else {
    auto localized = co_await classification::localize_analysis(**stored, mail, walk.run.output_language, target);
    if (!localized) {
      count_failure(walk, localized.error());
      auto failed = co_await walk.core.db().fail_translation(localized.error().user_message, walk.run.output_language,
                                                             key, base_analysis, base_message);
      if (!failed) co_return stop_with(failed.error().message);
      if (!*failed) co_return stop_with(std::string(kMailUpdated));
      co_return co_await progress(walk);
    }
    presented = std::move(*localized);
    walk.accepted = true;
    domain::mail_review::review_code_rule(presented, mail);
  }
  auto cached = co_await walk.core.db().cache_translation(std::move(presented), key, base_analysis, base_message);
  if (!cached) co_return stop_with(cached.error().message);
  if (!*cached) co_return stop_with(std::string(kMailUpdated));
  co_return co_await progress(walk);
}

boost::asio::awaitable<Checked> analyse(Walk& walk, const std::string& key, domain::mail_policy::MailMessage mail,
                                        integrations::services::SummaryTargets target) {
  auto claimed = co_await walk.core.db().claim_analysis(key, walk.run.id);
  if (!claimed) co_return stop_with(claimed.error().message);
  if (!*claimed) co_return co_await progress(walk);
  const domain::mail_policy::MailMessage judged = mail;
  auto review = co_await classification::review_live_mail(std::move(target), walk.run.output_language, std::move(mail));
  storage::db::mail_review::AnalysisOutcome outcome;
  if (review) {
    walk.accepted = true;
    domain::mail_review::review_code_rule(*review, judged);
    outcome = std::move(*review);
  } else {
    count_failure(walk, review.error());
    outcome = review.error().user_message;
  }
  auto finished = co_await walk.core.db().finish_analysis(std::move(outcome), key, walk.run.id);
  if (!finished) co_return stop_with(finished.error().message);
  co_return co_await progress(walk);
}

boost::asio::awaitable<Checked> member(Walk& walk, const MemberState& entry) {
  if (auto checked = co_await stale(walk)) co_return checked;
  auto item = co_await walk.core.db().review_original(entry.key, walk.run.id);
  if (!item) co_return stop_with(item.error().message);
  if (settled(item->state)) co_return std::nullopt;
  std::optional<domain::mail_policy::MailMessage> mail = item->message ? item->message : item->header;
  if (!mail) {
    auto failed = co_await walk.core.db().fail_analysis(entry.key, std::string(kMailRemoved));
    if (!failed) co_return stop_with(failed.error().message);
    co_return std::nullopt;
  }
  walk.stop_text.reset();
  auto target = co_await core::checked_summary_target(walk.core, walk.fingerprint);
  if (!target) co_return stop_with(std::string(kCredentialsChanged));
  auto raw = co_await walk.core.db().ledger_item(entry.key);
  if (!raw) co_return stop_with(raw.error().message);
  if (raw->state == "done") co_return co_await localize(walk, entry.key, *mail, *target);
  co_return co_await analyse(walk, entry.key, std::move(*mail), std::move(*target));
}

// A mail analysed before this call, asked again only to learn whether the
// service accepts anything; its stored analysis stays as it is.
boost::asio::awaitable<Checked> ask_analysed(Walk& walk, const MemberState& entry) {
  auto item = co_await walk.core.db().review_original(entry.key, walk.run.id);
  if (!item) co_return stop_with(item.error().message);
  std::optional<domain::mail_policy::MailMessage> mail = item->message ? item->message : item->header;
  if (!mail) co_return std::nullopt;
  auto target = co_await core::checked_summary_target(walk.core, walk.fingerprint);
  if (!target) co_return stop_with(std::string(kCredentialsChanged));
  auto review = co_await classification::review_live_mail(std::move(*target), walk.run.output_language, std::move(*mail));
  if (review) {
    walk.accepted = true;
  } else if (!refused(review.error())) {
    co_return stop_with(review.error().user_message + std::string(kStoppedCalls));
  }
  co_return std::nullopt;
}

// The last of the entries from `from` on in `state`, or none.
std::optional<std::size_t> last_in(std::span<const MemberState> members, std::size_t from, std::string_view state) {
  for (std::size_t at = members.size(); at > from; --at) {
    if (members[at - 1].state == state) return at - 1;
  }
  return std::nullopt;
}

// After three refused answers with none of this call accepted,
// the members up to `next` taken: one mail from elsewhere in the range is
// asked before the run stops, the farthest from where the refusals stand.
// That is the last of the mails still to be taken that had not failed
// before, else the last of those analysed before the call (asked only as a
// check), else the last of the earlier failures still to be taken.
// Accepted, the run goes on and later refusals fail only their mails;
// refused too, or with no mail left to ask, the run stops.
boost::asio::awaitable<Checked> ask_elsewhere(Walk& walk, std::size_t next, const MailConfig& config) {
  namespace item_state = domain::mail_review::item_state;
  if (walk.accepted || walk.refused_before_accepted < kRefusalsToStop) co_return std::nullopt;
  const std::span<const MemberState> members(walk.members);
  std::optional<std::size_t> chosen = last_in(members, next, item_state::pending);
  std::optional<std::size_t> analysed;
  if (!chosen) analysed = last_in(members, 0, item_state::done);
  if (!chosen && !analysed) chosen = last_in(members, next, item_state::failed);
  if (analysed) {
    if (auto checked = co_await ask_analysed(walk, members[*analysed])) co_return checked;
  } else if (chosen) {
    const auto entry = members.subspan(*chosen, 1);
    if (auto checked = co_await load_bodies(walk, entry, config)) co_return checked;
    if (auto checked = co_await member(walk, entry.front())) co_return checked;
    // Settled now: its turn in the walk reads no body and asks nothing.
    if (walk.accepted) walk.members[*chosen].state = std::string(item_state::done);
  }
  if (!walk.accepted) co_return stop_with(std::string(kThreeFailures));
  co_return std::nullopt;
}

// The members from `at` on, at most kReviewChunk of them.
boost::asio::awaitable<Checked> chunk_of(Walk& walk, std::size_t at) {
  if (auto checked = co_await stale(walk)) co_return checked;
  auto source = co_await walk.core.db().source(walk.run.source_id);
  if (!source || !*source) co_return stop_with(std::string(kSourceGone));
  auto config = MailConfig::from_value((*source)->config);
  if (!config) co_return stop_with(std::string(kInvalidMailConfig));
  auto resolved = resolve_review_mailbox_config(*config, walk.run);
  if (!resolved) co_return stop_with(std::string(kMailboxChanged));
  const std::size_t end = std::min(at + kReviewChunk, walk.members.size());
  const auto chunk = std::span<const MemberState>(walk.members).subspan(at, end - at);
  if (auto checked = co_await load_bodies(walk, chunk, *resolved)) co_return checked;
  for (std::size_t next = at; next < end; ++next) {
    const MemberState entry = walk.members[next];
    if (auto checked = co_await member(walk, entry)) co_return checked;
    if (auto checked = co_await ask_elsewhere(walk, next + 1, *resolved)) co_return checked;
  }
  co_return std::nullopt;
}

}  // namespace

std::vector<std::uint32_t> unfinished(std::span<const MemberState> entries) {
  std::vector<std::uint32_t> uids;
  for (const auto& entry : entries) {
    if (entry.full_message || settled(entry.state)) continue;
    uids.push_back(entry.uid);
  }
  return uids;
}

boost::asio::awaitable<Result<void>> run_review(core::Core& core, ReviewRun& run, std::string fingerprint) {
  if (auto saved = co_await core.db().update_review(run); !saved) co_return saved;
  core.changed();
  auto members = co_await core.db().member_states(run.id);
  if (!members) co_return fail(std::move(members.error()));
  std::ranges::stable_partition(*members, [](const MemberState& entry) {
    return entry.state != domain::mail_review::item_state::failed;
  });
  Walk walk{core, run, std::move(fingerprint), std::move(*members)};
  for (std::size_t at = 0; at < walk.members.size(); at += kReviewChunk) {
    if (auto stopped = co_await chunk_of(walk, at)) co_return ended(*stopped);
  }
  if (auto counted = co_await take_counts(walk); !counted) co_return counted;
  if (run.failed == 0) {
    run.state = std::string(run_state::completed);
    run.error.reset();
  } else {
    run.state = std::string(run_state::partial);
  }
  co_return Result<void>{};
}

}  // namespace tovu::app::mail_review
