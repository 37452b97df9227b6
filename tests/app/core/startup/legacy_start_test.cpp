// A core started on the data directory of an earlier version, with the
// legacy credential move switched on: the configuration files are written
// from the database, the credentials of the earlier application move into
// .env, the face profile with them, the calendar address leaves the
// settings, and the history password stays in force. The session host
// reports a locked desktop session here, so a password unlock is refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "TovuNative/keychain_registry.h"
#include "app/core/core.h"
#include "app/core/workers.h"
#include "app/history.h"
#include "app/host/core_options.h"
#include "app/host/session_host.h"
#include "base/context/context.h"
#include "base/json/parse.h"
#include "base/uuid.h"
#include "base/runtime/runtime.h"
#include "platform/native/language.h"
#include "storage/config_file.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/env_file/store.h"
#include "storage/face/profile.h"
#include "storage/paths.h"
#include "storage/private_files.h"
#include "support/capture.h"

namespace tovu::app::core {
namespace {

namespace keychain = native::keychain;

std::string profile_of(std::size_t samples) {
  std::vector<storage::face::Embedding> all(samples);
  for (std::size_t i = 0; i < samples; ++i) all[i][i] = 1.0f;
  return *storage::face::encode_profile(all);
}

class LegacyStart : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/tovu-legacy-XXXXXX";
    dir_ = new std::filesystem::path(::mkdtemp(pattern));
    std::filesystem::permissions(*dir_, std::filesystem::perms::owner_all);
    ASSERT_TRUE(storage::paths::set_service_data_dir(*dir_));
    auto env = storage::env_file::EnvStore::open(*dir_, {}, {});
    ASSERT_TRUE(env);
    ASSERT_TRUE(storage::env_file::set_global(*env));
    ASSERT_TRUE(storage::private_files::directory(*dir_ / "logs"));
    runtime_ = ::tovu::runtime::Runtime::create()->release();

    // What the earlier version left: settings with a calendar address and a
    // history password in the database, credentials in the old keychain.
    {
      auto opened = storage::db::Database::open_profile(*dir_);
      ASSERT_TRUE(opened) << opened.error().message;
      auto settings = ::tovu::runtime::block_on(*runtime_, opened->load_settings());
      ASSERT_TRUE(settings);
      settings->calendar_ics_url = "webcal://calendar.example.test/team.ics";
      settings->output_language = "en";
      ASSERT_TRUE(::tovu::runtime::block_on(*runtime_, opened->save_settings(*settings, std::nullopt, false, false)));
      auto hash = history::hash_password("旧密码-12345678");
      ASSERT_TRUE(hash);
      ASSERT_TRUE(::tovu::runtime::block_on(
          *runtime_, opened->set_meta_value(std::string(storage::db::kHistoryPasswordHashKey), *hash)));
      // A mail draft of the layout without setup attempts.
      ASSERT_TRUE(::tovu::runtime::block_on(
          *runtime_, opened->set_meta_value(
                         "mail_draft:legacybox",
                         R"({"source":{"id":"legacybox","name":"Box","kind":"mail","enabled":false,)"
                         R"("sensitivity":"normal","summary_enabled":false,"token_hint":null,)"
                         R"("config":{"secret_env":"TOVU_MAIL_LEGACYBOX_PASSWORD"},"created_at":1},"state":"failed"})")));
    }
    keychain::put_test_item(keychain::kSecretService, "summary", {.data = "legacy-summary-key"});
    keychain::put_test_item(keychain::kIdentityService, keychain::kIdentityAccount, {.data = profile_of(2)});

    auto [sender, receiver] = app::make_shutdown();
    (void)receiver;
    host_ = new std::shared_ptr<host::SessionHost>(
        std::make_shared<host::SessionHost>(platform::launch::LaunchSpec{}, sender, false));
    (*host_)->set_session_probe([] { return json::Value::object(); });  // no "locked": locked
    log_ = new testing::LogCapture();
    host::CoreOptions options{.data_dir = *dir_,
                              .resources_dir = *dir_,
                              .log_dir = *dir_ / "logs",
                              .host = *host_,
                              .legacy_credential_migration = true};
    auto started = ::tovu::runtime::block_on(*runtime_, Core::start(std::move(options)));
    ASSERT_TRUE(started) << started.error().message;
    core_ = new std::shared_ptr<Core>(std::move(*started));
  }

  static inline std::filesystem::path* dir_ = nullptr;
  static inline ::tovu::runtime::Runtime* runtime_ = nullptr;
  static inline std::shared_ptr<host::SessionHost>* host_ = nullptr;
  static inline std::shared_ptr<Core>* core_ = nullptr;
  static inline testing::LogCapture* log_ = nullptr;
};

TEST_F(LegacyStart, TheEarlierVersionsDataMovesToItsNewPlaces) {
  ASSERT_TRUE(core_);
  Core& core = **core_;
  const auto files = core.db().config_files();
  ASSERT_TRUE(files);
  EXPECT_TRUE(std::filesystem::exists(*dir_ / "config.toml"));
  EXPECT_EQ(files->env()->file_value("TOVU_SUMMARY_API_KEY"), std::optional<std::string>("legacy-summary-key"));
  EXPECT_EQ(files->env()->file_value("TOVU_CALENDAR_ICS_URL"),
            std::optional<std::string>("https://calendar.example.test/team.ics"));
  EXPECT_EQ(core.settings().lock_anyway()->calendar_ics_url, "");
  auto stored = ::tovu::runtime::block_on(*runtime_, core.db().load_settings());
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->calendar_ics_url, "");
  const auto lines = log_->lines();
  auto logged = [&](std::string_view marker) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(marker) != std::string::npos; });
  };
  EXPECT_TRUE(logged("LEGACY_CALENDAR_ICS_MIGRATED"));
  EXPECT_FALSE(logged("LEGACY_MIGRATION_PENDING"));

  // The old draft is an interrupted attempt of its own now.
  auto drafts = ::tovu::runtime::block_on(*runtime_, core.db().drafts());
  ASSERT_TRUE(drafts);
  ASSERT_EQ(drafts->size(), 1u);
  auto draft = json::parse(drafts->front());
  ASSERT_TRUE(draft);
  EXPECT_EQ(*draft->find("state"), json::Value("interrupted"));
  EXPECT_TRUE(uuid::parse_hyphenated(*draft->find("setup_id")->as_string()));

  // Read after the move: the profile the move brought, and the UI language.
  {
    auto state = core.runtime().lock_anyway();
    EXPECT_TRUE(state->presence.enrolled);
    EXPECT_EQ(state->presence.identity_samples, 2u);
    EXPECT_TRUE(state->history.enabled());
  }
  EXPECT_EQ(platform::native::ui_language(), "en");

  // The workers start in their order (presence, delivery, summary,
  // translation, retention, live SMS, automation), one handle each; the
  // test ends them.
  const auto workers = spawn_workers(*core_);
  EXPECT_EQ(workers.size(), 10u);
  for (const auto& worker : workers) {
    EXPECT_FALSE(worker.is_finished());
    worker.abort();
  }
  // The core lives to the program's end: the storage work the workers
  // queued runs to its end first, before the program's statics go.
  for (const auto& worker : workers) (void)worker.join_blocking();
  (void)core.db().call_blocking([](storage::db::Connection&) -> Result<void> { return {}; });
}

TEST_F(LegacyStart, APasswordUnlockIsRefusedWhileTheHostReportsALockedSession) {
  ASSERT_TRUE(core_);
  Core& core = **core_;
  auto call = std::make_shared<const context::Call>([] {
    context::Call c;
    c.session.id = *uuid::generate_v4();
    return c;
  }());
  auto answer = ::tovu::runtime::block_on(*runtime_, history::unlock_with_password(core, "旧密码-12345678"),
                                  context::resume_hook(call));
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().message, "系统状态已改变，请重新解锁");
  auto face = ::tovu::runtime::block_on(
      *runtime_,
      history::unlock_with_face(core,
                                []() -> boost::asio::awaitable<json::Value> {
                                  json::Object owner;
                                  owner.emplace("outcome", "owner");
                                  owner.emplace("applied", true);
                                  co_return json::Value(std::move(owner));
                                }),
      context::resume_hook(call));
  ASSERT_FALSE(face);
  EXPECT_EQ(face.error().message, "未完成本人识别，请重试或使用密码");

  (*host_)->set_session_probe([] {
    json::Value unlocked = json::Value::object();
    unlocked["locked"] = false;
    return unlocked;
  });
  answer = ::tovu::runtime::block_on(*runtime_, history::unlock_with_password(core, "旧密码-12345678"),
                             context::resume_hook(call));
  EXPECT_TRUE(answer) << answer.error().message;
}

}  // namespace
}  // namespace tovu::app::core
