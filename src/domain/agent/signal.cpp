/*
 * Decides whether a signal is well formed and recent, what is announced for it, and which text may
 * accompany it. sentence_for chooses the wording or silence from the kind, the preferences and the
 * route; announcement then puts the subject in front. The checks and the announcement do not call
 * one another, so an expired signal still yields a sentence unless the caller validates first.
 */
#include "domain/agent/signal.h"

#include <string>
#include <string_view>

#include "base/text/unicode.h"
#include "base/uuid.h"
#include "domain/agent/checks.h"

namespace tovu::domain::agent {

namespace {

struct Sentence {
  std::string_view chinese;
  std::string_view english;
};

// The sentence of a kind under the preferences and the project's route, or
// nothing when the kind is not announced.
std::optional<Sentence> sentence_for(Kind kind, const Preferences& preferences,
                                     const ProjectRule* rule) {
  // Without a rule both flags below are false, as on the normal route. The captions route is not
  // told apart here and gets the same sentences.
  const auto routed = [&](Route route) { return rule != nullptr && rule->route == route; };
  const bool muted = routed(Route::quiet);
  const bool permissions_only = routed(Route::permissions);
  switch (kind) {
    // The one kind that the permissions route lets through; only quiet silences it.
    case Kind::permission:
      if (muted) return std::nullopt;
      return Sentence{"请求你的授权。", "requested your approval."};
    case Kind::input:
      if (muted || permissions_only) return std::nullopt;
      return Sentence{"需要你查看。", "needs your attention."};
    case Kind::finished:
      // announce_completion governs finished turns alone, so failures are announced even when it
      // is off.
      if (!preferences.announce_completion || muted || permissions_only) return std::nullopt;
      return Sentence{"本轮已结束。", "finished this turn."};
    case Kind::failed:
      if (muted || permissions_only) return std::nullopt;
      return Sentence{"本轮出现错误。", "encountered an error."};
    case Kind::test:
      if (muted || permissions_only) return std::nullopt;
      return Sentence{"字幕测试已送达。", "caption test received."};
    case Kind::started:
    case Kind::answered:
    case Kind::cancelled:
    case Kind::ended:
    case Kind::report:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

Result<void> Signal::validate(std::int64_t now_ms) const {
  const auto invalid = [](std::string_view what) {
    return fail("Invalid or expired agent signal: " + std::string(what));
  };
  if (!is_hex_id(project_id)) return invalid("project_id: must be 64 hexadecimal digits");
  if (!is_hex_id(session)) return invalid("session: must be 64 hexadecimal digits");
  if (!is_hex_id(event_id)) return invalid("event_id: must be 64 hexadecimal digits");
  if (turn && !is_hex_id(*turn)) return invalid("turn: must be 64 hexadecimal digits");
  if (!valid_label(project)) return invalid("project: must be 1 to 48 characters without control characters or slashes");
  if (terminal && !uuid::parse(*terminal)) return invalid("terminal: must be a UUID");
  // Compared as differences so that extreme times cannot overflow.
  if (occurred_at < now_ms) {
    // Unsigned subtraction of the smaller time from the larger is exact even where the signed one
    // would overflow. With now_ms 200000, an occurred_at of 80000 differs by 120000 and passes;
    // 79999 fails.
    if (static_cast<std::uint64_t>(now_ms) - static_cast<std::uint64_t>(occurred_at) > 120000) {
      return invalid("occurred_at: more than 120 seconds ago");
    }
  } else if (static_cast<std::uint64_t>(occurred_at) - static_cast<std::uint64_t>(now_ms) > 5000) {
    return invalid("occurred_at: more than 5 seconds ahead");
  }
  return {};
}

std::optional<std::string> Signal::announcement(const Preferences& preferences,
                                                const ProjectRule* rule, bool english) const {
  const std::optional<Sentence> sentence = sentence_for(kind, preferences, rule);
  if (!sentence) return std::nullopt;
  std::string subject(client_label(client));
  // A test names no project: "Codex caption test received." against "Codex · Site finished this
  // turn." for a project with the alias Site.
  if (kind != Kind::test) {
    subject += " · ";
    // An alias wins whatever include_project says; without either, the first six digits of the
    // identifier stand in and the project's name stays out.
    if (rule != nullptr && !rule->alias.empty()) {
      subject += rule->alias;
    } else if (preferences.include_project) {
      subject += project;
    } else {
      subject += text::truncate_scalars(project_id, 6);
    }
  }
  if (english) return subject + " " + std::string(sentence->english);
  return subject + "，" + std::string(sentence->chinese);
}

Result<void> Delivery::validate_text() const {
  const auto invalid = [](std::string_view what) { return fail("Invalid agent message: " + std::string(what)); };
  const bool wants_text = signal.kind == Kind::report;
  if (wants_text && !text) return invalid("text: required for a report");
  if (!wants_text && text) return invalid("text: only a report carries one");
  if (text && text::trim(*text).empty()) return invalid("text: must not be blank");
  if (text) {
    // Counted untrimmed and in scalars, so surrounding white space uses up the limit too.
    const std::size_t length = text::scalar_count(*text);
    if (length > 10000) {
      return invalid("text: must be at most 10000 characters (" + std::to_string(length) + " given)");
    }
  }
  return {};
}

}  // namespace tovu::domain::agent
