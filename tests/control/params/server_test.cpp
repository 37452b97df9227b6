// The records of the control server's own methods.
#include <gtest/gtest.h>

#include <string>

#include "control/params/server.h"
#include "domain/record/helpers.h"
#include "support.h"

namespace tovu::control::params::testing {
namespace {

using domain::record::testing::read_text;
using domain::record::testing::text_failure;
using domain::record::testing::value_failure;

// The outcome of a server reader: "(read)" or "<answer>; detail=<message>".
template <class Read>
std::string outcome(Read read, std::string_view params) {
  // The reader fills this through the pointer. It is returned only on failure, so a test compares
  // one string for either outcome.
  std::string diagnostic;
  auto result = read(parse(params), &diagnostic);
  if (result) return "(read)";
  // Ties the two reports together: the diagnostic must end with the error's own message. For a
  // limit of 0 the error is "limit: must be from 1 to 100", and the diagnostic puts "Invalid
  // operation query; detail=" before it.
  EXPECT_TRUE(diagnostic.ends_with("; detail=" + result.error().message)) << diagnostic;
  return diagnostic;
}

std::string operations(std::string_view params) { return outcome(read_operation_query, params); }
std::string messages(std::string_view params) { return outcome(read_message_query, params); }

TEST(OperationsList, QueryWithItsChecks) {
  // An empty object gives a limit of 50, not 0 or none. The other two keys stay unset.
  EXPECT_EQ(*read_operation_query(parse("{}")), (Query{50, std::nullopt, std::nullopt}));
  // 100 is the highest limit allowed; 101 is refused below. The cursor is written as an array of a
  // number and an identifier.
  EXPECT_EQ(*read_operation_query(
                parse(R"({"limit": 100, "before": [5, "op"], "state": "failed"})")),
            (Query{100, Cursor{5, "op"}, "failed"}));
  for (std::string_view state : kOperationStates) {
    EXPECT_EQ(operations(R"({"state": ")" + std::string(state) + R"("})"), "(read)") << state;
  }
  // 128 bytes is the longest identifier a cursor may hold. The failing case below appends one y to
  // make 129.
  const std::string id128(128, 'x');
  EXPECT_EQ(operations(R"({"before": [0, ")" + id128 + R"("]})"), "(read)");

  const std::string_view invalid = "Invalid operation query; detail=";
  // The names are spelled out here and not built from kOperationStates, so a state added, dropped
  // or moved in the reader's message fails this test.
  constexpr std::string_view kStates =
      "one of `accepted`, `running`, `succeeded`, `failed`, `cancelled`, `outcome_unknown`";
  // This type hides the Case of support.h inside the test. It owns its strings because some rows
  // are put together from id128 and kStates, and a view of such a temporary would dangle once the
  // table is built.
  struct Case {
    std::string params;
    std::string detail;
  };
  // Unlike the method records, this reader checks ranges and state names itself, so a refused
  // value never reaches its caller. State names are matched with their case: `Failed` is not
  // `failed`.
  const Case cases[] = {
      {"null", "invalid type: null, expected struct Query"},
      {"[50]", "invalid type: sequence, expected struct Query"},
      {R"({"limit": 0})", "limit: must be from 1 to 100"},
      {R"({"limit": 101})", "limit: must be from 1 to 100"},
      {R"({"limit": -1})", "limit: invalid value: integer `-1`, expected usize"},
      {R"({"limit": null})", "limit: invalid type: null, expected usize"},
      {R"({"state": "done"})", "state: unknown operation state `done`, expected " + std::string(kStates)},
      {R"({"state": "Failed"})", "state: unknown operation state `Failed`, expected " + std::string(kStates)},
      {R"({"before": [0, ")" + id128 + R"(y"]})", "before: identifier longer than 128 bytes"},
      {R"({"before": [0]})", "before: invalid length 1, expected a tuple of size 2"},
      // Of two wrong values, the key that sorts first is reported.
      {R"({"limit": "x", "before": 5})", "before: invalid type: integer `5`, expected a tuple of size 2"},
      {R"({"cursor": [0, "a"]})",
       "unknown field `cursor`, expected one of `limit`, `before`, `state`"},
  };
  for (const Case& c : cases) EXPECT_EQ(operations(c.params), std::string(invalid) + c.detail);
  // A caller that wants no diagnostic may pass a null pointer or leave the argument out. The error
  // then still carries the reader's message, without the "Invalid operation query" text in front.
  EXPECT_EQ(read_operation_query(parse("{}"), nullptr).value().limit, 50u);
  EXPECT_EQ(read_operation_query(parse(R"({"limit": 0})")).error().message, "limit: must be from 1 to 100");
}

TEST(MessagesList, EveryKeyOptional) {
  EXPECT_EQ(*read_message_query(parse("{}")), MessageQuery{});
  const auto query = read_message_query(parse(
      R"({"source_id": "s", "status": "ready", "search": "发票", "handled": false,
          "archived": true, "before": [5, "j1"], "limit": 18446744073709551615, "view": "all"})"));
  // Stops the test before the checks below look into a query that was not read.
  ASSERT_TRUE(query.has_value());
  EXPECT_EQ(query->before, (Cursor{5, "j1"}));
  EXPECT_EQ(query->handled, false);
  EXPECT_EQ(query->archived, true);
  // The largest u64 is accepted here, while the operation query stops at 100. A caller that needs
  // a bound on the number of messages has to apply it after the read.
  EXPECT_EQ(query->limit, UINT64_MAX);
  EXPECT_EQ(query->search, "发票");
  // A null counts as an absent key for these two, so a client may send its unset filters as nulls.
  EXPECT_EQ(messages(R"({"handled": null, "view": null})"), "(read)");
  EXPECT_EQ(messages(R"({"before": [1]})"),
            "Invalid message query; detail=before: invalid length 1, expected a tuple of size 2");
  // The message lists the keys in the record's order. Adding or moving a key changes this text.
  EXPECT_EQ(messages(R"({"limit": 10, "page": 2})"),
            "Invalid message query; detail=unknown field `page`, expected one of `source_id`, "
            "`status`, `search`, `handled`, `archived`, `before`, `limit`, `view`");
  EXPECT_EQ(messages(R"({"limit": 1.5})"),
            "Invalid message query; detail=limit: invalid type: floating point `1.5`, expected u64");
  EXPECT_EQ(messages("null"),
            "Invalid message query; detail=invalid type: null, expected struct MessageQuery");
}

TEST(PreviewFrameAndHeartbeat, RequiredKeys) {
  EXPECT_EQ(*read_frame(parse(R"({"session_id": "s", "capability": "c"})")), (Frame{"s", "c"}));
  EXPECT_EQ(outcome(read_frame, R"({"session_id": "s"})"),
            "Invalid preview request; detail=missing field `capability`");
  // With both keys missing, session_id is reported, although capability sorts before it: missing
  // keys are looked for in the record's order, which is also the order of the array form.
  EXPECT_EQ(outcome(read_frame, "{}"),
            "Invalid preview request; detail=missing field `session_id`");
  EXPECT_EQ(*read_heartbeat(parse(R"({"visible": true, "focused": false, "minimized": false})")),
            (Heartbeat{true, false, false}));
  EXPECT_EQ(outcome(read_heartbeat, R"({"visible": true, "focused": false})"),
            "Invalid GUI heartbeat; detail=missing field `minimized`");
  // The place, here `visible`, is part of the diagnostic of these readers. The diagnostics that
  // expect_case compares hold the bare message, and there only the error has the place.
  EXPECT_EQ(outcome(read_heartbeat, R"({"visible": 1, "focused": true, "minimized": true})"),
            "Invalid GUI heartbeat; detail=visible: invalid type: integer `1`, expected a boolean");
  EXPECT_EQ(outcome(read_heartbeat, "null"),
            "Invalid GUI heartbeat; detail=invalid type: null, expected struct Heartbeat");
}

// The tables can read an array as well as an object. The server's readers refuse the array before
// that, so the last check fails on the same text that the first one reads.
TEST(ServerRecords, TablesReadPositionallyButTheServerWantsAnObject) {
  EXPECT_EQ(read_text(R"(["s", "c"])", frame_table()), (Frame{"s", "c"}));
  // Column 6 is the closing bracket, where the second flag was expected.
  EXPECT_EQ(text_failure("[true]", heartbeat_table()),
            "invalid length 1, expected struct Heartbeat with 3 elements at line 1 column 6");
  // All eight keys may be absent from an object, but none has a default for the array form, so a
  // short array fails at its first gap. Read from a parsed value, the message has no line or
  // column.
  EXPECT_EQ(value_failure("[null]", message_query_table()),
            "invalid length 1, expected struct MessageQuery with 8 elements");
  // The record is full after three elements. Column 18 is the 1 that follows them.
  EXPECT_EQ(text_failure(R"([50, null, null, 1])", query_table()),
            "trailing characters at line 1 column 18");
  EXPECT_EQ(read_text("[7, null, null]", query_table()), (Query{7, std::nullopt, std::nullopt}));
  // The limit alone is not enough, unlike in an object, where the other two keys may be left out.
  // The line above has to write them as nulls.
  EXPECT_EQ(value_failure("[7]", query_table()),
            "invalid length 1, expected struct Query with 3 elements");
  EXPECT_EQ(outcome(read_frame, R"(["s", "c"])"),
            "Invalid preview request; detail=invalid type: sequence, expected struct Frame");
}

// Spliced into delivery texts below. Its client is spelled `opencode`, the second of two spellings
// the reader takes for the same client.
constexpr std::string_view kSignal =
    R"({"client": "opencode", "kind": "report", "project": "tovu",
        "project_id": "p", "session": "s", "event_id": "e", "occurred_at": 1})";

TEST(AgentReceive, ReadsADeliveryWithItsSignal) {
  const auto delivery =
      read_delivery(parse(std::string(R"({"text": "done", "signal": )") + std::string(kSignal) +
                          "}"));
  ASSERT_TRUE(delivery.has_value());
  // Both `open_code` and `opencode` are in the list of accepted names further down; the spelling
  // in kSignal must give the enumerator open_code.
  EXPECT_EQ(delivery->signal.client, domain::agent::Client::open_code);
  EXPECT_EQ(delivery->signal.kind, domain::agent::Kind::report);
  EXPECT_EQ(delivery->text, "done");
  // Shapes only: the signal's checks and the text rule are the caller's.
  EXPECT_TRUE(read_delivery(parse(std::string(R"({"signal": )") + std::string(kSignal) + "}")));
  EXPECT_EQ(outcome(read_delivery, "{}"), "Invalid agent request; detail=missing field `signal`");
  EXPECT_EQ(outcome(read_delivery, "null"),
            "Invalid agent request; detail=invalid type: null, expected struct Delivery");
  // The place is the whole path, signal.client, so a failure in the nested record can be told from
  // one in the delivery.
  EXPECT_EQ(outcome(read_delivery,
                    R"({"signal": {"client": "vim", "kind": "report", "project": "p",
                        "project_id": "p", "session": "s", "event_id": "e", "occurred_at": 1}})"),
            "Invalid agent request; detail=signal.client: unknown variant `vim`, expected one of `claude`, "
            "`codex`, `cursor`, `mcp`, `open_code`, `opencode`, `gemini`, `copilot`, `tovu`");
  // Only signal and text are known beside each other. The signal itself is valid here, which
  // leaves the extra key as the one reason to fail.
  EXPECT_EQ(outcome(read_delivery,
                    std::string(R"({"extra": 1, "signal": )") + std::string(kSignal) + "}"),
            "Invalid agent request; detail=unknown field `extra`, expected `signal` or `text`");
}

}  // namespace
}  // namespace tovu::control::params::testing
