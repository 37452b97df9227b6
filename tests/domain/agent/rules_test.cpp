/*
 * Pins the rules for agent signals: which names, labels and identifiers are accepted, which
 * preferences validate, and when a signal is announced and in what words. The small helpers build
 * valid values, and most tests walk a table of cases in which each row departs from a valid value
 * in one respect. Signal tests share a fixture that fixes the current time, so no result depends
 * on the clock. Refusals are compared by their full message where the wording matters, and
 * otherwise only by success or failure.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "domain/agent/checks.h"
#include "domain/agent/enums.h"
#include "domain/agent/preferences.h"
#include "domain/agent/signal.h"

namespace tovu::domain::agent {
namespace {

// Returns 64 copies of one character, the length an identifier must have. A fill outside the
// hexadecimal digits, such as 'x', gives an identifier that is wrong only in its digits.
std::string hex_id(char fill = 'a') { return std::string(64, fill); }

std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(Enums, NamesAndLabels) {
  EXPECT_EQ(name_of(Kind::started), "started");
  EXPECT_EQ(name_of(Kind::test), "test");
  EXPECT_EQ(name_of(Route::permissions), "permissions");
  EXPECT_EQ(name_of(Client::open_code), "open_code");
  // Two spellings lead to the same client, but name_of gives back only "open_code". Lookup is
  // case-sensitive and reports an unknown name as nullopt.
  EXPECT_EQ(client_from_name("opencode"), Client::open_code);
  EXPECT_EQ(client_from_name("open_code"), Client::open_code);
  EXPECT_EQ(client_from_name("OpenCode"), std::nullopt);
  EXPECT_EQ(kind_from_name("Finished"), std::nullopt);
  EXPECT_EQ(kind_from_name("report"), Kind::report);
  EXPECT_EQ(route_from_name("Quiet"), std::nullopt);

  const std::pair<Client, std::string_view> labels[] = {
      {Client::claude, "Claude Code"},  {Client::codex, "Codex"},
      {Client::cursor, "Cursor"},       {Client::mcp, "MCP"},
      {Client::open_code, "OpenCode"},  {Client::gemini, "Gemini CLI"},
      {Client::copilot, "Copilot CLI"}, {Client::tovu, "TOVU"},
  };
  // Besides the label, each client's name must lead back to the same client, so a renamed client
  // cannot be written in a form that is no longer read.
  for (const auto& [client, label] : labels) {
    EXPECT_EQ(client_label(client), label);
    EXPECT_EQ(client_from_name(name_of(client)), client);
  }
}

TEST(Checks, Labels) {
  struct Case {
    std::string label;
    bool valid;
  };
  // The limit is 48 characters: 48 of the three-byte "项" make 144 bytes and still pass. The NUL
  // row gives its length explicitly, because a plain literal would end at the NUL and leave the
  // acceptable label "nul". Direction controls are refused at both ends of U+202A to U+202E and
  // U+2066 to U+2069, while the mark U+200F passes.
  const Case cases[] = {
      {"shop", true},
      {std::string(48, 'x'), true},
      {std::string(49, 'x'), false},
      {repeat("项", 48), true},  // characters, not bytes
      {repeat("项", 49), false},
      {" " + std::string(47, 'x'), true},
      {" " + std::string(48, 'x'), false},  // counted before trimming
      {"   ", false},
      {"", false},
      {"\u3000", false},
      {"a/b", false},
      {"a\\b", false},
      {"tab\there", false},
      {std::string("nul\0x", 5), false},
      {"del\x7F", false},
      {"c1\u0085", false},
      {"c1\u009F", false},
      {"bidi\u202A", false},
      {"bidi\u202E", false},
      {"bidi\u2066", false},
      {"bidi\u2069", false},
      {"mark\u200F", true},
      {"\u00A0ok", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(valid_label(c.label), c.valid) << c.label;
    EXPECT_EQ(label_length(c.label), c.valid) << c.label;
  }
}

TEST(Checks, HexIdentifiers) {
  EXPECT_TRUE(is_hex_id(hex_id()));
  // Three copies of the 22 digits make 66 characters, cut to 64, so every digit in either case
  // appears at the required length.
  EXPECT_TRUE(is_hex_id(repeat("0123456789abcdefABCDEF", 3).substr(0, 64)));
  EXPECT_FALSE(is_hex_id(std::string(63, 'a')));
  EXPECT_FALSE(is_hex_id(std::string(65, 'a')));
  EXPECT_FALSE(is_hex_id(std::string(63, 'a') + "g"));
  EXPECT_FALSE(is_hex_id(""));
}

ProjectRule rule_for(std::string id, std::string alias = "", Route route = Route::normal) {
  return ProjectRule{std::move(id), std::move(alias), route};
}

// Writes the number over the end of 64 zeros, so the length stays 64: 100 becomes 61 zeros
// followed by "100". Different numbers give different identifiers, which keeps the duplicate check
// out of the count test.
std::string numbered_id(int n) {
  std::string id = hex_id('0');
  const std::string digits = std::to_string(n);
  id.replace(64 - digits.size(), digits.size(), digits);
  return id;
}

TEST(Preferences, Validate) {
  EXPECT_TRUE(Preferences{}.validate());

  Preferences many;
  // One hundred rules are the most that pass; the next one added below tips the list over.
  for (int i = 0; i < 100; ++i) many.rules.push_back(rule_for(numbered_id(i)));
  EXPECT_TRUE(many.validate());
  many.rules.push_back(rule_for(numbered_id(100)));
  // An assertion that stops the test, because the next line reads error(), which is only there
  // after a refusal.
  ASSERT_FALSE(many.validate());
  EXPECT_EQ(many.validate().error().message, "Invalid agent project preferences");

  struct Case {
    ProjectRule first;
    ProjectRule second;
    bool valid;
  };
  // Each row holds two rules, since duplicates need a pair; elsewhere one rule is sound and the
  // other carries the case. An empty alias means none and passes, but one of spaces is refused.
  // The alias limit counts characters too: 48 of "é" are 96 bytes.
  const Case cases[] = {
      {rule_for(hex_id('a')), rule_for(hex_id('A')), true},  // case counts
      {rule_for(hex_id('a')), rule_for(hex_id('a')), false},
      {rule_for(hex_id('a')), rule_for(std::string(63, 'b')), false},
      {rule_for(hex_id('a')), rule_for(std::string(65, 'b')), false},
      {rule_for(hex_id('a')), rule_for(std::string(63, 'b') + "z"), false},
      {rule_for(hex_id('a'), ""), rule_for(hex_id('b'), "Shop"), true},
      {rule_for(hex_id('a'), repeat("é", 48)), rule_for(hex_id('b')), true},
      {rule_for(hex_id('a'), std::string(49, 'x')), rule_for(hex_id('b')), false},
      {rule_for(hex_id('a'), "  "), rule_for(hex_id('b')), false},
      {rule_for(hex_id('a'), "a/b"), rule_for(hex_id('b')), false},
  };
  for (const Case& c : cases) {
    Preferences preferences;
    preferences.rules = {c.first, c.second};
    EXPECT_EQ(preferences.validate().has_value(), c.valid)
        << c.first.project_id << " " << c.first.alias << " / " << c.second.project_id;
  }
}

class SignalTest : public testing::Test {
 protected:
  // Milliseconds, as the bounds below show: 120000 before this moment matches the "120 seconds" of
  // the refusal message.
  static constexpr std::int64_t kNow = 1'700'000'000'000;

  // The starting point that tests alter one field at a time. The identifier opens with
  // "abcdef0123" and is filled up to 64 with 54 nines, so that its first six characters are
  // recognisable in announcement texts. The turn and terminal are not set, and the signal must
  // validate without them.
  static Signal valid_signal() {
    Signal signal;
    signal.client = Client::codex;
    signal.kind = Kind::finished;
    signal.project = "shop";
    signal.project_id = "abcdef0123" + std::string(54, '9');
    signal.session = hex_id('b');
    signal.event_id = hex_id('c');
    signal.occurred_at = kNow;
    return signal;
  }

  static bool valid(const Signal& signal) { return signal.validate(kNow).has_value(); }
};

TEST_F(SignalTest, ValidateTimeWindowIncludesBothBounds) {
  // The extreme values guard the arithmetic: subtracting INT64_MIN from the current time would
  // overflow a signed 64-bit integer, so the check has to refuse it without relying on that
  // difference.
  const std::pair<std::int64_t, bool> cases[] = {
      {kNow, true},         {kNow - 120000, true}, {kNow - 120001, false}, {kNow + 5000, true},
      {kNow + 5001, false}, {INT64_MIN, false},    {INT64_MAX, false},
  };
  for (const auto& [at, ok] : cases) {
    Signal signal = valid_signal();
    signal.occurred_at = at;
    EXPECT_EQ(valid(signal), ok) << at;
  }
  // Here the current time itself is the maximum, so adding the 5 seconds of tolerance would
  // overflow. A signal from that same moment must still pass.
  Signal signal = valid_signal();
  signal.occurred_at = INT64_MAX;
  EXPECT_TRUE(signal.validate(INT64_MAX).has_value());
  signal.occurred_at = INT64_MIN;
  EXPECT_FALSE(signal.validate(INT64_MAX).has_value());
}

TEST_F(SignalTest, ValidateFields) {
  EXPECT_TRUE(valid(valid_signal()));
  // Builds a fresh valid signal on each call, so one change cannot hide or cause the outcome of
  // the next.
  const auto with = [](auto change) {
    Signal signal = valid_signal();
    change(signal);
    return valid(signal);
  };
  EXPECT_TRUE(with([](Signal& s) { s.turn = hex_id('D'); }));
  EXPECT_FALSE(with([](Signal& s) { s.turn = "t1"; }));
  EXPECT_FALSE(with([](Signal& s) { s.project_id = std::string(63, 'a'); }));
  EXPECT_FALSE(with([](Signal& s) { s.session = ""; }));
  EXPECT_FALSE(with([](Signal& s) { s.event_id = hex_id('x'); }));
  EXPECT_FALSE(with([](Signal& s) { s.project = "a/b"; }));
  EXPECT_FALSE(with([](Signal& s) { s.project = std::string(49, 'p'); }));
  EXPECT_FALSE(with([](Signal& s) { s.project = "bidi\u2066"; }));
  // A terminal may be a UUID with hyphens in either case, without hyphens, in braces or as a URN.
  for (const std::string_view terminal :
       {"67e55044-10b1-426f-9247-bb680e5fe0c8", "67E55044-10B1-426F-9247-BB680E5FE0C8",
        "67e5504410b1426f9247bb680e5fe0c8", "{67e55044-10b1-426f-9247-bb680e5fe0c8}",
        "urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8"}) {
    EXPECT_TRUE(with([&](Signal& s) { s.terminal = std::string(terminal); })) << terminal;
  }
  EXPECT_FALSE(with([](Signal& s) { s.terminal = "ttys001"; }));
  // An empty terminal is not the same as one left unset: the untouched signal passes, this one is
  // refused.
  EXPECT_FALSE(with([](Signal& s) { s.terminal = ""; }));

  // The refusal names the first field at fault and its rule.
  const std::pair<void (*)(Signal&), std::string_view> faults[] = {
      {[](Signal& s) { s.project_id = "p"; }, "project_id: must be 64 hexadecimal digits"},
      {[](Signal& s) { s.session = "x"; }, "session: must be 64 hexadecimal digits"},
      {[](Signal& s) { s.event_id = hex_id('x'); }, "event_id: must be 64 hexadecimal digits"},
      {[](Signal& s) { s.turn = "t"; }, "turn: must be 64 hexadecimal digits"},
      {[](Signal& s) { s.project = "a/b"; },
       "project: must be 1 to 48 characters without control characters or slashes"},
      {[](Signal& s) { s.terminal = "ttys001"; }, "terminal: must be a UUID"},
      {[](Signal& s) { s.occurred_at = kNow - 120001; }, "occurred_at: more than 120 seconds ago"},
      {[](Signal& s) { s.occurred_at = kNow + 5001; }, "occurred_at: more than 5 seconds ahead"},
  };
  // The table's lambdas capture nothing, so they convert to plain function pointers; kNow is a
  // static constant and needs no capture.
  for (const auto& [spoil, told] : faults) {
    Signal bad = valid_signal();
    spoil(bad);
    EXPECT_EQ(bad.validate(kNow).error().message, "Invalid or expired agent signal: " + std::string(told));
  }
}

TEST_F(SignalTest, AnnouncementsByKindAndRoute) {
  struct Case {
    Kind kind;
    std::optional<Route> route;  // a rule with this route, or no rule
    bool announced;
  };
  // Permission requests get through every route here except quiet. Input, finished, failed and
  // test signals are also held back by the permissions route. The remaining kinds stay silent even
  // without a rule.
  const Case cases[] = {
      {Kind::permission, std::nullopt, true},    {Kind::permission, Route::permissions, true},
      {Kind::permission, Route::captions, true}, {Kind::permission, Route::quiet, false},
      {Kind::input, std::nullopt, true},         {Kind::input, Route::permissions, false},
      {Kind::input, Route::quiet, false},        {Kind::input, Route::normal, true},
      {Kind::finished, Route::captions, true},   {Kind::finished, Route::permissions, false},
      {Kind::failed, std::nullopt, true},        {Kind::failed, Route::permissions, false},
      {Kind::test, Route::normal, true},         {Kind::test, Route::quiet, false},
      {Kind::test, Route::permissions, false},   {Kind::started, std::nullopt, false},
      {Kind::answered, std::nullopt, false},     {Kind::cancelled, std::nullopt, false},
      {Kind::ended, std::nullopt, false},        {Kind::report, std::nullopt, false},
  };
  const Preferences preferences;
  for (const Case& c : cases) {
    Signal signal = valid_signal();
    signal.kind = c.kind;
    const ProjectRule rule = rule_for(signal.project_id, "", c.route.value_or(Route::normal));
    // A null pointer stands for a project without a rule; the rule built above is then ignored,
    // along with its fallback route.
    const ProjectRule* given = c.route ? &rule : nullptr;
    EXPECT_EQ(signal.announcement(preferences, given, false).has_value(), c.announced)
        << name_of(c.kind) << " " << (c.route ? name_of(*c.route) : "none");
  }

  // Turning completion announcements off silences a finished signal whether or not a rule exists,
  // and in both languages.
  Preferences silent;
  silent.announce_completion = false;
  Signal finished = valid_signal();
  const ProjectRule normal = rule_for(finished.project_id);
  EXPECT_FALSE(finished.announcement(silent, nullptr, false));
  EXPECT_FALSE(finished.announcement(silent, &normal, true));
}

TEST_F(SignalTest, AnnouncementTexts) {
  Signal signal = valid_signal();
  Preferences preferences;
  const ProjectRule shop = rule_for(signal.project_id, "Shop");
  // The last argument picks the language: false gives Chinese, true gives English.
  EXPECT_EQ(signal.announcement(preferences, &shop, false), "Codex · Shop，本轮已结束。");
  EXPECT_EQ(signal.announcement(preferences, &shop, true), "Codex · Shop finished this turn.");

  // Without a rule or alias: the first six characters of the identifier,
  // or the project's own name when include_project is set.
  const ProjectRule unnamed = rule_for(signal.project_id, "");
  EXPECT_EQ(signal.announcement(preferences, nullptr, true), "Codex · abcdef finished this turn.");
  EXPECT_EQ(signal.announcement(preferences, &unnamed, true), "Codex · abcdef finished this turn.");
  preferences.include_project = true;
  // With include_project set, the project's name replaces the identifier, but an alias still wins
  // over both, as the next check shows.
  EXPECT_EQ(signal.announcement(preferences, &unnamed, true), "Codex · shop finished this turn.");
  EXPECT_EQ(signal.announcement(preferences, &shop, true), "Codex · Shop finished this turn.");

  const std::pair<Kind, std::pair<std::string_view, std::string_view>> sentences[] = {
      {Kind::permission,
       {"Claude Code · shop，请求你的授权。", "Claude Code · shop requested your approval."}},
      {Kind::input,
       {"Claude Code · shop，需要你查看。", "Claude Code · shop needs your attention."}},
      {Kind::failed,
       {"Claude Code · shop，本轮出现错误。", "Claude Code · shop encountered an error."}},
  };
  // include_project is still on from above, so these sentences name "shop" without any rule.
  signal.client = Client::claude;
  for (const auto& [kind, texts] : sentences) {
    signal.kind = kind;
    EXPECT_EQ(signal.announcement(preferences, nullptr, false), std::string(texts.first));
    EXPECT_EQ(signal.announcement(preferences, nullptr, true), std::string(texts.second));
  }

  signal.kind = Kind::test;
  signal.client = Client::mcp;
  // A caption test names the client but no project, even when a rule with an alias is given.
  EXPECT_EQ(signal.announcement(preferences, &shop, false), "MCP，字幕测试已送达。");
  signal.client = Client::tovu;
  EXPECT_EQ(signal.announcement(preferences, nullptr, true), "TOVU caption test received.");
}

TEST_F(SignalTest, DeliveryText) {
  struct Case {
    Kind kind;
    std::optional<std::string> text;
    std::string_view refused;  // empty: the text passes
  };
  // Only a report carries a text, and it must have one. The limit of 10000 counts characters, so
  // 10000 of "字" pass although they take 30000 bytes, and the refusal also reports the count in
  // characters.
  const Case cases[] = {
      {Kind::report, "Build is green", ""},
      {Kind::report, std::nullopt, "text: required for a report"},
      {Kind::report, " \n", "text: must not be blank"},
      {Kind::report, std::string(10000, 'x'), ""},
      {Kind::report, repeat("字", 10000), ""},
      {Kind::report, std::string(10001, 'x'), "text: must be at most 10000 characters (10001 given)"},
      {Kind::report, repeat("字", 10001), "text: must be at most 10000 characters (10001 given)"},
      {Kind::finished, std::nullopt, ""},
      {Kind::finished, "done", "text: only a report carries one"},
  };
  for (const Case& c : cases) {
    Delivery delivery{valid_signal(), c.text};
    delivery.signal.kind = c.kind;
    const Result<void> checked = delivery.validate_text();
    // Success is turned into an empty string, so a single comparison covers both outcomes and a
    // failure prints the message received.
    EXPECT_EQ(checked ? std::string() : checked.error().message,
              c.refused.empty() ? std::string() : "Invalid agent message: " + std::string(c.refused))
        << name_of(c.kind) << " " << c.text.value_or("<none>").size();
  }
}

}  // namespace
}  // namespace tovu::domain::agent
