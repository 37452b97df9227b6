// One `tools/call` at a time against a scripted service: what is sent,
// and how the answers come back to the agent.
#include "mcp/tools.h"

#include <gtest/gtest.h>

#include "base/json/write.h"
#include "base/runtime/runtime.h"
#include "integrations/agent_hooks/signals.h"
#include "mcp/results.h"
#include "support/scripted_control.h"
#include "support/service_process.h"
#include "mcp/json_text.h"

namespace tovu::mcp {
namespace {

using testing::ScriptedControl;
using domain::agent::Client;

// Every permission granted, so that a refusal under it must come from the arguments or the tool's
// name.
const json::Value kAll = json::parse(R"({"reminders":true,"presence":true,"playback":true})").value();

// Runs one call to its end on a runtime of its own and returns just the result, after checking
// that the answer echoes the id 7 and the protocol version. Null permissions stand for a service
// that gave none.
json::Value call(const std::filesystem::path& data_dir, std::string_view name, std::string_view arguments,
                 const json::Value& permissions = kAll, Client client = Client::mcp) {
  json::Value params = json::Value::object();
  params["name"] = name;
  // Empty text leaves the arguments member out altogether, which is a different case from an empty
  // object.
  if (!arguments.empty()) params["arguments"] = parsed(arguments);
  auto created = runtime::Runtime::create({.worker_threads = 1});
  // The name goes in twice, inside the params and as an argument of its own, so the two agree in
  // every call made here.
  const json::Value answer =
      runtime::block_on(**created, call_tool(json::Value(7), std::move(params), std::string(name), client,
                                             permissions, data_dir));
  EXPECT_EQ(*answer.find("id"), json::Value(7));
  EXPECT_EQ(*answer.find("jsonrpc"), json::Value("2.0"));
  return *answer.find("result");
}

// The error text as the one member of an object, marked as a failure; this is the form in which
// refusals and service errors reach the agent.
json::Value error_result(std::string_view message) {
  json::Value error = json::Value::object();
  error["error"] = message;
  return tool_text_result(error, true);
}

std::string first_text(const json::Value& result) {
  return *result.find("content")->as_array()->at(0).find("text")->as_string();
}

TEST(McpCall, RefusedCallsSendNothing) {
  struct Case {
    std::string_view name;
    std::string_view arguments;
    json::Value permissions;
    std::string_view message;
  };
  const std::string_view unavailable = kToolUnavailable;
  // The rows also fix the order of the checks. A bad idempotency key is reported before a missing
  // text, and a blank text before a bad time. A time that is absent is "required", while null,
  // zero, negative or unreadable ones are "invalid". A permission counts only as the boolean true,
  // not the string "true". Actions are matched with their case, so "Snooze" and "Mute" are
  // refused. Speech is checked with null permissions, since it needs none.
  const Case cases[] = {
      {"", "", kAll, unavailable},
      {"tovu_unknown", R"({"text":"hi"})", kAll, unavailable},
      {"tovu_list_reminders", "", nullptr, unavailable},
      {"tovu_presence_status", "", parsed(R"({"presence":"true"})"), unavailable},
      {"tovu_playback_control", R"({"action":"pause"})", parsed(R"({"reminders":true})"), unavailable},
      {"tovu_speak", R"({"text":"   "})", nullptr, "text is required"},
      {"tovu_speak", R"({"text":7})", nullptr, "text is required"},
      {"tovu_speak", "", nullptr, "text is required"},
      {"tovu_speak", "[1]", nullptr, "text is required"},
      {"tovu_speak", R"({"idempotency_key":" \n "})", nullptr, kBadIdempotencyKey},
      {"tovu_create_reminder", R"({"text":"  ","at":null})", kAll, "text is required"},
      {"tovu_create_reminder", R"({"text":"tea"})", kAll, "at is required"},
      {"tovu_create_reminder", R"({"text":"tea","at":null})", kAll, "invalid at timestamp"},
      {"tovu_create_reminder", R"({"text":"tea","at":0})", kAll, "invalid at timestamp"},
      {"tovu_create_reminder", R"({"text":"tea","at":-1000})", kAll, "invalid at timestamp"},
      {"tovu_create_reminder", R"({"text":"tea","at":"soon"})", kAll, "invalid at timestamp"},
      {"tovu_create_reminder", R"({"at":5,"idempotency_key":5})", kAll, kBadIdempotencyKey},
      {"tovu_reminder_action", R"({"id":"r1","action":"Snooze"})", kAll,
       "Valid reminder id and action (snooze/handled/cancel) are required"},
      {"tovu_reminder_action", R"({"id":"","action":"cancel"})", kAll,
       "Valid reminder id and action (snooze/handled/cancel) are required"},
      {"tovu_reminder_action", R"({"id":3,"action":"cancel"})", kAll,
       "Valid reminder id and action (snooze/handled/cancel) are required"},
      {"tovu_reminder_action", R"({"id":"r1"})", kAll,
       "Valid reminder id and action (snooze/handled/cancel) are required"},
      {"tovu_playback_control", R"({"action":"play"})", kAll, "Unsupported playback action"},
      {"tovu_playback_control", "{}", kAll, "Unsupported playback action"},
      {"tovu_playback_control", R"({"action":"Mute"})", kAll, "Unsupported playback action"},
  };
  ScriptedControl service;
  for (const Case& c : cases) {
    EXPECT_EQ(call(service.data_dir(), c.name, c.arguments, c.permissions), error_result(c.message))
        << c.name << " " << c.arguments;
  }
  // Refusal comes before any contact: not even a connection was opened in the whole run.
  EXPECT_EQ(service.connections(), 0);
}

TEST(McpCall, EachToolSendsItsOneRequest) {
  struct Case {
    std::string_view name;
    std::string_view arguments;
    std::string_view method;
    std::string_view params;
    std::string_view key;  // "fresh": a new UUID key; empty: none
  };
  // The time with an offset is 07:30 UTC on that day, which is 1796283000000 in milliseconds, the
  // same value as the plain number in the next row. Reminder text and idempotency keys are
  // trimmed, but a reminder id such as " r1" is sent as it stands. List arguments pass through
  // unchecked, with null for those left out. The two reading tools carry no key and ignore one
  // that is given, even a number. Muting and checking go to methods of their own instead of
  // player_action.
  const Case cases[] = {
      {"tovu_create_reminder", R"({"text":"  tea  ","at":"2026-12-03T15:30:00+08:00"})", "create_reminder",
       R"({"text":"tea","at":1796283000000})", "fresh"},
      {"tovu_create_reminder", R"({"text":"tea","at":1796283000000,"idempotency_key":" r-1 "})",
       "create_reminder", R"({"text":"tea","at":1796283000000})", "mcp:tovu_create_reminder:r-1"},
      {"tovu_list_reminders", "", "get_reminders", R"({"offset":null,"limit":null,"include_plans":true})", ""},
      {"tovu_list_reminders", R"({"offset":"2","limit":500,"idempotency_key":7})", "get_reminders",
       R"({"offset":"2","limit":500,"include_plans":true})", ""},
      {"tovu_presence_status", R"({"anything":1})", "workspace.get", "{}", ""},
      {"tovu_reminder_action", R"({"id":" r1","action":"snooze","idempotency_key":"k"})", "job_action",
       R"({"id":" r1","action":"snooze","reminder_only":true})", "mcp:tovu_reminder_action:k"},
      {"tovu_reminder_action", R"({"id":"r1","action":"handled"})", "job_action",
       R"({"id":"r1","action":"handled","reminder_only":true})", "fresh"},
      {"tovu_playback_control", R"({"action":"pause"})", "player_action", R"({"action":"pause"})", "fresh"},
      {"tovu_playback_control", R"({"action":"resume"})", "player_action", R"({"action":"resume"})", "fresh"},
      {"tovu_playback_control", R"({"action":"skip"})", "player_action", R"({"action":"skip"})", "fresh"},
      {"tovu_playback_control", R"({"action":"stop","idempotency_key":"s"})", "player_action",
       R"({"action":"stop"})", "mcp:tovu_playback_control:s"},
      {"tovu_playback_control", R"({"action":"mute"})", "set_muted", R"({"muted":true})", "fresh"},
      {"tovu_playback_control", R"({"action":"unmute"})", "set_muted", R"({"muted":false})", "fresh"},
      {"tovu_playback_control", R"({"action":"check_and_speak"})", "check_and_speak", "{}", "fresh"},
  };
  ScriptedControl service;
  for (const Case& c : cases) {
    // The control keeps the requests of all earlier cases, so the count is taken first; exactly
    // one more afterwards means one request per call.
    const std::size_t before = service.received().size();
    const json::Value result = call(service.data_dir(), c.name, c.arguments);
    // The presence tool answers with a summary built from the reply, not the reply itself, so its
    // result is left to the presence test.
    if (c.name != "tovu_presence_status") {
      EXPECT_EQ(result, tool_text_result(json::Value::object(), false));
    }
    const auto sent = service.received();
    ASSERT_EQ(sent.size(), before + 1) << c.name << " " << c.arguments;
    const ScriptedControl::Received& request = sent.back();
    EXPECT_EQ(request.method(), c.method);
    EXPECT_EQ(request.params(), parsed(c.params)) << c.arguments;
    // The member has to be there with a null value; finding it absent would not do.
    EXPECT_EQ(*request.request.find("expected_revision"), json::Value()) << c.arguments;
    const json::Value& key = *request.request.find("request_key");
    if (c.key.empty()) {
      EXPECT_TRUE(key.is_null()) << c.arguments;
    } else if (c.key == "fresh") {
      ASSERT_TRUE(key.is_string()) << c.arguments;
      EXPECT_TRUE(key.as_string()->starts_with("mcp:" + std::string(c.name) + ":")) << *key.as_string();
      // "mcp:" and the second colon make 5 characters and a UUID has 36, so a fresh key for
      // tovu_create_reminder, a name of 20, is 61 long.
      EXPECT_EQ(key.as_string()->size(), 5 + c.name.size() + 36) << *key.as_string();
    } else {
      EXPECT_EQ(key, json::Value(c.key));
    }
  }
  EXPECT_EQ(service.connections(), static_cast<int>(std::size(cases)));
}

TEST(McpCall, SpeechIsAReportSignalOfTheCallingClientWithTheTrimmedText) {
  struct Case {
    std::string_view arguments;
    Client client;
    // Empty when the project is left out or is not a string: 42 is dropped without an error.
    std::optional<std::string_view> project;
  };
  const Case cases[] = {
      {R"({"text":"  hello  ","project":"site","idempotency_key":"k1"})", Client::claude, "site"},
      {R"({"text":"hello","project":42,"idempotency_key":"k1"})", Client::codex, std::nullopt},
      {R"({"text":"hello","idempotency_key":"k1"})", Client::mcp, std::nullopt},
  };
  ScriptedControl service;
  for (const Case& c : cases) {
    // Null permissions again, as speech must work without any being granted.
    call(service.data_dir(), "tovu_speak", c.arguments, nullptr, c.client);
    const auto sent = service.received("agent.receive");
    ASSERT_FALSE(sent.empty());
    json::Value params = sent.back().params();
    EXPECT_EQ(*params.find("text"), json::Value("hello"));
    // Nothing but the text and the signal is sent; project and key travel inside the signal.
    EXPECT_EQ(params.as_object()->size(), 2u);
    EXPECT_EQ(*sent.back().request.find("request_key"), json::Value("mcp:tovu_speak:k1"));
    // The signal is built from the full request key with its prefix, not from the agent's bare
    // "k1".
    json::Value expected = integrations::agent_hooks::direct(c.client, c.project, "mcp:tovu_speak:k1").to_json_value();
    // Checked before the assignment below, which would add a missing member and so hide its
    // absence.
    ASSERT_TRUE(params["signal"].find("occurred_at"));
    // The two signals are made at different moments, so their times are blanked on both sides
    // before the comparison.
    params["signal"]["occurred_at"] = nullptr;
    expected["occurred_at"] = nullptr;
    EXPECT_EQ(params["signal"], expected) << c.arguments;
  }
}

TEST(McpCall, FailuresOfTheServiceReachTheAgentAsErrorResults) {
  // Two kinds of failure: set_muted gets an error reply, anything else a regular reply whose
  // content says ok is false.
  ScriptedControl refusing([](const ScriptedControl::Received& r) {
    if (r.method() == "set_muted") return std::vector<std::string>{ScriptedControl::error(r, "locked", "History is locked")};
    return std::vector<std::string>{
        ScriptedControl::result(r, parsed(R"({"operation":{"id":"o1","state":"failed"},"ok":false})"))};
  });
  // An error reply becomes one text, the code and the message joined by a colon.
  EXPECT_EQ(call(refusing.data_dir(), "tovu_playback_control", R"({"action":"mute"})"),
            error_result("locked: History is locked"));
  // The reply is kept whole, so the agent can still see the operation's id and state; only an
  // explanation is added and the result marked as an error.
  EXPECT_EQ(call(refusing.data_dir(), "tovu_playback_control", R"({"action":"pause"})"),
            tool_text_result(parsed(R"({"operation":{"id":"o1","state":"failed"},"ok":false,)"
                                    R"("error":"The original operation failed."})"),
                             true));
  // The control files stay in place; nothing listens any more.
  testing::ShortTempDir stopped;
  { ScriptedControl gone(ScriptedControl::answer_empty, stopped.path()); }
  EXPECT_EQ(call(stopped.path(), "tovu_speak", R"({"text":"hi"})", nullptr),
            error_result("Service is stopped or unavailable; no automatic start was attempted"));
}

TEST(McpCall, RemindersAreListedAsTheirFourMembersWithThePageAfterThem) {
  // Captured by reference, so assigning a new text changes what the same service replies to the
  // next call.
  std::string answer;
  ScriptedControl service([&answer](const ScriptedControl::Received& r) {
    return std::vector<std::string>{ScriptedControl::result(r, parsed(answer))};
  });
  // The first item has members that must not be passed on, the second is no object at all, and the
  // third has only an id.
  answer = R"({"items":[{"id":"r1","text":"tea","ready_at":5,"status":"queued","body":"secret","title":"t"},)"
           R"("odd",{"id":"r2"}],"plans":[{"id":"p1"}],"total":3,"next":2,"extra":true})";
  const json::Value listed = call(service.data_dir(), "tovu_list_reminders", R"({"offset":0})");
  // Every item keeps its place in the list: what is missing becomes null, and "odd" turns into
  // four nulls instead of being skipped.
  const json::Value items = parsed(R"([{"id":"r1","text":"tea","ready_at":5,"status":"queued"},)"
                                   R"({"id":null,"text":null,"ready_at":null,"status":null},)"
                                   R"({"id":"r2","text":null,"ready_at":null,"status":null}])");
  // Only the items are replaced in the structured content; the plans, the totals and even the
  // unknown "extra" stay as the service sent them.
  json::Value structured = parsed(answer);
  structured["items"] = items;
  EXPECT_EQ(*listed.find("isError"), json::Value(false));
  EXPECT_EQ(*listed.find("structuredContent"), structured);
  const json::Array& content = *listed.find("content")->as_array();
  ASSERT_EQ(content.size(), 2u);
  EXPECT_EQ(first_text(listed), json::write_pretty(items));
  // The second text holds the paging members and the plans, with null for the missing plan_total.
  // Unlike the structured content, it leaves "extra" out.
  EXPECT_EQ(content[1], parsed(R"({"type":"text","text":"{\"next\":2,\"plan_total\":null,\"plans\":[{\"id\":\"p1\"}],\"total\":3}"})"));

  answer = R"({"items":[],"plans":[],"total":0,"plan_total":0,"next":null})";
  EXPECT_EQ(first_text(call(service.data_dir(), "tovu_list_reminders", "")), "[]");
  // Without an array of items there is nothing to reshape, so these replies are passed on
  // unchanged and still count as success.
  for (std::string_view plain : {R"({"plans":[]})", R"({"items":{}})", "[1]"}) {
    answer = plain;
    EXPECT_EQ(call(service.data_dir(), "tovu_list_reminders", ""), tool_text_result(parsed(plain), false)) << plain;
  }
}

TEST(McpCall, PresenceIsSummarisedWithoutMessageContent) {
  struct Case {
    std::string_view workspace;
    std::string_view summary;
  };
  // A meeting is any of camera, microphone or calendar being busy, and only the boolean true
  // counts: "true" and 1 do not. The mute state comes from the playback when it has one, so false
  // there beats true in the settings; when neither holds a boolean, it is false. Other missing
  // values become null. Message texts, jobs, the voice and the held count never reach the summary.
  const Case cases[] = {
      {R"({"presence":{"state":"present","locked":false,"camera_busy":true,"idle_ms":4},)"
       R"("playback":{"status":"playing","paused":false,"muted":false,"text":"secret"},)"
       R"("settings":{"muted":true,"caption_mode":"auto","voice":"x"},"counts":{"queued":3,"held":1},)"
       R"("jobs":[{"text":"secret"}]})",
       R"({"presence":{"state":"present","locked":false,"meeting":true},"playback":{"status":"playing",)"
       R"("paused":false},"mute":false,"caption_mode":"auto","counts":{"queued":3}})"},
      {R"({"presence":{"microphone_busy":"true","calendar_busy":1},"playback":{},"settings":{"muted":true}})",
       R"({"presence":{"state":null,"locked":null,"meeting":false},"playback":{"status":null,"paused":null},)"
       R"("mute":true,"caption_mode":null,"counts":{"queued":null}})"},
      {R"({"presence":{"calendar_busy":true},"playback":{"muted":"yes"},"settings":{"muted":"no"}})",
       R"({"presence":{"state":null,"locked":null,"meeting":true},"playback":{"status":null,"paused":null},)"
       R"("mute":false,"caption_mode":null,"counts":{"queued":null}})"},
      {"[]",
       R"({"presence":{"state":null,"locked":null,"meeting":false},"playback":{"status":null,"paused":null},)"
       R"("mute":false,"caption_mode":null,"counts":{"queued":null}})"},
  };
  for (const Case& c : cases) EXPECT_EQ(presence_summary(parsed(c.workspace)), parsed(c.summary)) << c.workspace;

  // The first workspace once more, now through the tool, to show that the agent receives the
  // summary and not the raw reply.
  ScriptedControl service([&cases](const ScriptedControl::Received& r) {
    return std::vector<std::string>{ScriptedControl::result(r, parsed(cases[0].workspace))};
  });
  EXPECT_EQ(call(service.data_dir(), "tovu_presence_status", ""), tool_text_result(parsed(cases[0].summary), false));
}

}  // namespace
}  // namespace tovu::mcp
