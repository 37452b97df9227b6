// The core's connection tests end to end: the AI summary service and the
// speech providers on loopback fakes, the proof records in the database and
// the change signal, on the test core.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>

#include "app/core/connection_tests.h"
#include "app/core/core.h"
#include "app/core/sources.h"
#include "base/digest.h"
#include "base/json/parse.h"
#include "core_fixture.h"
#include "storage/config_file.h"
#include "domain/spoken/speech_prompt.h"
#include "integrations/mail/password.h"
#include "integrations/services/parse_summary.h"
#include "integrations/services/speech/credentials.h"
#include "storage/db/credentials/save.h"
#include "storage/db/credentials/state.h"
#include "storage/secrets/minimax.h"
#include "storage/secrets/signatures.h"
#include "support/audio_fixtures.h"
#include "support/fakes/chat_fake.h"
#include "support/fakes/http_server.h"

namespace tovu::app::core {
namespace {

using testing::CoreHarness;
using testing::fakes::ChatFake;
using testing::fakes::HttpServer;
using testing::fakes::Reply;

// Valid because source_ids repeats the ID of the one event in test_content(); a reply further down
// that names "other" is refused.
constexpr const char* kGoodSummary = R"({"summary":"测试记录已收到。","source_ids":["tovu-connection-test"]})";

// Blocks until the core has answered. Leaving out source_id passes nullopt, which the kinds that
// need an ID refuse.
Result<std::string> test(std::string kind, std::optional<std::string> source_id = std::nullopt) {
  auto& h = CoreHarness::get();
  return h.run(h.core().test_connection(std::move(kind), std::move(source_id)));
}

// Saves the settings through the core as well as putting them in force. The ASSERT leaves only
// this helper, so the calling test runs on after a failure.
void update(const std::string& text) {
  auto& h = CoreHarness::get();
  auto updated = h.run(h.core().update_settings(*json::parse(text)));
  ASSERT_TRUE(updated) << updated.error().message;
}

// Edits the settings in force (a save would pin the key to its old address).
template <class F>
void configure(F edit) {
  auto& h = CoreHarness::get();
  // The lock is a temporary that lives until the end of this statement, so the edit runs under it
  // and must not lock the settings again.
  edit(*h.core().settings().lock_anyway());
}

std::uint64_t change_count() {
  auto& h = CoreHarness::get();
  // A counter that tests read before and after a step: a higher number means that a change was
  // signalled, an equal one that none was.
  return h.core().delivery_wake().version();
}

std::optional<std::string> meta(const std::string& key) {
  auto& h = CoreHarness::get();
  auto value = h.run(h.core().db().meta_value(key));
  // A missing row and a failed read both come back as nullopt, but the failed read also fails the
  // test. A row holding an empty string is a value of its own, which the proof checks rely on.
  EXPECT_TRUE(value);
  return value ? *value : std::nullopt;
}

TEST(CoreConnectionTest, KindsThatNameNoTestAndPreviewIdsAreRefusedFirst) {
  testing::fakes::clear_proxy_environment();
  // test() gets no source ID here, so the first three fail on their kind and the last two on the
  // ID they lack.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"minimax_custom", "未知连接类型"},
      {"", "未知连接类型"},
      {"Summary", "未知连接类型"},
      {"voice_preview_stop", "Invalid preview ID"},
      {"mail", "缺少邮箱来源"},
  };
  for (const auto& [kind, text] : cases) {
    auto answer = test(kind);
    ASSERT_FALSE(answer) << kind;
    EXPECT_EQ(answer.error().message, text) << kind;
  }
  auto bad_id = test("voice_preview_stop", "not-a-uuid");
  ASSERT_FALSE(bad_id);
  EXPECT_EQ(bad_id.error().message, "Invalid preview ID");
  // The ID is accepted in braces, and stopping a preview that was never started still answers
  // "stopped": the UUID is new, so nothing runs under it.
  auto stopped = test("voice_preview_stop", "{" + uuid::hyphenated(*uuid::generate_v4()) + "}");
  ASSERT_TRUE(stopped) << stopped.error().message;
  EXPECT_EQ(*stopped, "stopped");
}

// Takes any audio and says it has finished at the first question, so a preview completes without
// sound or waiting.
class EndingPlayer final : public voice_preview::PreviewPlayer {
 public:
  Result<void> prepare(std::vector<std::uint8_t>, std::string, float) override { return {}; }
  Result<void> resume(bool) override { return {}; }
  void stop_now() override {}
  Result<bool> finished() override { return true; }
};

TEST(CoreConnectionTest, AVoicePreviewKindGoesToThePreviewWithItsTargetAndId) {
  auto& h = CoreHarness::get();
  std::vector<std::string> phrases;
  voice_preview::PreviewSpeech speech;
  // Hands the given settings back with a fixed key, so the preview does not depend on the keys the
  // core holds.
  speech.resolve_credentials = [](const domain::model::settings::Settings& settings) {
    return Result<voice_preview::PreviewSpeech::Credentials>(
        voice_preview::PreviewSpeech::Credentials{settings.speech, "preview-secret", settings});
  };
  // Records what was asked and returns the phrase's own bytes as the audio, which EndingPlayer
  // never looks at. The parameters are values because a coroutine can outlive its caller's
  // arguments.
  speech.synthesize = [&phrases](voice_preview::PreviewSpeech::Credentials, std::string language,
                                 std::string phrase) -> boost::asio::awaitable<Result<std::vector<std::uint8_t>>> {
    phrases.push_back(language + ":" + phrase);
    co_return std::vector<std::uint8_t>(phrase.begin(), phrase.end());
  };
  speech.new_player = [] { return Result<std::shared_ptr<voice_preview::PreviewPlayer>>(std::make_shared<EndingPlayer>()); };
  speech.screen_locked = [] { return false; };
  connection_tests::Clients clients;
  clients.preview = speech;
  h.core().set_connection_clients(clients);
  auto answer = test("voice_preview_lang_en", uuid::hyphenated(*uuid::generate_v4()));
  // The clients go back before the first check that can end the test: the core outlives it, and
  // synthesize refers to the local phrases.
  h.core().set_connection_clients({});
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ(*answer, "completed");
  // The target lang_en reaches the synthesiser as language en, once, with the fixed English
  // phrase.
  EXPECT_EQ(phrases, std::vector<std::string>{"en:Hello, this is TOVU."});
}

TEST(CoreConnectionTest, SummaryTestsSendTheFixedEventAndPromptAndCheckTheReply) {
  // A proxy set in the environment could take the requests away from the loopback server.
  testing::fakes::clear_proxy_environment();
  ChatFake main;  // the fallback reuses the main key, so it lives at the same address
  // A full copy, so the last statement can put back every field the test changes.
  const auto before = *CoreHarness::get().core().settings().lock_anyway();
  configure([&](auto& settings) {
    settings.summary.base_url = main.base_url();
    settings.summary.style = "concise";
    settings.summary.fallback_enabled = true;
    settings.summary.fallback_model = "backup-model";
    settings.summary.fallback_base_url = main.base_url();
    // An address recorded for the key would tie the key to it; without one the key may go to the
    // fake's address.
    settings.summary.credential_origin.reset();
    settings.summary.fallback_reuse_key = true;
    settings.output_language = "en";
  });

  main.answer(ChatFake::completion(kGoodSummary));
  auto passed = test("summary");
  ASSERT_TRUE(passed) << passed.error().message;
  EXPECT_EQ(*passed, "Summary provider returned a valid summary with its source ID");
  auto requests = main.requests();
  ASSERT_EQ(requests.size(), 1u);
  // The system prompt is three texts joined in this order: speech prompt, language rule, style
  // rule. The fallback test below differs only in the first.
  const std::string unknown_prompt = domain::spoken::speech_prompt(domain::spoken::event_kinds({""}), true);
  EXPECT_EQ(requests[0].system_prompt, unknown_prompt + std::string(connection_tests::language_rule("en")) +
                                           std::string(connection_tests::style_rule("concise")));
  EXPECT_EQ(requests[0].user_content,
            R"({"events":[{"body":"This is a test record. No user data is included.","id":"tovu-connection-test",)"
            R"("source":"TOVU local test","title":"Connection test"}]})");

  // The main model fails in a way that allows the fallback, which answers well.
  main.answer(Reply::text(503, "down"));
  // Replies are used in the order they are queued: the 503 goes to the main model, this one to the
  // fallback.
  main.answer(ChatFake::completion(kGoodSummary));
  passed = test("summary");
  ASSERT_TRUE(passed) << passed.error().message;
  requests = main.requests();
  // One request from the first pass, then the 503 and the fallback: 1 + 2 = 3, so the fallback's
  // request is at index 2.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[2].model, "backup-model");

  // A reply that names another event, and one the spoken-length rule refuses.
  main.answer(ChatFake::completion(R"({"summary":"好。","source_ids":["other"]})"));
  // The reply parses, but "other" is not the ID that was sent, so the test fails on its sources.
  auto unknown = test("summary");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().message, integrations::services::kSummaryUnknownSources);

  // The fallback test goes straight to the fallback model with the webhook
  // rule and 512 completion tokens, and takes no length check of its own.
  main.answer(ChatFake::completion(kGoodSummary));
  auto fallback = test("summary_fallback");
  ASSERT_TRUE(fallback) << fallback.error().message;
  EXPECT_EQ(*fallback, "Fallback summary provider returned a valid summary with its source ID");
  requests = main.requests();
  // Three so far, one for the unknown source and one for this test make 5: the reply with the
  // wrong source led to no fallback request.
  ASSERT_EQ(requests.size(), 5u);
  EXPECT_EQ(requests[4].model, "backup-model");
  EXPECT_EQ(requests[4].system_prompt,
            domain::spoken::speech_prompt(domain::spoken::event_kinds({"webhook"}), true) +
                std::string(connection_tests::language_rule("en")) +
                std::string(connection_tests::style_rule("concise")));
  auto body = json::parse(requests[4].http.body);
  ASSERT_TRUE(body);
  const json::Value* limit = body->find("max_tokens");
  // The limit may be sent under either name; the value is what counts.
  if (limit == nullptr) limit = body->find("max_completion_tokens");
  ASSERT_TRUE(limit);
  EXPECT_EQ(limit->as_i64(), std::optional<std::int64_t>(512));

  // A key the provider refuses: no fallback for it, and the test says so
  // in its own words, not the provider's.
  main.answer(Reply::text(401, R"({"error":{"message":"Incorrect API key provided: sk-wr***"}})"));
  auto refused = test("summary");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "AI服务认证失败，请检查密钥或权限");
  // Five before and one now: after a 401 no second request goes out, though the fallback is still
  // enabled.
  EXPECT_EQ(main.requests().size(), 6u);

  configure([](auto& settings) { settings.summary.fallback_enabled = false; });
  // Switched off, the fallback is refused although its model and address are still filled in.
  auto off = test("summary_fallback");
  ASSERT_FALSE(off);
  EXPECT_EQ(off.error().message, "请先开启回退模型并填写模型标识");
  EXPECT_EQ(main.unanswered(), 0u);
  configure([&](auto& settings) { settings = before; });
}

TEST(CoreConnectionTest, TheOpenAiSpeechTestSignalsAndClearsOnlyItsOwnBillingBlock) {
  testing::fakes::clear_proxy_environment();
  auto& h = CoreHarness::get();
  HttpServer server;
  const auto mp3 = testing::mp3_tone();
  const auto before_settings = *h.core().settings().lock_anyway();
  configure([&](auto& settings) {
    settings.speech.openai.base_url = server.base_url();
    settings.speech.openai.reuse_summary_credentials = true;  // the summary key, at the summary's address
    // Both services must share this address, or the reused key would not be given to the speech
    // service.
    settings.summary.base_url = server.base_url();
    settings.summary.credential_origin.reset();
    settings.speech.openai.credential_origin.reset();
  });
  // Finds the fingerprint of the account that the speech test will use. The provider is set on a
  // copy, so the settings in force keep theirs, and a failure gives an empty string that the
  // length check below catches.
  auto resolved = h.run([](Core& core) -> boost::asio::awaitable<std::string> {
    auto settings = *core.settings().lock_anyway();
    settings.speech.provider = "openai";
    auto credentials = integrations::services::speech::resolve_credentials(settings, core.speech_reader());
    co_return credentials ? credentials->fingerprint : std::string();
  }(h.core()));
  ASSERT_EQ(resolved.size(), 64u);

  // A block under a made-up account, of the same length as a real fingerprint.
  h.core().runtime().lock_anyway()->tts_billing_blocked = std::pair{std::string(64, 'a'), std::string("额度不足")};
  server.push(Reply::text(200, std::string(mp3.begin(), mp3.end())));
  auto before = change_count();
  auto passed = test("tts_openai");
  ASSERT_TRUE(passed) << passed.error().message;
  EXPECT_EQ(*passed, "OpenAI TTS returned valid MP3 audio (" + std::to_string(mp3.size()) + " bytes)");
  EXPECT_GT(change_count(), before);
  EXPECT_TRUE(h.core().runtime().lock_anyway()->tts_billing_blocked);  // another account's block stays

  // Now the block carries the fingerprint of the account under test, so a pass removes it.
  h.core().runtime().lock_anyway()->tts_billing_blocked = std::pair{resolved, std::string("额度不足")};
  server.push(Reply::text(200, std::string(mp3.begin(), mp3.end())));
  ASSERT_TRUE(test("tts_openai"));
  EXPECT_FALSE(h.core().runtime().lock_anyway()->tts_billing_blocked);

  server.push(Reply::text(401, R"({"error":{"message":"bad key"}})"));
  before = change_count();
  auto refused = test("tts_openai");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "语音服务认证失败，请检查 API Key 或权限");
  EXPECT_GT(change_count(), before);  // a failed test signals too
  configure([&](auto& settings) { settings = before_settings; });
}

// A provider's failure in a test's words: what went wrong and what to do,
// by the test's kind; the provider's own answer never comes through.
TEST(CoreConnectionTest, ProviderFailuresBecomeWordsThatSayWhatToDo) {
  using connection_tests::Kind;
  // The kind chooses how the service is named, the failure text chooses the advice. A 502 and a
  // 408 get the same text about trying again later, while a 404 and a 400 keep their number in it.
  // The minimax_site and mail rows pass through unchanged, as does the summary row about the
  // missing key.
  const struct {
    Kind kind;
    std::string failure;
    std::string words;
  } cases[] = {
      {Kind::summary, "Provider returned HTTP 401", "AI服务认证失败，请检查密钥或权限"},
      {Kind::summary_fallback, "Provider returned HTTP 403", "AI服务认证失败，请检查密钥或权限"},
      {Kind::summary, "Provider returned HTTP 429", "AI服务额度不足或请求过频，请检查额度后重试"},
      {Kind::summary, "Provider returned HTTP 502", "AI服务暂时不可用，请稍后重试"},
      {Kind::summary, "Provider returned HTTP 408", "AI服务暂时不可用，请稍后重试"},
      {Kind::summary, "Provider returned HTTP 404", "AI服务找不到这个地址或模型（HTTP 404），请检查服务地址和模型"},
      {Kind::summary, "Provider returned HTTP 400", "AI服务拒绝了这次请求（HTTP 400），请检查服务地址和模型"},
      {Kind::summary, "Provider request timed out", "AI服务没有按时回复，请检查网络后重试"},
      {Kind::summary, "Could not connect to provider; check its URL and network connection",
       "无法连接AI服务，请检查地址和网络"},
      {Kind::summary, "Provider returned invalid JSON", "AI服务的回复无法读取，请确认服务地址是 OpenAI 兼容接口"},
      {Kind::summary, "Summary API key is not configured", "Summary API key is not configured"},
      {Kind::tts_openai, "OpenAI TTS 认证失败（HTTP 401）", "语音服务认证失败，请检查 API Key 或权限"},
      {Kind::minimax, "Provider returned HTTP 401", "语音服务认证失败，请检查 API Key 或权限"},
      {Kind::minimax_site, "Provider returned HTTP 429", "Provider returned HTTP 429"},
      {Kind::mail, "Provider returned HTTP 401", "Provider returned HTTP 401"},
  };
  for (const auto& c : cases) {
    const std::string words = connection_tests::provider_failure_words(c.kind, c.failure);
    EXPECT_EQ(words, c.words) << c.failure;
    // Every one of them is answered to the client as it is.
    if (words != c.failure) {
      // A new wording has to be known to fixed_failure as well, or it would not come back
      // unchanged here.
      EXPECT_EQ(connection_tests::fixed_failure(words), words) << words;
    }
  }
}

TEST(CoreSpeechCredentials, TheActiveAccountIsReadUnderTheConfigurationLock) {
  auto& h = CoreHarness::get();
  auto& core = h.core();
  const auto before = *core.settings().lock_anyway();
  configure([](auto& settings) {
    settings.speech.provider = "openai";
    settings.speech.openai.reuse_summary_credentials = true;
    settings.summary.credential_origin.reset();
    settings.speech.openai.credential_origin.reset();
  });
  const auto reader = core.speech_reader();
  // Worked out before the configuration lock is taken, from the same settings and reader the core
  // has.
  auto expected_fingerprint =
      integrations::services::speech::active_account_fingerprint(*core.settings().lock_anyway(), reader);

  // A settings writer holds configuration_lock: the reads wait for it.
  auto held = core.configuration_lock().try_lock();
  ASSERT_TRUE(held);
  std::promise<std::string> read;
  auto future = read.get_future();
  // A second thread has to read, because this one holds the lock and would wait for itself.
  std::thread reader_thread([&] {
    auto credentials = ::tovu::runtime::block_on(h.runtime(), core.speech_credentials());
    read.set_value(credentials ? credentials->key : "error: " + credentials.error().message);
  });
  // No answer within 200 ms is taken to mean that the read is waiting for the lock.
  EXPECT_EQ(future.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  // Must come before get() and join(): the reader can only finish once the lock is free.
  held.reset();
  // With the summary credentials reused, the speech key is the summary key of the launch
  // environment.
  EXPECT_EQ(future.get(), CoreHarness::launch().at("TOVU_SUMMARY_API_KEY"));
  reader_thread.join();
  EXPECT_EQ(h.run(core.speech_account_fingerprint()), expected_fingerprint);

  // Without a key the fingerprint still answers, the credentials do not.
  configure([](auto& settings) { settings.speech.openai.reuse_summary_credentials = false; });
  // Reuse was the only way to a key here, so resolving now fails.
  auto missing = h.run(core.speech_credentials());
  EXPECT_FALSE(missing);
  EXPECT_EQ(h.run(core.speech_account_fingerprint()).size(), 64u);
  configure([&](auto& settings) { settings = before; });
}

TEST(CoreConnectionTest, MiniMaxTestsRecordTheirVoiceProof) {
  testing::fakes::clear_proxy_environment();
  auto& h = CoreHarness::get();
  HttpServer server;
  const auto mp3 = testing::mp3_tone();
  // The audio travels as hex text inside the JSON, so the tone's bytes are encoded before they go
  // in.
  const std::string answer = R"({"base_resp":{"status_code":0,"status_msg":"success"},"data":{"status":2,"audio":")" +
                             digest::hex_lower(mp3) + R"("},"extra_info":{"audio_format":"mp3"}})";
  const std::string url = server.base_url() + "/v1/t2a_v2";
  // The slot name comes from the URL, so the key has to be saved for this server's address before
  // a test can send it.
  auto slot = storage::secrets::minimax_origin_slot(url);
  ASSERT_TRUE(slot) << slot.error().message;
  storage::db::credentials::CredentialSave save;
  save.name = *slot;
  save.value = "mm-key";
  auto saved = h.run(h.core().db().save_credential(save));
  ASSERT_TRUE(saved) << saved.error().message;
  update(R"({"speech":{"provider":"minimax","base_url":")" + url + R"("}})");

  auto settings = *h.core().settings().lock_anyway();
  // Worked out after the update, because the name of the proof's row depends on the settings.
  auto key = sources::voice_proof_key(settings);
  ASSERT_TRUE(key) << key.error().message;
  // Computed from both the speech settings and the key, which is what a pass is expected to
  // record.
  const std::string signature = storage::secrets::voice_test_signature(settings.speech, "mm-key");

  server.push(Reply::json(answer));
  auto before = change_count();
  auto passed = test("minimax");
  ASSERT_TRUE(passed) << passed.error().message;
  EXPECT_EQ(meta(*key), signature);
  EXPECT_GT(change_count(), before);
  // Shows that the key saved in the slot is the one that was sent.
  EXPECT_EQ(server.requests().at(0).header("authorization"), "Bearer mm-key");

  // A failed test of the configured endpoint empties the proof.
  server.push(Reply::text(500, "no"));
  EXPECT_FALSE(test("minimax"));
  // Empty, not missing: the row stays and the earlier signature is gone.
  EXPECT_EQ(meta(*key), std::optional<std::string>(""));

  // A site test: "original" is the configured endpoint here; a pass writes
  // the proof and signals nothing.
  server.push(Reply::json(answer));
  before = change_count();
  auto site = test("minimax_original");
  ASSERT_TRUE(site) << site.error().message;
  EXPECT_EQ(meta(*key), signature);
  EXPECT_EQ(change_count(), before);

  // The China site has no key here: refused before any request, the proof unchanged.
  const auto requests = server.requests().size();
  auto china = test("minimax_cn");
  ASSERT_FALSE(china);
  EXPECT_EQ(server.requests().size(), requests);
  EXPECT_EQ(meta(*key), signature);

  // Puts the shared core back on the system provider for whatever test runs next.
  update(R"({"speech":{"provider":"system"}})");
}

TEST(CoreConnectionTest, TheMailTestRecordsItsProofThroughTheMailClient) {
  auto& h = CoreHarness::get();
  auto& core = h.core();
  auto unknown = test("mail", "no-such-source");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().message, "来源不存在");
  auto not_mail = test("mail", "local-ui");
  ASSERT_FALSE(not_mail);
  // A source that is no mailbox gets no row at all, unlike the empty proof a mailbox gets below.
  EXPECT_FALSE(meta("mail_test:local-ui"));

  std::vector<std::pair<std::string, std::string>> calls;
  connection_tests::Clients clients;
  // Takes the place of the IMAP connection: it notes the source ID and password it was given and
  // passes every time.
  clients.mail_test = [&calls](domain::model::jobs::MailConfig config,
                               std::string password) -> boost::asio::awaitable<Result<std::string>> {
    calls.emplace_back(config.id, password);
    co_return std::string("IMAP 连接测试通过");
  };
  core.set_connection_clients(clients);

  auto save_mail = [&](std::string id, std::string secret_env) {
    domain::model::jobs::MailConfig mail;
    // Copied, because id is still needed further down, where it is moved into the source.
    mail.id = id;
    mail.host = "imap.example.test";
    mail.port = 993;
    mail.username = "owner@example.test";
    mail.secret_env = std::move(secret_env);
    // With this mode the password is the value of the variable named in secret_env.
    mail.credential_mode = "reference";
    domain::model::jobs::Source source;
    source.id = std::move(id);
    source.kind = "mail";
    source.name = "Test";
    source.enabled = true;
    source.sensitivity = "normal";
    source.config = mail.to_value();
    auto saved = h.run(core.db().save_source(source, std::nullopt));
    EXPECT_TRUE(saved) << saved.error().message;
    // The stored form of the config, which the signature at the end is computed from; a failed
    // save gives a default value.
    return saved ? saved->config : json::Value();
  };

  // A mailbox whose variable holds nothing: the empty proof, a change, the lookup's text.
  save_mail("mail-nopass", "TOVU_MAIL_NOPASS_PASSWORD");
  // An earlier proof is there first, so the empty string below shows that it was overwritten.
  ASSERT_TRUE(h.run(core.db().set_meta_value("mail_test:mail-nopass", "earlier")));
  auto before = change_count();
  auto missing = test("mail", "mail-nopass");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, integrations::mail::kReferenceMissing);
  // The password lookup fails first, so the mail client is never called.
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(meta("mail_test:mail-nopass"), std::optional<std::string>(""));
  EXPECT_GT(change_count(), before);

  // A mailbox whose password variable the launch environment holds.
  const json::Value config = save_mail("mail-test", "TOVU_LOCAL_API_TOKEN");
  auto passed = test("mail", "mail-test");
  ASSERT_TRUE(passed) << passed.error().message;
  EXPECT_EQ(*passed, "IMAP 连接测试通过");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].second, CoreHarness::launch().at("TOVU_LOCAL_API_TOKEN"));
  const auto files = core.db().config_files();
  // The signature takes the revision key, the stored config and the password that reached the
  // client, so all three have to agree with what the core used.
  EXPECT_EQ(meta("mail_test:mail-test"),
            sources::mail_test_signature(files->revision_key(), config, calls[0].second));
  // The client refers to the local calls and must be gone before the test returns.
  core.set_connection_clients({});
}

}  // namespace
}  // namespace tovu::app::core
