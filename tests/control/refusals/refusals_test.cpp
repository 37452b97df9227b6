// What a caller is told over the socket of an action whose own values the
// handler refuses: invalid_params naming the field and its rule, never a
// secret's value; and of a play while another job plays, which job plays.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/core/core.h"
#include "base/json/parse.h"
#include "base/json/write.h"
#include "control/client.h"
#include "support/control_server.h"

namespace tovu::control {
namespace {

using testing::ControlServer;

// The fixture refers to a ControlServer it does not own, so whatever a test changes there is still
// in place when the fixture is gone. Requests go out as the client "gui": call() returns the raw
// result for the refusal cases, while value() is for the setup steps that must succeed.
class Refusals : public ::testing::Test {
 protected:
  Refusals() : server(ControlServer::get()), client(server.client("gui")) {}

  // A refusal comes back as the Result's error instead of failing the test, so a case can compare
  // its message. Key and revision stay empty unless a caller gives them, and both go to the client
  // call unchanged.
  Result<json::Value> call(const std::string& method, const json::Value& params,
                           std::optional<std::string> key = std::nullopt,
                           std::optional<std::uint64_t> revision = std::nullopt) {
    return server.run(client::call(client, method, params, std::move(key), revision));
  }
  // The answer to a keyed request wraps the operation's own result under "value", and this unwraps
  // it. On an error or a missing "value" it records a failure and returns a default value, so the
  // test goes on: a caller has to check the field it needs before it dereferences it.
  json::Value value(const std::string& method, const json::Value& params, const std::string& key) {
    auto answered = call(method, params, key);
    EXPECT_TRUE(answered) << answered.error().message;
    if (!answered) return json::Value();
    const json::Value* inner = answered->find("value");
    EXPECT_TRUE(inner) << json::write_compact(*answered);
    return inner ? *inner : json::Value();
  }
  static json::Value parsed(std::string_view text) {
    auto read = json::parse(text);
    EXPECT_TRUE(read) << text;
    return read ? *read : json::Value();
  }

  ControlServer& server;
  client::Client client;
};

TEST_F(Refusals, AnActionsOwnValuesAreRefusedNamingTheFieldAndTheRule) {
  // The bracket is never closed, so the host cannot be read as a URL. The text is spliced into raw
  // JSON below, which works because it holds no quote or backslash.
  const std::string broken = "https://[broken";
  // 300 * 1024 is 307200 bytes, well over both the 2048 bytes allowed for a calendar address and
  // the 32768 allowed for a mail code.
  const std::string big_address = "https://example.com/" + std::string(300 * 1024, 'a');
  const std::string big_code(300 * 1024, 'p');
  const json::Value secrets = *call("secrets.status", json::Value::object());
  // The revisions are read once, before the cases. Each secrets.set case is expected to be
  // refused, so the same number can be sent again with the next one.
  const std::uint64_t calendar = *secrets.find("calendar_ics")->find("revision")->as_u64();
  const std::uint64_t summary = *secrets.find("summary")->find("revision")->as_u64();
  // Building the object by assignment leaves the escaping to the JSON writer, which matters for
  // the key holding a line break: spliced into raw text, it would make the JSON itself invalid.
  auto secret = [](std::string_view name, std::string value) {
    json::Value params = json::Value::object();
    params["name"] = std::string(name);
    params["value"] = std::move(value);
    return params;
  };

  // A mail draft of the editor, with one field spoilt.
  auto draft = [](std::string_view kind, json::Value port, std::string password) {
    json::Value params = parsed(
        R"({"draft":{"id":"5d2c8b1e-4b0a-4f7e-9a55-0c3e2a1b9d11","name":"Work","enabled":true,
            "sensitivity":"normal","summary_enabled":true,"created_at":1,
            "config":{"host":"imap.example.com","username":"me@example.com","mailbox":"INBOX"}},
            "save":false})");
    params["draft"]["kind"] = std::string(kind);
    // The port is a json::Value, not an integer, so that a case can put the string "abc" where a
    // number belongs and reach the type check.
    params["draft"]["config"]["port"] = std::move(port);
    params["password"] = std::move(password);
    return params;
  };

  // An API source whose variable is spoilt in each save.
  const json::Value hook = value("create_source", parsed(R"({"name":"Hook","kind":"webhook"})"), "refusal-hook-1");
  ASSERT_TRUE(hook.find("source")) << json::write_compact(hook);
  json::Value source = *hook.find("source");
  const std::uint64_t source_revision = *source.find("revision")->as_u64();
  // The revision travels as its own argument of the call, source_revision, so it is taken out of
  // the source that is sent back.
  source.as_object()->erase("revision");
  auto with_variable = [&](json::Value variable) {
    // Working on a copy keeps the captured source unspoilt, so each save_source case differs from
    // the stored source in its variable alone.
    json::Value saved = source;
    saved["config"]["token_env"] = std::move(variable);
    json::Value params = json::Value::object();
    params["source"] = std::move(saved);
    return params;
  };

  // Another API source, whose variable the first one names.
  const json::Value other = value("create_source", parsed(R"({"name":"Other","kind":"webhook"})"), "refusal-hook-2");
  ASSERT_TRUE(other.find("source")) << json::write_compact(other);
  // The variable is taken from the created source, since the request that made it named none.
  // Sending it with the first source makes two sources claim one variable.
  const json::Value other_variable = *other.find("source")->find("config")->find("token_env");
  json::Value without_host = draft("mail", json::Value(993), "code");
  // Port, kind and password are all acceptable here, so the missing host is the one thing left to
  // refuse.
  without_host["draft"]["config"].as_object()->erase("host");

  // A job waiting while another plays, which the refusal names by its title.
  const json::Value playing = value("submit_speech", parsed(R"({"text":"The build passed"})"), "refusal-speech-0");
  ASSERT_TRUE(playing.find("id"));
  // The two submissions need different keys, so that the second is a request of its own and there
  // are two jobs: one to mark as playing and one to ask to play.
  const json::Value waiting = value("submit_speech", parsed(R"({"text":"waits its turn"})"), "refusal-speech-1");
  ASSERT_TRUE(waiting.find("id"));
  const std::string waiting_id = *waiting.find("id")->as_string();
  json::Value play = json::Value::object();
  play["id"] = waiting_id;
  play["action"] = "play";

  const std::string prefix = "invalid_params: Invalid action parameters: ";
  // Each row carries one spoilt request and the whole message expected for it. Several sit right
  // at a limit: a key of 32769 bytes is one over 32768, and port 0 is one below the range 1 to
  // 65535. Rows whose call sends no revision hold nullopt, which is not the same as the 0 sent
  // with save_sms_topics.
  const struct {
    std::string what;
    std::string method;
    json::Value params;
    std::optional<std::uint64_t> revision;
    std::string error;
  } cases[] = {
      {"a calendar address that is no URL", "secrets.set",
       parsed(R"({"name":"calendar_ics","value":")" + broken + R"("})"), calendar, prefix + "value: must be a URL"},
      {"a calendar address of 300 KB", "secrets.set",
       parsed(R"({"name":"calendar_ics","value":")" + big_address + R"("})"), calendar,
       prefix + "value: must be at most 2048 bytes without control characters"},
      {"a calendar address of another scheme", "secrets.set",
       parsed(R"({"name":"calendar_ics","value":"ftp://example.com/a.ics"})"), calendar,
       prefix + "value: must be an https:// or webcal:// address (http:// only on this computer)"},
      {"the token of an id no source has", "get_source_token", parsed(R"({"id":"no-such-source"})"), std::nullopt,
       prefix + "id: unknown source `no-such-source`"},
      {"a mail port that is no number", "mail_setup", draft("mail", json::Value("abc"), "code"), std::nullopt,
       prefix + "draft.config.port: invalid type: string \"abc\", expected u16"},
      {"a mail draft of an unknown kind", "mail_setup", draft("nope", json::Value(993), "code"), std::nullopt,
       prefix + "draft.kind: must be `mail` (`nope` given)"},
      {"a mail code of 300 KB", "mail_setup", draft("mail", json::Value(993), big_code), std::nullopt,
       prefix + "password: must be at most 32768 bytes on one line"},
      {"a token variable of another form", "save_source", with_variable(json::Value("bad name")), source_revision,
       prefix + "source.config.token_env: must be a name of TOVU_ and letters, digits or _"},
      {"a token variable that is a setting's", "save_source", with_variable(json::Value("TOVU_API_PORT")),
       source_revision, prefix + "source.config.token_env: must not name a provider key's or a setting's variable"},
      // A manual play's refusal has its own code, as its other refusals do.
      {"a play while another job plays", "job_action", play, std::nullopt,
       "job_action_refused: “The build passed” is playing; pause or end it first."},
      {"a calendar address without a host", "secrets.set", secret("calendar_ics", "https:///x"), calendar,
       prefix + "value: must name a host"},
      {"a webcal address without a host", "secrets.set", secret("calendar_ics", "webcal:///x/c.ics"), calendar,
       prefix + "value: must name a host"},
      {"an AI key over its limit", "secrets.set", secret("summary", std::string(32769, 'k')), summary,
       prefix + "value: must be at most 32768 bytes without control characters"},
      {"an AI key with a line break", "secrets.set", secret("summary", "sk-one\nsk-two"), summary,
       prefix + "value: must be at most 32768 bytes without control characters"},
      {"an action on a job no one has", "job_action", parsed(R"({"id":"no-such-job","action":"skip"})"),
       std::nullopt, prefix + "id: unknown job `no-such-job`"},
      {"a reminder's action on a job no one has", "job_action",
       parsed(R"({"id":"no-such-job","action":"skip","reminder_only":true})"), std::nullopt,
       prefix + "id: unknown job `no-such-job`"},
      {"the mail code of a source no one has", "authorize_secret", parsed(R"({"name":"mail:no-such-source"})"),
       std::nullopt, prefix + "name: unknown source `no-such-source`"},
      {"the topics of a source no one has", "save_sms_topics",
       parsed(R"({"source_id":"no-such-source","topics":["bank"]})"), 0,
       prefix + "source_id: unknown source `no-such-source`"},
      {"a review of a source no one has", "plan_mail_review",
       parsed(R"({"source_id":"no-such-source","from":"2026-01-01","through":"2026-01-07"})"), std::nullopt,
       prefix + "source_id: unknown source `no-such-source`"},
      {"a token variable that another source uses", "save_source", with_variable(other_variable), source_revision,
       prefix + "source.config.token_env: is already another source's variable"},
      {"a mail port of 0", "mail_setup", draft("mail", json::Value(0), "code"), std::nullopt,
       prefix + "draft.config.port: must be from 1 to 65535"},
      {"a mailbox without a host", "mail_setup", without_host, std::nullopt,
       prefix + "draft.config.host: must not be blank"},
  };
  {
    // Playback is set by hand, so no audio has to run for the play case: the job id leads the
    // refusal to the title “The build passed”. The block ends the lock before the cases run, so
    // the test does not hold it while the server handles them.
    auto runtime = server.state().core->runtime().lock_anyway();
    runtime->playback.job_id = *playing.find("id")->as_string();
    runtime->playback.status = "playing";
  }
  int key = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The counter gives every case its own key, "refusal-1", "refusal-2" and so on. These also
    // differ from the setup keys, so no case is taken for a repeat of an earlier request.
    auto refused = call(c.method, c.params, "refusal-" + std::to_string(++key), c.revision);
    // An accepted request has no error to read, so the test stops here. A wrong message below only
    // records a failure, and the remaining cases still run.
    ASSERT_FALSE(refused) << json::write_compact(*refused);
    EXPECT_EQ(refused.error().message, c.error);
  }
  // The server outlives this test, so the pretended playback is cleared. Otherwise later tests
  // would find a job that seems to be playing.
  server.state().core->runtime().lock_anyway()->playback = {};
}

}  // namespace
}  // namespace tovu::control
