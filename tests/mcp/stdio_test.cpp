// Raw lines through pipes to the built `tovu mcp`, for what well-behaved
// MCP clients never send.
#include <gtest/gtest.h>

#include "mcp/json_text.h"
#include "mcp/manifest.h"
#include "mcp/results.h"
#include "mcp/tools.h"
#include "support/scripted_control.h"
#include "support/service_process.h"
#include "support/tovu_process.h"

namespace tovu::mcp {
namespace {

using testing::ScriptedControl;

constexpr std::string_view kPing = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
// Outputs are compared byte for byte, so these constants carry the exact member order (sorted by
// name) and the closing line feed.
constexpr std::string_view kPong = R"({"id":1,"jsonrpc":"2.0","result":{}})"
                                   "\n";
// The id is null because a line that cannot be parsed has no id to give back.
constexpr std::string_view kInvalid =
    R"({"error":{"code":-32700,"message":"Invalid JSON-RPC payload"},"id":null,"jsonrpc":"2.0"})"
    "\n";

// The whole input is handed over at once, and the server ends by itself when the input does, so
// one call covers a complete session.
process::Outcome serve(const std::filesystem::path& data_dir, std::string input) {
  return testing::run_tovu({"--data-dir", data_dir.string(), "mcp"}, std::move(input));
}

std::string line(std::string_view text) { return std::string(text) + "\n"; }

// The answer lines of an output, parsed.
std::vector<json::Value> answers_of(const std::string& output) {
  std::vector<json::Value> answers;
  for (std::size_t at = 0; at < output.size();) {
    // Relies on each answer ending in a line feed, the last one too: the next search starts one
    // past the feed found here.
    const std::size_t end = output.find('\n', at);
    answers.push_back(parsed(output.substr(at, end - at)));
    at = end + 1;
  }
  return answers;
}

// The message object is itself one level, so depth - 1 arrays go inside it: nested(3) has the
// params [[]]. The depth must be at least 1.
std::string nested(int depth) {
  return R"({"id":1,"method":"ping","params":)" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
}

TEST(McpStdio, EachLineIsAnsweredByItsOwnRules) {
  struct Case {
    std::string input;
    std::string output;
  };
  // Left open on purpose: each case appends the method name as it was sent, then closes the string
  // and the objects.
  const std::string unsupported =
      R"({"error":{"code":-32601,"message":"Unsupported MCP method: )";
  // Blank lines, batches, bare values and messages without an id get no answer, but an id of null
  // does. White space around a message is dropped, including the wide Unicode spaces U+3000 and
  // U+2003. Ids come back unchanged, even objects. A method that is missing or not a string is
  // reported with an empty name. Nesting is accepted at 128 levels and refused at 129. The
  // protocol version in the answer stays the same whatever the client asks for.
  const Case cases[] = {
      {"", ""},
      {"\n   \n\t\r\n\n", ""},
      {"{\n", std::string(kInvalid)},
      {"{\"id\":1,\"method\":\"ping\"} x\n", std::string(kInvalid)},
      {std::string(kPing) + "\r\n", std::string(kPong)},
      {std::string(kPing), std::string(kPong)},
      {"  " + std::string(kPing) + "\t \r\n", std::string(kPong)},
      {"\u3000" + std::string(kPing) + "\u2003\n", std::string(kPong)},
      {line(kPing) + "{\n" + line(kPing), std::string(kPong) + std::string(kInvalid) + std::string(kPong)},
      {line("[" + std::string(kPing) + "]") + "\"ping\"\n7\nnull\n", ""},
      {line(R"({"jsonrpc":"2.0","method":"notifications/initialized"})"), ""},
      {line(R"({"method":"ping"})"), ""},
      {line(R"({"id":"s-1","method":"ping"})"), line(R"({"id":"s-1","jsonrpc":"2.0","result":{}})")},
      {line(R"({"id":{"b":[1,"x"]},"method":"ping"})"), line(R"({"id":{"b":[1,"x"]},"jsonrpc":"2.0","result":{}})")},
      {line(R"({"id":null,"method":"ping"})"), line(R"({"id":null,"jsonrpc":"2.0","result":{}})")},
      {line(R"({"id":-2.5,"method":"ping"})"), line(R"({"id":-2.5,"jsonrpc":"2.0","result":{}})")},
      {line(R"({"id":2,"method":"resources/list"})"), line(unsupported + R"(resources/list"},"id":2,"jsonrpc":"2.0"})")},
      {line(R"({"id":2,"method":"Ping"})"), line(unsupported + R"(Ping"},"id":2,"jsonrpc":"2.0"})")},
      {line(R"({"id":2,"method":"shutdown"})"), line(unsupported + R"(shutdown"},"id":2,"jsonrpc":"2.0"})")},
      {line(R"({"id":2})"), line(unsupported + R"("},"id":2,"jsonrpc":"2.0"})")},
      {line(R"({"id":2,"method":["ping"]})"), line(unsupported + R"("},"id":2,"jsonrpc":"2.0"})")},
      {line(nested(128)), std::string(kPong)},
      {line(nested(129)), std::string(kInvalid)},
      {line(R"({"id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})") +
           line(R"({"id":2,"method":"initialize"})"),
       line(R"({"id":1,"jsonrpc":"2.0","result":{"capabilities":{"tools":{}},"protocolVersion":"2024-11-05",)"
            R"("serverInfo":{"name":"tovu-desktop","version":"0.1.0-beta.4"}}})") +
           line(R"({"id":2,"jsonrpc":"2.0","result":{"capabilities":{"tools":{}},"protocolVersion":"2024-11-05",)"
                R"("serverInfo":{"name":"tovu-desktop","version":"0.1.0-beta.4"}}})")},
  };
  testing::ShortTempDir dir;
  for (const Case& c : cases) {
    const auto outcome = serve(dir.path(), c.input);
    // Bad lines are answered, not fatal: the exit code is 0 in every case, and nothing goes to
    // standard error.
    EXPECT_EQ(outcome.exit.code, 0) << c.input << outcome.error;
    EXPECT_EQ(outcome.output, c.output) << c.input;
    EXPECT_EQ(outcome.error, "");
  }
}

TEST(McpStdio, ALineHasNoLengthLimit) {
  // 3 << 20 is 3,145,728 characters, far more than a pipe holds at once, so the server has to
  // collect the line over many reads.
  const std::string big(3 << 20, 'x');
  // The ping behind the long line shows that reading resumes at the right place.
  const std::string input = line(R"({"id":"big","method":"ping","params":{"pad":")" + big + "\"}}") + line(kPing);
  // Ping is answered without the service, so this data directory needs no running one.
  const auto outcome = serve("/tmp/tv-none", input);
  EXPECT_EQ(outcome.exit.code, 0);
  EXPECT_EQ(outcome.output, line(R"({"id":"big","jsonrpc":"2.0","result":{}})") + std::string(kPong));
}

// A line that is not UTF-8 is no JSON: it gets the parse error, and the
// requests after it are served (the last one also without a line feed).
TEST(McpStdio, ALineThatIsNotUtf8IsAnsweredAsAParseErrorAndServingGoesOn) {
  // In turn: a byte that never occurs in UTF-8, a two-byte sequence cut short by the closing
  // quote, an encoded surrogate (U+D800), and an overlong form of the slash with blanks and a
  // carriage return around it.
  for (std::string bad : {std::string("\xff"), std::string("{\"id\":2,\"method\":\"p\xc3\"}"),
                          std::string("\xed\xa0\x80"), std::string("  \xc0\xaf \r")}) {
    const auto outcome = serve("/tmp/tv-none", line(kPing) + line(bad) + std::string(kPing));
    EXPECT_EQ(outcome.exit.code, 0) << outcome.error;
    EXPECT_EQ(outcome.output, std::string(kPong) + std::string(kInvalid) + std::string(kPong));
    EXPECT_EQ(outcome.error, "");
  }
}

TEST(McpStdio, AClosedStandardOutputEndsTheServer) {
  // The reader of the output is gone before the first answer is written.
  process::Command command;
  command.program = "/bin/bash";
  // The sleep gives `true` time to exit and close its end of the pipe before the request arrives.
  // The argument after the script becomes $0, the program to run, and PIPESTATUS[1] is the status
  // of the second command in the pipeline, the server. It is printed to standard error, next to
  // the server's own message.
  command.arguments = {"-c",
                       R"({ sleep 0.5; echo '{"id":1,"method":"ping"}'; } | "$0" --data-dir /tmp/tv-none mcp | true;)"
                       R"( echo "status ${PIPESTATUS[1]}" >&2)",
                       testing::program_path("tovu")};
  command.environment = process::copy_environment({"PATH", "HOME"});
  command.output = process::Capture{};
  command.error = process::Capture{};
  auto outcome = process::run(command, std::chrono::seconds(30));
  ASSERT_TRUE(outcome);
  // Status 1 with a message means the failed write was handled as an error; a process killed by
  // SIGPIPE would show 141 (128 + 13) and print nothing.
  EXPECT_EQ(outcome->error, "TOVU: MCP stdout write failed: Broken pipe\nstatus 1\n");
}

TEST(McpStdio, TheServiceIsAskedOnlyWhatEachMessageNeeds) {
  // Grants reminders, refuses presence and does not mention playback, so the test covers all three
  // states of a permission. Every other method succeeds.
  ScriptedControl service([](const ScriptedControl::Received& r) {
    if (r.method() == "agent.permissions") {
      return std::vector<std::string>{ScriptedControl::result(r, parsed(R"({"reminders":true,"presence":false})"))};
    }
    return std::vector<std::string>{ScriptedControl::result(r, parsed(R"({"ok":true})"))};
  });
  // Eleven messages, three of them without an id: a speech call, a reminder call and the second
  // initialize. The ids run from 1 to 8 in sending order, which the index arithmetic below depends
  // on.
  const std::string input =
      line(R"({"id":1,"method":"initialize","params":{"clientInfo":{"name":"Claude Code"}}})") +
      line(R"({"method":"tools/call","params":{"name":"tovu_speak","arguments":{"text":"unanswered"}}})") +
      line(R"({"method":"tools/call","params":{"name":"tovu_list_reminders"}})") +
      line(R"({"id":2,"method":"tools/call","params":{"name":"tovu_speak","arguments":{"text":"first"}}})") +
      line(R"({"method":"initialize","params":{"clientInfo":{"name":"some editor"}}})") +
      line(R"({"id":3,"method":"tools/call","params":{"name":"tovu_speak","arguments":{"text":"second"}}})") +
      line(R"({"id":4,"method":"tools/list"})") +
      line(R"({"id":5,"method":"tools/call","params":{"name":"tovu_list_reminders"}})") +
      line(R"({"id":6,"method":"tools/call","params":{"name":"tovu_presence_status"}})") +
      line(R"({"id":7,"method":"tools/call"})") + line(R"({"id":8,"method":"tools/call","params":{"name":5}})");
  const auto outcome = serve(service.data_dir(), input);
  ASSERT_EQ(outcome.exit.code, 0) << outcome.error;

  std::vector<std::string> methods;
  for (const auto& r : service.received()) methods.push_back(r.method());
  // A notification of another tool still asks for the permissions, and
  // then runs nothing.
  EXPECT_EQ(methods, (std::vector<std::string>{"agent.permissions", "agent.receive", "agent.receive",
                                               "agent.permissions", "agent.permissions", "get_reminders",
                                               "agent.permissions", "agent.permissions", "agent.permissions"}));
  // Each request uses a connection of its own.
  EXPECT_EQ(service.connections(), static_cast<int>(methods.size()));
  const auto spoken = service.received("agent.receive");
  // The speech call without an id sent nothing, so two remain of the three.
  ASSERT_EQ(spoken.size(), 2u);
  EXPECT_EQ(*spoken[0].params().find("text"), json::Value("first"));
  EXPECT_EQ(*spoken[0].params().find("signal")->find("client"), json::Value("claude"));
  // The initialize without an id got no answer but still changed the client: "some editor" holds
  // no known word, so later speech is reported as mcp.
  EXPECT_EQ(*spoken[1].params().find("signal")->find("client"), json::Value("mcp"));

  const auto answers = answers_of(outcome.output);
  // One answer for each message with an id, in the order of the requests.
  ASSERT_EQ(answers.size(), 8u) << outcome.output;
  std::vector<std::string> tools;
  // Index 3 is the answer to id 4, the tool list. Speech is always offered and the reminder tools
  // are granted; presence was refused and playback not mentioned, so neither appears.
  for (const auto& tool : *answers[3].find("result")->find("tools")->as_array()) {
    tools.push_back(*tool.find("name")->as_string());
  }
  EXPECT_EQ(tools, (std::vector<std::string>{"tovu_speak", "tovu_create_reminder", "tovu_list_reminders",
                                             "tovu_reminder_action"}));
  EXPECT_EQ(*answers[4].find("result")->find("isError"), json::Value(false));
  // The answer at index i belongs to id i + 1: 6 asks for the refused presence tool, 7 has no
  // params and 8 has a number as its name. All three get the same refusal.
  for (std::size_t i : {5u, 6u, 7u}) {
    EXPECT_EQ(*answers[i].find("id"), json::Value(i + 1));
    EXPECT_NE(answers[i].find("result")->find("content")->as_array()->at(0).find("text")->as_string()->find(
                  "Tool unavailable."),
              std::string::npos);
  }
}

TEST(McpStdio, AStoppedServiceLeavesSpeechAloneAndStartsNothing) {
  testing::ShortTempDir stopped;
  { ScriptedControl gone(ScriptedControl::answer_empty, stopped.path()); }
  const auto outcome = serve(stopped.path(), line(R"({"id":1,"method":"tools/list"})") +
                                                 line(R"({"id":2,"method":"tools/call","params":{"name":)"
                                                      R"("tovu_speak","arguments":{"text":"hi"}}})") +
                                                 line(R"({"id":3,"method":"tools/call","params":{"name":)"
                                                      R"("tovu_playback_control","arguments":{"action":"mute"}}})") +
                                                 line(kPing));
  EXPECT_EQ(outcome.exit.code, 0);
  const auto answers = answers_of(outcome.output);
  ASSERT_EQ(answers.size(), 4u) << outcome.output;
  // With no service to ask, the list is the one for null permissions and not an error.
  EXPECT_EQ(*answers[0].find("result"), tools_manifest(nullptr));
  // Speech needs no permissions, so it gets as far as sending and reports the stopped service. The
  // playback call below fails earlier, because its permission cannot be confirmed, and is refused
  // as unavailable.
  EXPECT_EQ(*answers[1].find("result"),
            tool_text_result(parsed(R"({"error":"Service is stopped or unavailable; no automatic start was attempted"})"),
                             true));
  EXPECT_EQ(*answers[2].find("result"),
            tool_text_result(json::Value(json::Object{{"error", std::string(kToolUnavailable)}}), true));
  EXPECT_EQ(answers[3], parsed(kPong));
  // No database file has appeared, so answering these requests did not bring up a service behind
  // the user's back.
  EXPECT_FALSE(std::filesystem::exists(stopped.path() / "tovu.sqlite"));
}

}  // namespace
}  // namespace tovu::mcp
