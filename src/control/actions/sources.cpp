// The source actions that need only the source store: making a source and
// the access token of an API source. Editing and deleting a source also
// stop its jobs through the core, which this build lacks (their rows answer
// the unavailable text).
#include <utility>

#include "app/core/core.h"
#include "base/text/unicode.h"
#include "base/uuid.h"
#include "control/actions/actions.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/mail_config.h"
#include "domain/model/jobs/source.h"
#include "storage/db/tokens.h"
#include "storage/secrets/secrets.h"

namespace tovu::control::actions {

namespace {

namespace kinds = domain::model::jobs::source_kind;
using domain::model::jobs::Source;

constexpr std::string_view kSmsId = "local-sms";

std::string token_hint(std::string_view token) {
  return std::string(token.substr(token.size() < 4 ? 0 : token.size() - 4));
}

// The stored source, or the store's text ("来源不存在" for none).
Task<std::expected<Source, std::string>> stored_source(Core& core, std::string id) {
  auto source = co_await core.db().source(std::move(id));
  if (!source) co_return std::unexpected(source.error().message);
  if (!*source) co_return std::unexpected(std::string("来源不存在"));
  co_return std::move(**source);
}

}  // namespace

Task<Answer> create_source(Core& core, params::CreateSourceParams params) {
  if (auto refused = guard(core)) co_return *refused;
  const std::string_view kind = params.kind;
  const bool known = kind == kinds::sms || kind == kinds::mail || kind == kinds::webhook ||
                     kind == kinds::notification;
  if (!known || text::trim(params.name).empty()) co_return failed("请选择来源类型并填写名称");
  Source source;
  if (kind == kinds::sms) {
    auto sources = co_await core.db().sources();
    if (!sources) co_return failed(sources.error().message);
    for (const auto& existing : *sources) {
      if (existing.kind == kinds::sms) co_return failed("短信来源已添加，请编辑现有来源");
    }
    source.id = std::string(kSmsId);
  } else {
    auto id = uuid::generate_v4_hyphenated();
    if (!id) co_return failed(id.error().message);
    source.id = std::move(*id);
  }
  std::optional<std::string> token;
  if (kind == kinds::webhook) {
    auto made = storage::db::new_token();
    if (!made) co_return failed(made.error().message);
    token = std::move(*made);
    source.token_hint = token_hint(*token);
  }
  if (kind == kinds::mail) {
    domain::model::jobs::MailConfig mail;
    mail.id = source.id;
    source.config = mail.to_value();
  } else if (kind == kinds::webhook) {
    source.config = json::Value::object();
    source.config["debounce_enabled"] = false;
  } else {
    source.config = json::Value::object();
  }
  source.name = std::move(params.name);
  source.kind = std::move(params.kind);
  source.sensitivity = "normal";
  source.created_at = domain::model::now_ms();
  auto saved = co_await core.db().save_source(std::move(source), token);
  if (!saved) co_return failed(saved.error().message);
  core.changed();
  json::Object answer;
  answer["source"] = saved->to_value();
  answer["token"] = token ? json::Value(*token) : json::Value(nullptr);
  co_return json::Value(std::move(answer));
}

Task<Answer> rotate_source_token(Core& core, params::IdParams params) {
  if (auto refused = guard(core)) co_return *refused;
  auto source = co_await stored_source(core, std::move(params.id));
  if (!source) co_return failed(source.error());
  if (source->kind != kinds::webhook) co_return failed("只有接口来源使用令牌");
  if (const auto* mode = source->config.find("token_mode"); mode && mode->as_string() &&
                                                          *mode->as_string() == "reference") {
    co_return failed("此来源令牌由环境变量提供，不能在界面静默替换");
  }
  auto token = storage::db::new_token();
  if (!token) co_return failed(token.error().message);
  source->token_hint = token_hint(*token);
  auto saved = co_await core.db().save_source(std::move(*source), *token);
  if (!saved) co_return failed(saved.error().message);
  core.changed();
  json::Object answer;
  answer["token"] = std::move(*token);
  co_return json::Value(std::move(answer));
}

Task<Answer> get_source_token(Core& core, params::IdParams params) {
  if (auto refused = guard(core)) co_return *refused;
  auto source = co_await stored_source(core, params.id);
  if (!source) co_return failed(source.error());
  if (source->kind != kinds::webhook) co_return failed("此来源不使用访问令牌");
  const auto* variable = source->config.find("token_env");
  std::optional<std::string> value;
  if (variable && variable->as_string()) value = storage::secrets::environment_secret(*variable->as_string());
  if (!value) co_return failed("旧令牌未保留明文，请从原调用工具取回；现有连接不受影响");
  auto hashes = co_await core.db().source_token_hashes();
  if (!hashes) co_return failed(hashes.error().message);
  const std::string hash = storage::db::token_hash(*value);
  for (const auto& [id, stored] : *hashes) {
    if (stored != hash) continue;
    if (id != params.id) break;
    json::Object answer;
    answer["token"] = std::move(*value);
    co_return json::Value(std::move(answer));
  }
  co_return failed("已保存令牌与来源不一致，请检查来源配置");
}

}  // namespace tovu::control::actions
