#include "integrations/content/summary_run.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "domain/mail_policy/codes.h"
#include "domain/mail_policy/sender.h"
#include "domain/mail_review/event_message.h"
#include "domain/mail_review/parse_analysis.h"
#include "domain/spoken/notices.h"
#include "integrations/content/validators.h"

namespace tovu::integrations::content {

void FactList::add(domain::model::jobs::Fact fact) {
  auto key = std::make_tuple(fact.event_id, fact.start, fact.quote);
  if (!keys.insert(std::move(key)).second) return;
  facts.push_back(std::move(fact));
}

std::size_t SummaryRun::chunk_limit() const {
  const std::size_t events = std::max<std::size_t>(input.events.size(), 1);
  return std::max<std::size_t>(64 / events, 1);
}

std::expected<void, SummaryFailure> take_call(SummaryRun& run, std::string_view spent) {
  auto counter = run.calls.lock(std::string(kBudgetUnavailable));
  if (!counter) return std::unexpected(SummaryFailure::from(counter.error().message));
  if (**counter >= kCallBudget) return std::unexpected(SummaryFailure::from(std::string(spent)));
  ++**counter;
  return {};
}

Result<void> check_speech(SummaryRun& run, std::string_view text,
                          std::span<const domain::model::jobs::EventRecord> events) {
  auto checked = validate_speech(text, run.input.language, events);
  if (checked || checked.error().message != domain::mail_policy::kSpokenCodeRejection) return checked;
  // A text that names a code of its mail is kept; the code is withheld
  // from what is said of it (without_codes), not the text.
  const std::vector<std::string> codes = named_codes(text, events);
  domain::mail_policy::add_codes(*run.named_codes.lock_anyway(), codes);
  return {};
}

namespace {

// The sender of the run's one mail where a person wrote it (a colleague
// asking to sign in with a code); none for any other run.
std::optional<std::string> person_sender(std::span<const domain::model::jobs::EventRecord> events) {
  if (events.size() != 1 || events.front().source_kind != "mail") return std::nullopt;
  const domain::model::jobs::EventRecord& event = events.front();
  domain::mail_policy::MailMessage message =
      domain::mail_review::event_message(event.title, event.source, event.body, event.mail_date);
  if (!domain::mail_policy::from_person(message)) return std::nullopt;
  return std::move(message.from);
}

}  // namespace

Result<std::string> without_codes(SummaryRun& run, std::string text,
                                  std::span<const domain::model::jobs::EventRecord> events) {
  std::vector<std::string> codes = kept_codes(run);
  domain::mail_policy::add_codes(codes, named_codes(text, events));
  if (codes.empty()) return text;
  domain::mail_policy::add_codes(*run.named_codes.lock_anyway(), codes);
  std::optional<std::string> said = domain::mail_review::said_without_codes(text, codes);
  if (said) return std::move(*said);
  // Nothing but the code and advice about it. A person's mail is heard all
  // the same, by the neutral sentence of a mail whose own words cannot be
  // said; any other is not said at all.
  if (const std::optional<std::string> sender = person_sender(events)) {
    const std::string name = domain::mail_policy::name_without_codes(*sender, codes);
    return domain::spoken::mail_fallback_notice(run.input.language, name, domain::spoken::kAccountMailFallback);
  }
  return fail(std::string(domain::mail_policy::kSpokenCodeRejection));
}

std::vector<std::string> kept_codes(SummaryRun& run) { return *run.named_codes.lock_anyway(); }

}  // namespace tovu::integrations::content
