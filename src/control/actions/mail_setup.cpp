// The mail editor's setup row: refusals that depend on the environment
// (the environment-managed mailbox, a code the launch environment gives),
// then the setup flow, then what its outcome means for the running
// service: the source's status text, a switched-off source retired, and a
// change signal once the draft was saved.
#include <algorithm>
#include <string>
#include <utility>

#include "app/core/core.h"
#include "app/core/sources.h"
#include "app/mail_setup/mail_setup.h"
#include "base/log.h"
#include "base/text/unicode.h"
#include "control/actions/mail_source.h"
#include "domain/model/jobs/mail_config.h"
#include "domain/model/jobs/source.h"
#include "storage/env_file/store.h"

namespace tovu::control::actions {

namespace {

constexpr std::string_view kEnvironmentMailbox = "mail-env";
constexpr std::string_view kEnvironmentHost = "TOVU_IMAP_HOST";
constexpr std::string_view kEnvironmentManaged =
    "此邮箱由环境配置管理；可以测试草稿，请通过 TOVU_IMAP_* 配置修改正式连接";
constexpr std::string_view kLaunchCode = "授权码由启动环境提供，请在启动环境中修改";
constexpr std::string_view kVerified = "配置已验证，等待新连接";
constexpr std::string_view kDisabled = "已停用";

bool environment_mailbox_present() {
  auto store = storage::env_file::global();
  return store && (*store)->get(kEnvironmentHost).has_value();
}

// A new code for a source whose variable the launch environment sets
// would be shadowed by it.
Task<std::optional<Answer>> refuse_launch_code(Core& core, const std::string& source_id) {
  auto sources = co_await core.db().sources();
  if (!sources) co_return failed(sources.error());
  auto found = std::ranges::find(*sources, source_id, &domain::model::jobs::Source::id);
  if (found == sources->end()) co_return std::nullopt;
  auto config = domain::model::jobs::MailConfig::from_value(found->config);
  if (!config) co_return failed(app::mail_setup::kInvalidExistingConfig);
  auto store = storage::env_file::global();
  if (!store) co_return failed(store.error());
  if ((*store)->origin(config->secret_env) == storage::env_file::kProcessEnv) co_return failed(kLaunchCode);
  co_return std::nullopt;
}

}  // namespace

Task<Answer> mail_setup(Core& core, params::MailSetupParams params) {
  if (auto refused = guard(core)) co_return *refused;
  if (params.save && params.draft.id == kEnvironmentMailbox && environment_mailbox_present()) {
    co_return failed(kEnvironmentManaged);
  }
  if (params.save && !text::trim(params.password).empty()) {
    auto refused = co_await refuse_launch_code(core, params.draft.id);
    if (refused) co_return std::move(*refused);
  }
  const std::string source_id = params.draft.id;
  const bool enabled = params.draft.enabled;
  auto result = co_await app::mail_setup::save_and_activate(core, std::move(params.draft), std::move(params.password),
                                                            params.save);
  if (!result) co_return failed(result.error());
  if (result->activated) {
    core.runtime().lock_anyway()->mail[source_id] = std::string(enabled ? kVerified : kDisabled);
    if (!enabled) {
      auto retired = co_await app::core::sources::retire_source(core, source_id);
      if (!retired) log::warn("MAIL_DISABLE_OUTPUT_PENDING; details redacted");
    }
  }
  if (result->saved) core.changed();
  co_return result->to_value();
}

}  // namespace tovu::control::actions
