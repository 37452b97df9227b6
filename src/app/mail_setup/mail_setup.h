// The mail editor's one write path: a draft of a mail source with a new
// authorization code (possibly blank) is either tested read-only against
// its server and nothing is stored (`save` false), or saved as a setup
// attempt, its new code stored as a managed credential, tested, and
// published in place of the live source only when the test passed and
// nothing changed meanwhile. Until then the live source keeps working.
//
//   auto result = co_await save_and_activate(core, draft, password, true);
//   result->to_value()   // {"saved","activated","success","message"}
//
// A failure is a plain refusal (validation, storage, secret store); a
// result reports a finished test or save, also a failed test. After a
// publication the core's credentials change with revocation, so live
// connections of the old configuration break and reconnect.
#ifndef TOVU_APP_MAIL_SETUP_MAIL_SETUP_H_
#define TOVU_APP_MAIL_SETUP_MAIL_SETUP_H_

#include <boost/asio/awaitable.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"
#include "domain/model/jobs/source.h"

namespace tovu::app::core {
class Core;
}  // namespace tovu::app::core
namespace tovu::storage::db {
class Database;
}  // namespace tovu::storage::db

namespace tovu::app::mail_setup {

inline constexpr std::string_view kNotMailEditor = "此来源不可通过邮箱编辑器修改";
inline constexpr std::string_view kInvalidDraftId = "邮箱草稿标识无效";
inline constexpr std::string_view kInvalidConfig = "邮箱配置无效";
inline constexpr std::string_view kInvalidExistingConfig = "现有邮箱配置无效";
inline constexpr std::string_view kNameTooLong = "邮箱名称最多80个字符";
inline constexpr std::string_view kNameMissing = "请填写邮箱名称或账号";
inline constexpr std::string_view kCodeMissing = "请填写授权码或引用已配置的环境变量";
inline constexpr std::string_view kCodeNotConfigured = "授权码未配置";
inline constexpr std::string_view kCodeInvalid = "邮箱授权码长度或格式无效";
inline constexpr std::string_view kCredentialInvalid = "凭据引用无效";
inline constexpr std::string_view kCannotFingerprint = "无法校验草稿";
inline constexpr std::string_view kSupersededBeforeTest = "此草稿已被较新的保存或取消取代；原连接保持不变。";
inline constexpr std::string_view kSavedNotActive = "草稿已保存，未生效；原连接保持不变。";
inline constexpr std::string_view kSupersededAfterTest = "此草稿已被较新的保存取代；原连接保持不变。";
inline constexpr std::string_view kCodeChanged = "草稿已保存，但凭据在测试期间发生变化；原连接保持不变，请重试。";
inline constexpr std::string_view kPublishFailed = "连接验证成功，但草稿未生效：";
inline constexpr std::string_view kActivated = "配置已保存并通过只读验证，新的接收设置已生效。";

inline constexpr std::size_t kMaxNameCharacters = 80;
inline constexpr std::size_t kMaxCodeBytes = 32768;

struct MailSetupResult {
  bool saved = false;      // the draft is the source's current draft
  bool activated = false;  // the draft replaced the live source
  bool success = false;    // test passed, or saved and activated
  std::string message;

  json::Value to_value() const;  // keys in the order above
  bool operator==(const MailSetupResult&) const = default;
};

boost::asio::awaitable<Result<MailSetupResult>> save_and_activate(core::Core& core,
                                                                  domain::model::jobs::Source draft,
                                                                  std::string password, bool save);

// One run of the owned-credential clean-up; a failure is only logged.
boost::asio::awaitable<void> cleanup_credentials(const storage::db::Database& db);
// A present source of another kind than "mail".
bool is_not_mail(const std::optional<domain::model::jobs::Source>& source);
// The lower-case hex SHA-256 of a value; a failure passes through.
Result<std::string> fingerprint_value(Result<std::string> value);

}  // namespace tovu::app::mail_setup

#endif  // TOVU_APP_MAIL_SETUP_MAIL_SETUP_H_
