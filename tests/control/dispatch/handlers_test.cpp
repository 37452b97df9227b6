// The handlers over the real core of a fresh data directory: secrets,
// sources, SMS topics, reminders, settings with the listener wait,
// check-and-speak and the sample, called through the dispatcher (for their
// exact texts) and over the socket where the server's gate matters.
#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <fstream>
#include <string>

#include "app/core/core.h"
#include "app/core/refresh.h"
#include "base/digest.h"
#include "base/json/parse.h"
#include "base/json/write.h"
#include "control/actions/actions.h"
#include "control/client.h"
#include "control/dispatch.h"
#include "domain/model/clock.h"
#include "domain/record/record.h"
#include "domain/reminders/records.h"
#include "integrations/calendar_ics/cache.h"
#include "platform/native/session_state.h"
#include "platform/sms/access.h"
#include "storage/env_file/store.h"
#include "support/chat_db.h"
#include "support/control_server.h"
#include "support/fakes/http_server.h"

namespace tovu::control::dispatch {
namespace {

namespace asio = boost::asio;
using testing::ControlServer;

// The core behind ControlServer::get() is shared by the tests here, so sources, settings,
// environment values and runtime flags that one test leaves behind are what the next one finds. A
// test that changes something others depend on has to put it back, or look for leftovers before it
// starts.
app::core::Core& core() { return *ControlServer::get().state().core; }

// Drives the dispatcher's coroutine to its end and hands back its answer. The parse result is
// dereferenced unchecked, so params must be valid JSON. Nothing of a socket request goes along,
// neither a key nor a revision, which is why some actions are tested through the client instead.
Answer run(std::string_view method, std::string_view params) {
  return ControlServer::get().run(dispatch(core(), std::string(method), *json::parse(params)));
}

// Folds both outcomes into one string so a single comparison covers them: an action that answers
// nothing gives "ok null", a failure gives "err " and its message. Tests that care only about the
// outcome compare the first three or four characters.
std::string text(const Answer& answer) { return answer ? "ok " + json::write_compact(*answer) : "err " + answer.error().message; }

// Gives the member as compact JSON, so a string keeps its quotes and has to be compared with
// R"("normal")", not "normal". The key must be present; for an absent one, test find() against
// nullptr.
std::string field(const json::Value& value, std::string_view key) { return json::write_compact(*value.find(key)); }

// Reads the env file store itself, so a test sees what an action wrote and not just what it
// answered.
std::optional<std::string> env_value(std::string_view name) { return (*storage::env_file::global())->file_value(name); }

// Two pairs of actions work on the same credential: secrets.set and secrets.remove answer an
// object with the new state, save_secret and remove_secret answer null. Their writes are checked
// through the same variable.
TEST(SecretActions, SaveAndRemoveAnswerTheirShapes) {
  auto set = run("secrets.set", R"({"name":"tts_openai","value":"sk-one"})");
  ASSERT_TRUE(set) << set.error().message;
  EXPECT_EQ(field(*set, "configured"), "true");
  EXPECT_EQ(field(*set, "origin"), R"("env_file")");
  EXPECT_TRUE(set->find("revision")->is_u64());
  EXPECT_TRUE(set->find("settings_revision")->is_u64());
  EXPECT_EQ(env_value("TOVU_OPENAI_TTS_API_KEY"), "sk-one");
  EXPECT_EQ(text(run("save_secret", R"({"name":"tts_openai","value":"sk-two"})")), "ok null");
  EXPECT_EQ(env_value("TOVU_OPENAI_TTS_API_KEY"), "sk-two");
  EXPECT_EQ(text(run("remove_secret", R"({"name":"tts_openai"})")), "ok null");
  auto removed = run("secrets.remove", R"({"name":"tts_openai"})");
  ASSERT_TRUE(removed) << removed.error().message;
  EXPECT_EQ(field(*removed, "configured"), "false");
  // Accepts both a variable that is gone and one that holds something else; what matters is that
  // the last saved key can no longer be read.
  EXPECT_NE(env_value("TOVU_OPENAI_TTS_API_KEY").value_or("x"), "sk-two");
}

TEST(SecretActions, OriginBindingNamesAndTheCalendarAddress) {
  const std::string origin = *core().credential_origin("summary");
  // Picks an origin sure to differ from the one in force, whatever the settings hold, so that the
  // conflict below is a real one.
  const std::string other = origin == "https://other.example" ? "https://else.example" : "https://other.example";
  // Each case stops at a different check: an unknown credential name, a well-formed origin that is
  // not the current one, text that is no origin at all, and a calendar address with a scheme that
  // is not accepted. The second is a conflict to be solved by reloading, the third a plain bad
  // value.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"name":"openai","value":"k"})", "err INVALID_PARAMS: Invalid action parameters: name: unknown credential `openai`"},
      {R"({"name":"summary","value":"k","expected_origin":")" + other + R"("})",
       "err CONFIGURATION_CONFLICT: 服务地址已变更，请重新加载后再保存密钥"},
      {R"({"name":"summary","value":"k","expected_origin":"no origin"})", "err 无效的服务地址来源"},
      {R"({"name":"calendar_ics","value":"ftp://x.example/a.ics"})",
       "err INVALID_PARAMS: Invalid action parameters: value: must be an https:// or webcal:// address (http:// only "
       "on this computer)"},
  };
  for (const auto& [params, answer] : cases) EXPECT_EQ(text(run("secrets.set", params)), answer) << params;
  // Only the refusal is pinned here, not its wording.
  EXPECT_EQ(text(run("secrets.remove", R"({"name":"minimax_custom"})")).substr(0, 4), "err ");
  // The key is bound to the origin it was entered for.
  auto bound = run("secrets.set", R"({"name":"summary","value":"k","expected_origin":")" + origin + "/v1\"}");
  ASSERT_TRUE(bound) << bound.error().message;
  // The request named the origin with "/v1" after it, yet it matched, and what is kept is the bare
  // origin. The settings and the variable stored beside the key must agree on it.
  EXPECT_EQ(core().settings().lock_anyway()->summary.credential_origin, origin);
  EXPECT_EQ(env_value("TOVU_SUMMARY_API_KEY_ORIGIN"), origin);
  // A calendar address that answers a calendar is stored trimmed; the
  // settings' own one goes, and so does the document cached for the old
  // address.
  testing::fakes::clear_proxy_environment();
  // The fake server is reached over plain http, which the address rule quoted above allows only on
  // this computer.
  testing::fakes::HttpServer calendar;
  // Four kinds of reply: a whole calendar, one that lacks its END:VCALENDAR line, a 404, and for
  // any other path a web page with status 200. The "/sign-in" case below gets that last one, so a
  // good status alone must not be enough.
  calendar.set_handler([](const testing::fakes::RecordedRequest& request) {
    if (request.target == "/me.ics") return testing::fakes::Reply::text(200, "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
    if (request.target == "/cut.ics") return testing::fakes::Reply::text(200, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n");
    if (request.target == "/gone.ics") return testing::fakes::Reply::text(404, "not here");
    return testing::fakes::Reply::text(200, "<!doctype html><html><body>Sign in</body></html>");
  });
  const std::string address = calendar.base_url() + "/me.ics";
  // Plants an older address in the settings and a document in the cache, so that the save has
  // something to clear in both places.
  core().settings().lock_anyway()->calendar_ics_url = "https://old.example/a.ics";
  integrations::calendar_ics::store_cached("old", "BEGIN:VCALENDAR", std::chrono::steady_clock::now());
  // The value has two spaces before the address and one after it; the variable must hold it
  // without them.
  EXPECT_EQ(text(run("secrets.set", R"({"name":"calendar_ics","value":"  )" + address + R"( "})")).substr(0, 3), "ok ");
  EXPECT_EQ(env_value("TOVU_CALENDAR_ICS_URL"), address);
  EXPECT_EQ(core().settings().lock_anyway()->calendar_ics_url, "");
  EXPECT_FALSE(integrations::calendar_ics::cached("old", std::chrono::steady_clock::now()));
  // A link that answers no calendar is refused with why and what to do,
  // and the subscription in force stays.
  const std::pair<std::string, std::string> refused[] = {
      {"/sign-in", "这个链接返回的不是日历（ICS），链接未保存。请粘贴日历服务提供的 ICS 直链。"},
      {"/cut.ics", "这个链接返回的日历不完整，链接未保存。请确认它是完整的 ICS 直链后重试。"},
      {"/gone.ics", "这个日历链接返回状态码 404，链接未保存。请检查链接是否仍然有效。"},
  };
  // The stored address is compared after each refusal, so a case that overwrote the working
  // subscription is reported with its own path.
  for (const auto& [path, words] : refused) {
    EXPECT_EQ(text(run("secrets.set", R"({"name":"calendar_ics","value":")" + calendar.base_url() + path + "\"}")),
              "err " + std::string(actions::kCalendarRefusal) + words)
        << path;
    EXPECT_EQ(env_value("TOVU_CALENDAR_ICS_URL"), address);
  }
  // A bare `mail` is no credential name, while `mail:` with an id is taken apart and the id looked
  // up among the sources. Hence two different messages for two mistakes.
  EXPECT_EQ(text(run("authorize_secret", R"({"name":"mail"})")),
            "err INVALID_PARAMS: Invalid action parameters: name: unknown credential `mail`");
  EXPECT_EQ(text(run("authorize_secret", R"({"name":"mail:nobody"})")),
            "err INVALID_PARAMS: Invalid action parameters: name: unknown source `nobody`");
}

// Creates a source through the action and returns the id found under source.id in the answer. The
// kind is pasted into the JSON as it is, so it must need no escaping. A mail source made this way
// is not enabled yet.
std::string made_source(std::string_view kind) {
  auto made = run("create_source", R"({"name":"s","kind":")" + std::string(kind) + "\"}");
  EXPECT_TRUE(made) << made.error().message;
  return *made->find("source")->find("id")->as_string();
}

// Builds the params of save_source as a client would send them, with values in sensitivity,
// created_at and token_hint that the client has no say over. A test can then tell whether the
// answer carries the stored values or these. The kind and enabled given in the literal are
// replaced by the arguments.
json::Value save(const std::string& id, std::string_view kind, bool enabled, std::string_view config) {
  json::Value source = *json::parse(R"({"name":" n ","kind":"webhook","enabled":false,"sensitivity":"high",
                                       "summary_enabled":true,"created_at":1,"token_hint":"zzzz"})");
  source["id"] = id;
  source["kind"] = std::string(kind);
  source["enabled"] = enabled;
  source["config"] = *json::parse(config);
  json::Object params;
  params["source"] = std::move(source);
  return json::Value(std::move(params));
}

// Takes params already built as a value, where run() takes text.
Answer save_source(const json::Value& params) {
  return ControlServer::get().run(dispatch(core(), "save_source", params));
}

TEST(SourceActions, SaveKeepsWhatTheClientCannotChangeAndNormalisesTheConfig) {
  const std::string hook = made_source("webhook");
  // Read before any save, because the requests send "zzzz" as the hint and the stored one has to
  // survive them. The outer result says whether the query worked, the optional inside it whether
  // the source exists.
  const std::string stored_hint = *ControlServer::get().run(core().db().source(hook))->value().token_hint;
  // 0 and 61 lie just outside the allowed range of 1 to 60, and the message repeats the number it
  // was given.
  for (std::string_view seconds : {"0", "61"}) {
    EXPECT_EQ(text(save_source(save(hook, "webhook", true, R"({"debounce_seconds":)" + std::string(seconds) + "}"))),
              "err INVALID_PARAMS: Invalid action parameters: source.config.debounce_seconds: must be from 1 to 60 (" +
                  std::string(seconds) + " given)");
  }
  std::string long_entry(201, 'x');
  // The request claims kind "mail" for a source made as a webhook; the stored kind wins, and so
  // does the stored sensitivity. The name, which the client may change, comes back with its
  // spaces.
  auto saved = save_source(save(hook, "mail", true,
                                R"({"debounce_seconds":2.5,"last_received_at":5,"include_keywords":["a","",1,")" +
                                    long_entry + R"("],"vip_bypass_quiet":true})"));
  ASSERT_TRUE(saved) << saved.error().message;
  EXPECT_EQ(field(*saved, "kind"), R"("webhook")");
  EXPECT_EQ(field(*saved, "sensitivity"), R"("normal")");
  EXPECT_EQ(*saved->find("token_hint")->as_string(), stored_hint);
  EXPECT_EQ(field(*saved, "name"), R"(" n ")");
  // The config is rebuilt, not stored as sent. The fractional 2.5 is not refused as 0 and 61 are
  // but becomes 5; of the keywords only "a" stays, without the number and the 201-character entry;
  // debounce_enabled and muted_senders, which were not sent, are filled in; and last_received_at
  // is not taken from the client.
  const json::Value& config = *saved->find("config");
  EXPECT_EQ(field(config, "debounce_seconds"), "5");
  EXPECT_EQ(field(config, "debounce_enabled"), "false");
  EXPECT_EQ(field(config, "include_keywords"), R"(["a"])");
  EXPECT_EQ(field(config, "muted_senders"), "[]");
  EXPECT_EQ(field(config, "vip_bypass_quiet"), "true");
  EXPECT_EQ(config.find("last_received_at"), nullptr);

  const std::string mail = made_source("mail");
  // Port 0 counts as no port for an enabled mail source.
  EXPECT_EQ(text(save_source(save(mail, "mail", true, R"({"host":"imap.example","username":"u","port":0})"))),
            "err INVALID_PARAMS: Invalid action parameters: source.config: an enabled mail source needs host, username "
            "and port");
  // The very config refused above is accepted while the source is disabled, so a half-filled form
  // can be kept. The saved config also gains the id of its source.
  auto parked = save_source(save(mail, "mail", false, R"({"host":"imap.example","username":"u","port":0})"));
  ASSERT_TRUE(parked) << parked.error().message;
  EXPECT_EQ(field(*parked->find("config"), "id"), "\"" + mail + "\"");
  EXPECT_EQ(text(save_source(save("local-ui", "local", true, "{}"))), "err 此来源不可编辑或配置格式无效");
  EXPECT_EQ(text(save_source(save(hook, "webhook", true, "[]"))),
            "err INVALID_PARAMS: Invalid action parameters: source.config: must be an object");

  EXPECT_EQ(text(run("delete_source", R"({"id":"local-ui"})")), "err 不能删除本机播报来源");
  EXPECT_EQ(text(run("delete_source", R"({"id":")" + mail + "\"}")), "ok null");
  // The lookup itself succeeds; it is the optional inside that is empty once the source is
  // deleted.
  EXPECT_FALSE(ControlServer::get().run(core().db().source(mail))->has_value());
}

TEST(SourceActions, AnEditedMailSourceMovesTheCheckGenerationOn) {
  const std::string mail = made_source("mail");
  const std::string hook = made_source("webhook");
  // Left without its closing brace on purpose, so a case can add a mailbox before closing the
  // object.
  const std::string imap = R"({"host":"imap.example","username":"u","port":993)";
  struct Case {
    std::string id, kind;
    bool enabled;
    std::string config;
    // Whether saving this case must change the check generation.
    bool raised;
  };
  // The order matters: each mail case is judged against what the one before it stored. Repeating
  // the Archive save must raise nothing only because the line above it has just moved the source
  // there.
  const std::vector<Case> cases = {
      {mail, "mail", true, imap + "}", true},                               // enabled
      {mail, "mail", true, imap + "}", false},                              // saved unchanged
      {mail, "mail", true, imap + R"(,"mailbox":"Archive"})", true},        // another folder
      {mail, "mail", true, imap + R"(,"mailbox":"Archive"})", false},
      {mail, "mail", false, imap + R"(,"mailbox":"Archive"})", true},       // disabled
      {hook, "webhook", true, "{}", false},
  };
  for (const auto& c : cases) {
    // Read anew for each case, and only a difference is tested, not by how much the number grew.
    const std::uint64_t before = core().check_generation();
    auto saved = save_source(save(c.id, c.kind, c.enabled, c.config));
    ASSERT_TRUE(saved) << saved.error().message;
    EXPECT_EQ(core().check_generation() != before, c.raised) << c.config << " enabled=" << c.enabled;
  }
}

TEST(SourceActions, SmsSourceEpochAndTopics) {
  auto existing = ControlServer::get().run(core().db().source("local-sms"));
  // The SMS source has the fixed id "local-sms", so it is created only if nothing before this has
  // done so.
  if (!existing->has_value()) made_source("sms");
  // Raised by hand first, so that finding it lowered after the save shows that the save did it.
  platform::native::set_sms_code_alerts_allowed(true);
  auto on = save_source(save("local-sms", "sms", true, R"({"sms_epoch":"mine","include_keywords":["k"]})"));
  ASSERT_TRUE(on) << on.error().message;
  EXPECT_FALSE(platform::native::sms_code_alerts_allowed());
  // The epoch belongs to the server: the "mine" sent by the client is dropped for another value,
  // and the later save, which sends none, must return that same value. An epoch that changed on
  // each save would fail there.
  const std::string epoch = *on->find("config")->find("sms_epoch")->as_string();
  EXPECT_NE(epoch, "mine");
  // The request asked for summary_enabled true; an SMS source comes back with it off.
  EXPECT_EQ(field(*on, "summary_enabled"), "false");
  EXPECT_EQ(field(*on->find("config"), "include_keywords"), R"(["k"])");
  auto again = save_source(save("local-sms", "sms", true, "{}"));
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(*again->find("config")->find("sms_epoch")->as_string(), epoch);

  // Four topics become two. "  News " is trimmed to "News", then "news" and "NEWS" count as the
  // same topic, and the spelling that came first is kept. The result lands in exclude_keywords.
  auto topics = run("save_sms_topics", R"({"source_id":"local-sms","topics":["  News ","news","NEWS","Sport"]})");
  ASSERT_TRUE(topics) << topics.error().message;
  EXPECT_EQ(field(*topics->find("config"), "exclude_keywords"), R"(["News","Sport"])");
  const std::string invalid = "err 最多添加 50 个主题，每项最多 200 字节且不能包含换行";
  std::string many = "[";
  // 51 copies of one topic would fold into a single one, so their refusal shows that the limit of
  // 50 is applied to the list as sent, before duplicates are removed.
  for (int i = 0; i < 51; ++i) many += std::string(i ? "," : "") + "\"a\"";
  many += "]";
  // Beside the long list, three single entries are refused: one that is blank once trimmed, one
  // with a tab inside, and one of 201 bytes, a byte over the limit.
  for (const std::string& list : {many, std::string(R"(["  "])"), std::string(R"(["a\tb"])"),
                                  "[\"" + std::string(201, 'x') + "\"]"}) {
    EXPECT_EQ(text(run("save_sms_topics", R"({"source_id":"local-sms","topics":)" + list + "}")), invalid);
  }
  // With its two outer spaces the topic is exactly 200 bytes, without them 198, so it fits however
  // the length is taken. It is stored without the spaces.
  auto trimmed = run("save_sms_topics", R"({"source_id":"local-sms","topics":[" )" + std::string(198, 'y') + " \"]}");
  ASSERT_TRUE(trimmed) << trimmed.error().message;
  EXPECT_EQ(field(*trimmed->find("config"), "exclude_keywords"), "[\"" + std::string(198, 'y') + "\"]");
  const std::string hook = made_source("webhook");
  // Raised again to show the opposite of the source save above: a request refused because the
  // source is not an SMS one must leave the flag alone.
  platform::native::set_sms_code_alerts_allowed(true);
  EXPECT_EQ(text(run("save_sms_topics", R"({"source_id":")" + hook + R"(","topics":[]})")), "err 此来源不是短信来源");
  EXPECT_TRUE(platform::native::sms_code_alerts_allowed());
}

TEST(SmsRecheck, MergeKeepsTheReadersStateAndCounters) {
  // The first argument is the state already published, the second the result of a new probe.
  auto merged = [](std::string_view published, std::string_view fresh) {
    return json::write_compact(platform::sms::merge_probe_status(*json::parse(published), *json::parse(fresh)));
  };
  // A store that is still readable does not push a watching reader back to "readable"; the
  // reader's status and its counts stay.
  EXPECT_EQ(merged(R"({"status":"watching","counts":{"n":3}})", R"({"available":true,"status":"readable"})"),
            R"({"available":true,"counts":{"n":3},"status":"watching"})");
  // When the probe finds no store, its status replaces the published one.
  EXPECT_EQ(merged(R"({"status":"needs_ai"})", R"({"available":false,"status":"not_found"})"),
            R"({"available":false,"status":"not_found"})");
  // A published status such as "other" gives way to the probe's. The counts do not: 1 was
  // published and 2 probed, and 1 remains.
  EXPECT_EQ(merged(R"({"status":"other","counts":1})", R"({"available":true,"status":"readable","counts":2})"),
            R"({"available":true,"counts":1,"status":"readable"})");
  // The same merge, now through the action. No store is found for this home, so "watching" gives
  // way to "not_found" while the counter stays, and the alert flag is lowered as well.
  core().runtime().lock_anyway()->sms = *json::parse(R"({"status":"watching","counts":{"n":1}})");
  platform::native::set_sms_code_alerts_allowed(true);
  EXPECT_EQ(text(run("recheck_sms", "{}")), "ok null");
  EXPECT_EQ(json::write_compact(core().runtime().lock_anyway()->sms),
            R"({"available":false,"counts":{"n":1},"message":")" + std::string(platform::sms::kNotFoundMessage) +
                R"(","status":"not_found"})");
  EXPECT_FALSE(platform::native::sms_code_alerts_allowed());
}

TEST(SmsRecheck, ReportsTheStoreItFinds) {
  // mkdtemp writes the final name over the X characters, so it needs a buffer it may change. The
  // path copies the name out of it.
  std::string pattern = "/tmp/tovu-recheck-home-XXXXXX";
  const std::filesystem::path home = ::mkdtemp(pattern.data());
  { testing::ChatDb chat(home); }
  // The ChatDb above lived in a block of its own, so the test's object is already gone when the
  // action opens the store it left in this directory.
  platform::sms::override_home(home);
  core().runtime().lock_anyway()->sms = *json::parse(R"({"status":"watching","counts":{"n":2}})");
  EXPECT_EQ(text(run("recheck_sms", "{}")), "ok null");
  // Copies the state, and the lock is released at the end of this statement.
  const json::Value sms = core().runtime().lock_anyway()->sms;
  EXPECT_EQ(json::write_compact(sms),
            R"({"available":true,"counts":{"n":2},"format":"plain_text_and_known_typedstream","message":")"
            "本地信息存储可只读访问；尚不代表短信转发或接收已验证。"
            R"(","services":["SMS","RCS"],"status":"watching"})");
  // Taken back before the directory is deleted, or later tests would look for the store in a home
  // that no longer exists.
  platform::sms::override_home(std::nullopt);
  std::filesystem::remove_all(home);
}

// Only the text varies while batch_id stays "b-1", so two calls with different texts give the same
// id with different contents. The start in 2099 keeps a plan from falling due during the run. The
// text is pasted in unescaped.
std::string batch(std::string_view text) {
  return R"({"batch":{"version":1,"batch_id":"b-1","anchors":{},"plans":[{"key":"k","title":"t","text":")" +
         std::string(text) + R"(","schedule":{"kind":"interval","start_at":"2099-01-01T08:00:00+08:00",)" +
         R"("every_minutes":60},"end":{"count":3}}]}})";
}

TEST(ReminderActions, SingleReminderPreviewAndBatchOnce) {
  // A minute ahead, so the time is still in the future when the action checks it.
  const std::int64_t at = domain::model::now_ms() + 60'000;
  // The 90 letters are padded with spaces: the text keeps all 90 without the padding, the title is
  // cut to 80.
  auto made = run("create_reminder", R"({"text":"  )" + std::string(90, 'r') + R"(  ","at":)" + std::to_string(at) + "}");
  ASSERT_TRUE(made) << made.error().message;
  EXPECT_EQ(field(*made, "kind"), R"("reminder")");
  EXPECT_EQ(field(*made, "text"), "\"" + std::string(90, 'r') + "\"");
  EXPECT_EQ(field(*made, "title"), "\"" + std::string(80, 'r') + "\"");
  // 31,622,400,000 ms are 366 days. Added to a time already a minute ahead, they land beyond the
  // year that is allowed.
  EXPECT_EQ(text(run("create_reminder", R"({"text":"x","at":)" + std::to_string(at + 31'622'400'000) + "}")),
            "err 请选择未来一年内的提醒时间");

  // A batch that does not validate is still a successful preview; the reason comes back as
  // validation_error in the answer.
  auto invalid = run("preview_reminder_batch", R"({"batch":{"version":2,"batch_id":"b","anchors":{},"plans":[]}})");
  ASSERT_TRUE(invalid) << invalid.error().message;
  EXPECT_TRUE(invalid->find("validation_error")->is_string());
  auto preview = run("preview_reminder_batch", batch("drink"));
  ASSERT_TRUE(preview) << preview.error().message;
  EXPECT_EQ(preview->find("preview")->as_array()->size(), 1u);
  EXPECT_TRUE((*preview->find("preview")->as_array())[0].find("next_at")->is_integer());

  auto first = run("create_reminder_batch", batch("drink"));
  ASSERT_TRUE(first) << first.error().message;
  ASSERT_EQ(first->as_array()->size(), 1u);
  // Sending the same batch again returns the first answer unchanged, so a client may repeat it.
  // The same batch_id with another text is a conflict.
  auto second = run("create_reminder_batch", batch("drink"));
  ASSERT_TRUE(second) << second.error().message;
  EXPECT_EQ(json::write_compact(*second), json::write_compact(*first));
  EXPECT_EQ(text(run("create_reminder_batch", batch("eat"))), "err IDEMPOTENCY_CONFLICT: 同一 batch_id 的内容已改变");
  auto plans = run("get_reminder_plans", "{}");
  ASSERT_TRUE(plans) << plans.error().message;
  // One plan after a preview, two equal batches and a refused one: only the first creation stored
  // anything. The count also needs this test to run before others that create plans.
  EXPECT_EQ(plans->as_array()->size(), 1u);

  const std::string id = *(*first->as_array())[0].find("id")->as_string();
  // Left open after "action":, so each call adds the action and the closing brace.
  const std::string by_id = R"({"id":")" + id + R"(","action":)";
  auto paused = run("reminder_plan_action", by_id + R"("pause"})");
  ASSERT_TRUE(paused) << paused.error().message;
  // Pausing a paused plan changes nothing, so its revision stays at 2, the number the first pause
  // gave it.
  auto again = run("reminder_plan_action", by_id + R"("pause"})");
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(field(*again, "revision"), field(*paused, "revision"));
  EXPECT_EQ(field(*paused, "revision"), "2");
  const std::string plan = R"({"key":"k","title":"t2","text":"drink more","schedule":{"kind":"interval",)"
                           R"("start_at":"2099-01-01T08:00:00+08:00","every_minutes":60},"end":{"count":3}})";
  // Revision 1 is what an editor opened before the pause would still hold. It is refused so that
  // it can't overwrite the newer state; the same edit with revision 2 goes through.
  EXPECT_EQ(text(run("update_reminder_plan", R"({"id":")" + id + R"(","plan":)" + plan + R"(,"revision":1})")),
            "err 计划已更新，请关闭编辑后重新打开");
  auto edited = run("update_reminder_plan", R"({"id":")" + id + R"(","plan":)" + plan + R"(,"revision":2})");
  ASSERT_TRUE(edited) << edited.error().message;
  EXPECT_EQ(field(*edited, "title"), R"("t2")");
  EXPECT_EQ(text(run("reminder_plan_action", by_id + R"("cancel"})")).substr(0, 3), "ok ");
  // Cancelling is final: the plan can't be resumed.
  EXPECT_EQ(text(run("reminder_plan_action", by_id + R"("resume"})")), "err 计划操作无效");
  EXPECT_EQ(text(run("reminder_plan_action", R"({"id":"nothing","action":"pause"})")), "err Query returned no rows");
}

// The fingerprint is the SHA-256 of the record's text form, whose fields follow the order of the
// table. Reordering the table would change the fingerprint of a batch whose content is the same.
TEST(ReminderActions, TheBatchFingerprintHashesTheTextFormInDeclaredOrder) {
  const json::Value params = *json::parse(batch("drink"));
  auto decoded = domain::record::from_value(*params.find("batch"), domain::reminders::batch_table());
  ASSERT_TRUE(decoded) << decoded.error().message;
  const std::string text_form = domain::record::to_text(*decoded, domain::reminders::batch_table());
  // In alphabetical order "anchors" would come first, so this beginning shows that the declared
  // order is used.
  EXPECT_TRUE(text_form.starts_with(R"({"version":1,"batch_id":"b-1")")) << text_form;
  EXPECT_EQ(domain::reminders::batch_fingerprint(*decoded), digest::sha256_hex(text_form));
}

// A keyed write over the socket leaves its operation, linked to what it made.
TEST(ReminderActions, AKeyedBatchLeavesItsOperationRecord) {
  auto& server = ControlServer::get();
  // The lambda is called on the spot and run() blocks until its coroutine ends, which keeps the
  // captured references valid. Inside it the ASSERT macros can't be used, because they leave with
  // a plain return; an EXPECT followed by co_return takes their place.
  server.run([&]() -> asio::awaitable<void> {
    auto connected = co_await client::connect(server.data_dir(), "gui");
    EXPECT_TRUE(connected.has_value());
    if (!connected) co_return;
    std::string params = batch("stretch");
    // Gives the batch an id of its own, since "b-1" is used by the test above with a different
    // text and would be a conflict.
    params.replace(params.find("b-1"), 3, "b-2");
    // The last argument is the key of the write. The answer then carries an operation, whose id is
    // used below to fetch the record.
    auto made = co_await client::call(*connected, "create_reminder_batch", *json::parse(params), "batch-key-1");
    EXPECT_TRUE(made.has_value()) << (made ? "" : made.error().message);
    if (!made) co_return;
    EXPECT_EQ(*made->find("operation")->find("state"), json::Value("succeeded"));
    json::Object by_id;
    by_id["id"] = *made->find("operation")->find("id");
    auto record = co_await client::call(*connected, "operations.get", json::Value(std::move(by_id)));
    EXPECT_TRUE(record.has_value()) << (record ? "" : record.error().message);
    if (!record) co_return;
    const std::string written = json::write_compact(*record);
    // Searches the record's whole text for the link, so the check does not depend on where in the
    // record it sits.
    EXPECT_NE(written.find(R"("kind":"reminder_plan")"), std::string::npos) << written;
  }());
}

// An address is put into the settings first, so its absence from the answer means it was held back
// and not merely unset.
TEST(SettingsActions, SaveAnswersWithoutTheCalendarAddressAndWaitsForTheListener) {
  core().settings().lock_anyway()->calendar_ics_url = "https://cal.example/x.ics";
  auto saved = run("update_settings", R"({"patch":{"merge_window_seconds":30}})");
  ASSERT_TRUE(saved) << saved.error().message;
  EXPECT_EQ(saved->find("calendar_ics_url"), nullptr);
  EXPECT_EQ(text(run("update_settings", R"({"patch":1})")),
            "err INVALID_PARAMS: Invalid action parameters: patch: must be an object");

  // Shortened so that the failing case ends quickly. The setting outlives this test and is put
  // back in its last line.
  actions::set_listener_wait(std::chrono::milliseconds(300));
  asio::io_context io;
  // Port 0 lets the system choose a free port, and the open acceptor holds it while the cases use
  // its number.
  asio::ip::tcp::acceptor listener(io, asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), 0));
  const std::uint16_t port = listener.local_endpoint().port();
  const std::string patch = R"({"patch":{"server":{"enabled":true,"host":"127.0.0.1","port":)" + std::to_string(port) + "}}}";
  {
    // The test plays the listener's part by writing its state by hand. The block releases the lock
    // before the update runs, because the action has to read this same state.
    auto runtime = core().runtime().lock_anyway();
    runtime->api_bound.reset();
    runtime->api_running = false;
    runtime->api_error = "address in use";
  }
  EXPECT_EQ(text(run("update_settings", patch)), "err 设置已保存，但监听尚未生效：address in use");
  // The error concerns the listener only: the new port is saved all the same, as the message says.
  EXPECT_EQ(core().settings().lock_anyway()->server.port, port);
  {
    auto runtime = core().runtime().lock_anyway();
    // Now the bound host and port are those the patch asks for and the listener is running, so the
    // same request succeeds.
    runtime->api_bound = std::make_pair(std::string("127.0.0.1"), port);
    runtime->api_running = true;
    runtime->api_error.reset();
  }
  EXPECT_EQ(text(run("update_settings", patch)).substr(0, 4), "ok {");
  listener.close();
  {
    auto runtime = core().runtime().lock_anyway();
    runtime->api_bound.reset();
    runtime->api_running = false;
  }
  // With the server switched off, nothing bound and nothing running is the state asked for, so the
  // save succeeds.
  EXPECT_EQ(text(run("update_settings", R"({"patch":{"server":{"enabled":false}}})")).substr(0, 4), "ok {");
  actions::set_listener_wait(std::chrono::milliseconds(22'000));
}

TEST(SettingsActions, MuteWorksWhileHistoryIsLockedAndOtherSavesDoNot) {
  // A lock made with a hash closes the history until it is replaced by the default one below; left
  // in place it would block the tests that follow.
  core().runtime().lock_anyway()->history = app::history::HistoryLock(std::string("hash"));
  EXPECT_EQ(text(run("set_muted", R"({"muted":false})")), "ok null");
  // The same flag as in the call above, but through the general save, which is refused while the
  // history is locked.
  EXPECT_EQ(text(run("update_settings", R"({"patch":{"muted":false}})")), "err 请先解锁历史消息");
  core().runtime().lock_anyway()->history = app::history::HistoryLock();
  // A direct dispatch carries no revision, so the action can't tell whether the caller has seen
  // the current settings and refuses.
  EXPECT_EQ(text(run("clear_environment_override", R"({"variable":"TOVU_API_PORT"})")),
            "err CONFIGURATION_CONFLICT: Read settings before changing an override");
}

// Takes the whole refresh state under one lock, so running, results and pending belong to the same
// moment. As text it can be searched for an id and printed when a check fails.
std::string refresh_json() {
  auto runtime = core().runtime().lock_anyway();
  json::Object state;
  state["running"] = runtime->refresh.running;
  json::Object results;
  for (const auto& [id, note] : runtime->refresh.results) results[id] = note;
  state["results"] = std::move(results);
  json::Array pending;
  for (const auto& id : runtime->refresh.pending) pending.emplace_back(id);
  state["pending"] = std::move(pending);
  return json::write_compact(json::Value(std::move(state)));
}

TEST(CheckAndSpeak, StartsOneRefreshThatTheWorkersFinish) {
  auto check = [](std::string_view session) {
    auto started = ControlServer::get().run(app::core::refresh::check_and_speak(core(), *json::parse(session)));
    return started ? std::string("ok") : "err " + started.error().message;
  };
  // Only an explicit false counts as unlocked. A missing member, the number 0 and a null session
  // are treated like a locked computer.
  for (std::string_view session : {R"({"locked":true})", "{}", R"({"locked":0})", "null"}) {
    EXPECT_EQ(check(session), "err 请先解锁电脑") << session;
  }
  // Only enabled sources take part; a webhook needs no check.
  auto sources = ControlServer::get().run(core().db().sources());
  ASSERT_TRUE(sources);
  std::string hook;
  std::string mail;
  // A copy, changed and then saved back. Earlier tests may have left several sources, so the first
  // webhook and the first mail source are enabled and the others of those kinds disabled; other
  // kinds are left alone.
  for (auto source : *sources) {
    if (source.kind != "webhook" && source.kind != "mail") continue;
    source.enabled = source.kind == "webhook" ? hook.empty() : mail.empty();
    if (source.kind == "mail" && source.enabled) {
      source.config["host"] = "imap.example";
      source.config["username"] = "u";
    }
    // Remembering the id also makes the string non-empty, which is what disables the next source
    // of the same kind.
    if (source.enabled) (source.kind == "webhook" ? hook : mail) = source.id;
    ASSERT_TRUE(ControlServer::get().run(core().db().save_source(source, std::nullopt)));
  }
  // When no mail source is left over, as when this test runs alone, one is made, because the
  // refresh needs a source that a worker must report on.
  if (mail.empty()) {
    const std::string id = made_source("mail");
    auto source = ControlServer::get().run(core().db().source(id))->value();
    source.enabled = true;
    ASSERT_TRUE(ControlServer::get().run(core().db().save_source(source, std::nullopt)));
    mail = id;
  }
  // Kept as the outdated number: the start raises the generation by one, and both values are used
  // for reports below.
  const std::uint64_t generation = core().check_generation();
  ASSERT_EQ(check(R"({"locked":false})"), "ok");
  EXPECT_EQ(core().check_generation(), generation + 1);
  EXPECT_EQ(*ControlServer::get().run(core().db().meta_value("backlog_pending")), std::optional<std::string>("true"));
  const std::string started = refresh_json();
  EXPECT_NE(started.find(R"("running":true)"), std::string::npos) << started;
  EXPECT_NE(started.find("\"" + mail + "\""), std::string::npos) << started;
  // A webhook has no worker to wait for, so its note is there as soon as the refresh starts.
  // Without a webhook source there is nothing to look for.
  if (!hook.empty()) {
    EXPECT_NE(started.find(app::core::refresh::kWebhookChecked), std::string::npos) << started;
  }
  const std::string id = core().runtime().lock_anyway()->refresh.id;
  // A second start while one runs changes nothing.
  ASSERT_EQ(check(R"({"locked":false})"), "ok");
  EXPECT_EQ(core().runtime().lock_anyway()->refresh.id, id);
  EXPECT_EQ(core().check_generation(), generation + 1);
  // The reports of the workers end it; a stale generation counts for nothing.
  core().finish_activity("stale", mail, generation, false);
  // The report carried the generation from before the start, so the mail source is still awaited.
  EXPECT_TRUE(core().runtime().lock_anyway()->refresh.running);
  {
    std::vector<std::string> pending;
    {
      auto runtime = core().runtime().lock_anyway();
      // The ids are copied and the lock released before the reports are made, since these update
      // the same refresh state that is being read.
      pending.assign(runtime->refresh.pending.begin(), runtime->refresh.pending.end());
    }
    // The last argument marks a failure, set for the mail source alone. It ends up among the
    // errors and still counts as finished, so one failing source does not keep the refresh
    // running.
    for (const auto& source : pending) core().finish_activity("done", source, generation + 1, source == mail);
  }
  // Holds the lock until the test ends, so no action may be run after this line.
  auto runtime = core().runtime().lock_anyway();
  EXPECT_FALSE(runtime->refresh.running);
  EXPECT_TRUE(runtime->refresh.completed_at.has_value());
  EXPECT_EQ(runtime->refresh.results[mail], "done");
  EXPECT_TRUE(runtime->refresh.errors.contains(mail));
}

TEST(SampleActions, SubmitSampleRemembersTheLastSample) {
  auto first = run("submit_sample", R"({"text":"first"})");
  ASSERT_TRUE(first) << first.error().message;
  auto second = run("submit_sample", R"({"text":"second"})");
  ASSERT_TRUE(second) << second.error().message;
  EXPECT_EQ(field(*second, "kind"), R"("speak")");
  // Two samples were submitted and the stored id is that of the second: the newer one replaces the
  // older.
  EXPECT_EQ(*ControlServer::get().run(core().db().meta_value("sample_job_id")),
            std::optional<std::string>(*second->find("id")->as_string()));
  auto spoken = run("submit_speech", R"({"text":"hello"})");
  ASSERT_TRUE(spoken) << spoken.error().message;
  EXPECT_EQ(field(*spoken, "source_id"), R"("local-ui")");
}

TEST(CameraPreview, StoppingThePreviewLetsAutomaticChecksRunAgain) {
  {
    // Sets the flags by hand, so no camera is needed. The block ends the lock before the action
    // has to change the same state.
    auto runtime = core().runtime().lock_anyway();
    runtime->camera_preview_open = true;
    runtime->camera_preview_starting = true;
  }
  EXPECT_EQ(text(run("stop_camera_preview", R"({"session_id":"s"})")), "ok null");
  auto runtime = core().runtime().lock_anyway();
  EXPECT_FALSE(runtime->camera_preview_open);
  EXPECT_FALSE(runtime->camera_preview_starting);
}

}  // namespace
}  // namespace tovu::control::dispatch

namespace tovu::control::dispatch {
namespace {

// Over the socket: the client that sets the password keeps its access, any
// other connection is locked until it unlocks with that password.
TEST(HistoryActions, ThePasswordLocksOtherConnectionsUntilTheyUnlock) {
  auto& server = ControlServer::get();
  server.run([&]() -> asio::awaitable<void> {
    auto owner = co_await client::connect(server.data_dir(), "gui");
    // A second connection to the same server, whose access must not follow from what the first one
    // does.
    auto other = co_await client::connect(server.data_dir());
    EXPECT_TRUE(owner && other);
    if (!owner || !other) co_return;
    const std::string password = "八个汉字的密码呀";  // 8 characters, 24 bytes
    json::Object set;
    set["password"] = password;
    // The same params are used again for the unlock below, so both calls carry an identical
    // password.
    auto configured = co_await client::call(*owner, "configure_history_password", json::Value(set), "pw-1");
    EXPECT_TRUE(configured.has_value()) << (configured ? "" : configured.error().message);
    // The connection that set the password reads on without unlocking.
    auto mine = co_await client::call(*owner, "get_reminder_plans", json::Value::object());
    EXPECT_TRUE(mine.has_value()) << (mine ? "" : mine.error().message);
    auto refused = co_await client::call(*other, "get_reminder_plans", json::Value::object());
    EXPECT_FALSE(refused.has_value());
    if (!refused) {
      // The refusal comes before the action answers and is recognised by the code at the start of
      // its message.
      EXPECT_TRUE(refused.error().message.starts_with("history_locked")) << refused.error().message;
    }
    json::Object wrong;
    wrong["password"] = "not the password";
    auto denied = co_await client::call(*other, "unlock_history", json::Value(wrong), "unlock-1");
    EXPECT_FALSE(denied.has_value());
    // A new key makes this a request of its own and not a repeat of the failed attempt.
    auto unlocked = co_await client::call(*other, "unlock_history", json::Value(set), "unlock-2");
    EXPECT_TRUE(unlocked.has_value()) << (unlocked ? "" : unlocked.error().message);
    auto theirs = co_await client::call(*other, "get_reminder_plans", json::Value::object());
    EXPECT_TRUE(theirs.has_value()) << (theirs ? "" : theirs.error().message);
    json::Object clear;
    clear["password"] = "";
    // The owner takes the lock off again, because it would otherwise stay in force for the tests
    // that follow; the last check confirms this on the core itself.
    auto removed = co_await client::call(*owner, "configure_history_password", json::Value(clear), "pw-2");
    EXPECT_TRUE(removed.has_value()) << (removed ? "" : removed.error().message);
  }());
  EXPECT_FALSE(core().runtime().lock_anyway()->history.enabled());
}

}  // namespace
}  // namespace tovu::control::dispatch

namespace tovu::control::dispatch {
namespace {

// Over the socket, where the request carries the revision it read.
TEST(SettingsActions, ClearingAnOverrideChecksTheRevisionThenSavesWithoutIt) {
  auto& server = ControlServer::get();
  auto store = *storage::env_file::global();
  // Puts an override into the env file so that there is something to clear.
  ASSERT_TRUE(store->set_value("TOVU_API_PORT", "18765", false));
  server.run([&]() -> asio::awaitable<void> {
    auto connected = co_await client::connect(server.data_dir(), "gui");
    EXPECT_TRUE(connected.has_value());
    if (!connected) co_return;
    // The revision a client would have read; it is taken straight from the database.
    auto revision = co_await core().db().settings_revision();
    EXPECT_TRUE(revision.has_value());
    if (!revision) co_return;
    json::Object params;
    params["variable"] = "TOVU_API_PORT";
    // A revision that is not the current one must be refused, and the override must still be there
    // afterwards.
    auto stale = co_await client::call(*connected, "clear_environment_override", json::Value(params), "override-1",
                                       *revision + 5);
    EXPECT_FALSE(stale.has_value());
    if (!stale) {
      EXPECT_TRUE(stale.error().message.starts_with("configuration_conflict")) << stale.error().message;
    }
    EXPECT_EQ(store->file_value("TOVU_API_PORT"), std::optional<std::string>("18765"));
    // The same request under another key and with the right revision: the variable leaves the
    // file.
    auto cleared = co_await client::call(*connected, "clear_environment_override", json::Value(params),
                                         "override-2", *revision);
    EXPECT_TRUE(cleared.has_value()) << (cleared ? "" : cleared.error().message);
    EXPECT_FALSE(store->file_value("TOVU_API_PORT").has_value());
    auto after = co_await core().db().settings_revision();
    // Clearing counts as a settings change, so the revision moves on and a client still holding
    // the old one has to read again.
    EXPECT_TRUE(after && *after > *revision);
  }());
}

}  // namespace
}  // namespace tovu::control::dispatch
