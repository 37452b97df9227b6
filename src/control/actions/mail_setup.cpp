// The mail editor's setup row: refusals that depend on the environment
// (the environment-managed mailbox, a code the launch environment gives),
// then the setup flow, then what its outcome means for the running
// service: the source's status text, a switched-off source retired, and a
// change signal once the draft was saved.
#include <algorithm>
#include <optional>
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
#include "integrations/mail/connection.h"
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

// The refusal of what the caller must mend in the draft or the code that
// the setup refused, naming the field and its rule; nothing for any other
// failure. `with_code`: the request gave a code, which is never repeated.
std::optional<Answer> draft_fault(std::string_view failure, const domain::model::jobs::Source& draft,
                                  bool with_code) {
  namespace setup = app::mail_setup;
  if (failure == setup::kNotMailEditor) {
    if (draft.kind != domain::model::jobs::source_kind::mail) {
      return refused_params("draft.kind: must be `mail` (`" + draft.kind + "` given)");
    }
    return refused_params("draft.id: names a source that is not a mailbox");
  }
  if (failure == setup::kInvalidDraftId) return refused_params("draft.id: a new mailbox's id must be a UUID");
  if (failure == setup::kInvalidConfig) return refused_mail_config("draft.config", draft.config);
  if (auto config = domain::model::jobs::MailConfig::from_value(draft.config)) {
    config->id = draft.id;
    if (auto fault = integrations::mail::config_fault(*config); fault && failure == fault->text) {
      return refused_params("draft.config." + std::string(fault->field) + ": " + std::string(fault->rule));
    }
  }
  if (failure == setup::kNameTooLong) {
    return refused_params("draft.name: must be at most " + std::to_string(setup::kMaxNameCharacters) +
                          " characters");
  }
  if (failure == setup::kNameMissing) return refused_params("draft.name: must not be blank");
  if (failure == setup::kCodeInvalid && with_code) {
    return refused_params("password: must be at most " + std::to_string(setup::kMaxCodeBytes) +
                          " bytes on one line");
  }
  return std::nullopt;
}

}  // namespace

Task<Answer> mail_setup(Core& core, params::MailSetupParams params) {
  if (auto refused = guard(core)) co_return *refused;
  if (params.save && params.draft.id == kEnvironmentMailbox && environment_mailbox_present()) {
    co_return failed(kEnvironmentManaged);
  }
  const bool with_code = !text::trim(params.password).empty();
  if (params.save && with_code) {
    auto refused = co_await refuse_launch_code(core, params.draft.id);
    if (refused) co_return std::move(*refused);
  }
  const domain::model::jobs::Source draft = params.draft;
  auto result = co_await app::mail_setup::save_and_activate(core, std::move(params.draft), std::move(params.password),
                                                            params.save);
  if (!result) {
    if (auto fault = draft_fault(result.error().message, draft, with_code)) co_return std::move(*fault);
    co_return failed(result.error());
  }
  const std::string& source_id = draft.id;
  const bool enabled = draft.enabled;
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
