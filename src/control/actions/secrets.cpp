// The secret and credential actions: storing or removing one provider key
// (bound to the service origin the client saw) or the calendar address,
// the one-time legacy migration and the retry of one legacy item.
#include <exception>
#include <expected>
#include <string>
#include <utility>

#include "base/context/context.h"
#include "app/core/core.h"
#include "app/core/sources.h"
#include "app/scheduler/calendar/tick.h"
#include "base/text/unicode.h"
#include "control/actions/actions.h"
#include "platform/face/identity.h"
#include "domain/calendar_ics/address.h"
#include "domain/model/speech/openai.h"
#include "integrations/calendar_ics/cache.h"
#include "integrations/calendar_ics/document.h"
#include "storage/config_file.h"
#include "storage/db/credentials/save.h"
#include "storage/db/credentials/state.h"
#include "storage/env_file/store.h"
#include "storage/legacy_credentials/migration.h"
#include "storage/secrets/minimax.h"

namespace tovu::control::actions {

namespace {

using domain::model::speech::OpenAiSpeechSettings;

// True for an empty text as well as for blanks alone. A missing value is a different case, which
// secrets treats as a removal.
bool blank(std::string_view text) { return text::trim(text).empty(); }

// These keys are tied to one service origin. Each name here also has its own settings field in
// after_save, so a new name needs a branch there, or its binding would not reach the running
// settings.
bool origin_bound(std::string_view name) {
  return name == "summary" || name == "summary_fallback" || name == "tts_openai";
}

// These names take a separate path in secrets, where the origin is worked out from the service URL
// configured for the name.
bool minimax_name(std::string_view name) {
  return name == "minimax" || name == "minimax_custom" || name == "minimax_global" || name == "minimax_cn";
}

// What the caller must mend in a calendar address the check refused, by the
// check's failure. The address is a secret: it is never repeated.
std::string calendar_fault(std::string_view failure) {
  namespace ics = domain::calendar_ics;
  // Failures are told apart by comparing their text with the constants of the check, and a text
  // that matches none falls through to the general answer at the end.
  if (failure == ics::kTooLong) {
    return "value: must be at most " + std::to_string(ics::kMaxAddressBytes) + " bytes without control characters";
  }
  if (failure == ics::kScheme) return "value: must be an https:// or webcal:// address (http:// only on this computer)";
  if (failure == ics::kNoHost) return "value: must name a host";
  return "value: must be a URL";
}

// The refusal of a calendar link whose download `failure` ended the check.
std::string calendar_refusal(std::string_view failure) {
  namespace calendar = app::scheduler::calendar;
  namespace document = integrations::calendar_ics;
  // This prefix is both recognised and cut off: a failure made of it and 404 leaves 404 for the
  // new sentence. The cut counts bytes, as size() does, so the Chinese characters need no special
  // care.
  constexpr std::string_view kStatus = "日历订阅返回状态码 ";
  std::string words;
  if (failure == document::kNotCalendar) {
    words = "这个链接返回的不是日历（ICS），链接未保存。请粘贴日历服务提供的 ICS 直链。";
  } else if (failure == document::kIncompleteCalendar) {
    words = "这个链接返回的日历不完整，链接未保存。请确认它是完整的 ICS 直链后重试。";
  } else if (failure == calendar::kUnreachable) {
    words = "无法连接这个日历链接，链接未保存。请检查网络和链接后重试。";
  } else if (failure == calendar::kRedirected) {
    words = "这个日历链接会跳转到别处，链接未保存。请填写跳转后的 https:// ICS 直链。";
  } else if (failure == calendar::kTooLarge) {
    words = "这个日历超过 4MB 上限，链接未保存。请改用范围更小的日历链接。";
  } else if (failure.starts_with(kStatus)) {
    words = "这个日历链接返回状态码 " + std::string(failure.substr(kStatus.size())) + "，链接未保存。请检查链接是否仍然有效。";
  } else {
    // An unrecognised failure gets a general sentence and its own text is not repeated.
    words = "无法读取这个日历链接，链接未保存。请稍后重试。";
  }
  return std::string(kCalendarRefusal) + words;
}

// After a save or removal: the running settings learn the binding, the
// calendar cache goes, the workers hear of the new credential and a
// billing block of the old key ends.
void after_save(Core& core, std::string_view name, bool removing_or_set,
                const std::optional<std::string>& bound_origin) {
  // The flag is false only for a blank value, which leaves the binding as it was. On a removal
  // bound_origin is empty, so the assignments below clear the binding.
  if (origin_bound(name) && removing_or_set) {
    {
      // The inner block ends the settings lock before core.changed() runs, so the announcement is
      // not made while the lock is held.
      auto settings = core.settings().lock_anyway();
      if (name == "summary") settings->summary.credential_origin = bound_origin;
      if (name == "summary_fallback") settings->summary.fallback_credential_origin = bound_origin;
      if (name == "tts_openai") settings->speech.openai.credential_origin = bound_origin;
    }
    core.changed();
  }
  if (name == "calendar_ics" && removing_or_set) {
    bool had_address = false;
    {
      auto settings = core.settings().lock_anyway();
      // Remembered before the clearing, so that a change is announced only if the settings really
      // held an address. The field is cleared on a save as well as on a removal.
      had_address = !settings->calendar_ics_url.empty();
      settings->calendar_ics_url.clear();
    }
    if (had_address) core.changed();
    // A document cached for the old address must not stand for the new one.
    integrations::calendar_ics::clear_cache();
    // The workers are woken after the cache is cleared; in the other order a woken worker could
    // still find the old document.
    core.wake_source_workers();
  }
  core.credentials_changed(true);
  core.runtime().lock_anyway()->tts_billing_blocked.reset();
}

}  // namespace

// Turns a missing origin into a failure. A success holds a string, and secrets relies on that when
// it dereferences as_string().
Answer require_origin(const std::optional<std::string>& origin) {
  if (!origin) return failed("无效的服务地址来源");
  return json::Value(*origin);
}

// The value has three cases: none removes the credential, a blank one is handed to the store
// without touching any binding, and any other sets it. Checks that need no shared state come
// first; the rest runs under the configuration lock, up to and including after_save.
Task<Answer> secrets(Core& core, std::string name, std::optional<std::string> value,
                     std::optional<std::string> expected_origin) {
  if (auto refused = guard(core)) co_return *refused;
  if (!origin_bound(name) && !minimax_name(name) && name != "calendar_ics") {
    co_return refused_params("name: unknown credential `" + name + "`");
  }
  const bool removing = !value;
  // A blank address skips both the normalising and the download.
  if (name == "calendar_ics" && value && !blank(*value)) {
    auto normalized = domain::calendar_ics::normalize_ics_url(*value);
    if (!normalized) co_return refused_params(calendar_fault(normalized.error().message));
    // The normalised address replaces the typed one, so the address that is checked is also the
    // one that is stored.
    value = std::move(*normalized);
    // A link that answers no calendar is refused before anything is
    // stored, so that the subscription in force stays.
    const app::scheduler::calendar::Sources sources;
    const app::scheduler::Timing timing;
    // The download runs before the configuration lock is taken, so a slow server does not hold up
    // other configuration changes.
    auto checked = co_await app::scheduler::calendar::check_subscription(*value, sources, timing);
    if (!checked) co_return failed(calendar_refusal(checked.error().message));
  }
  // The test for a removal must stand first, because it keeps the missing value from being
  // dereferenced. No value gives true, two spaces give false, and a key gives true.
  const bool effective = removing || !blank(*value);
  // Held until the coroutine ends, so no other holder of this lock can change the configuration
  // between the origin check and the save.
  auto configuration = co_await core.configuration_lock().lock();

  std::optional<std::string> current_origin;
  if (origin_bound(name)) current_origin = core.credential_origin(name);
  // The comparison is made only if the client sent an origin. If it did and none is in force now,
  // that counts as a conflict too.
  if (origin_bound(name) && effective && expected_origin && !blank(*expected_origin)) {
    auto expected = require_origin(OpenAiSpeechSettings::origin_of_url(*expected_origin));
    if (!expected) co_return expected;
    if (!current_origin || *current_origin != *expected->as_string()) {
      co_return failed("CONFIGURATION_CONFLICT: 服务地址已变更，请重新加载后再保存密钥");
    }
  }
  storage::db::credentials::CredentialSave save;
  save.value = value;
  // A stored key is bound to the origin in force; a removed one to none.
  if (origin_bound(name) && effective) {
    save.destination_origin = removing ? std::optional<std::string>() : current_origin;
  }
  // The save carries a settings document along for credentials that have a field in the settings.
  // With configuration files in use it is loaded through the store, otherwise the running settings
  // are copied.
  if ((origin_bound(name) || name == "calendar_ics") && effective) {
    if (core.db().config_files()) {
      auto stored = co_await core.db().load_settings();
      if (!stored) co_return failed(stored.error());
      save.settings = std::move(*stored);
    } else {
      save.settings = *core.settings().lock_anyway();
    }
  }
  if (minimax_name(name)) {
    auto requested = storage::secrets::requested_minimax_origin(name, expected_origin);
    if (!requested) co_return failed(requested.error());
    // The declared type makes this a copy of its own, so nothing refers into the settings once the
    // temporary lock ends with the statement.
    std::optional<std::string> url = core.settings().lock_anyway()->speech.minimax_url_for_slot(name);
    if (!url) co_return failed("无对应的 MiniMax 服务地址");
    auto configured = storage::secrets::minimax_origin(*url);
    if (!configured) co_return failed("无效的 MiniMax 服务地址");
    // Both sides are origins by now: one worked out from the name and the client's expectation,
    // the other from the configured URL. A difference means the client acted on settings that no
    // longer hold.
    if (*configured != *requested) co_return failed("CONFIGURATION_CONFLICT: MiniMax 服务地址已变更，请重新加载后保存");
    auto store = storage::env_file::global();
    if (!store) co_return failed(std::string(app::core::sources::kManagedStorageUnavailable));
    auto entry = (*store)->minimax_entry(*url);
    if (!entry) co_return failed(entry.error());
    // A key that comes from the process environment is refused, since the launch environment
    // controls it.
    if (*entry && (*entry)->origin == storage::env_file::kProcessEnv) {
      co_return failed("Credential is controlled by the launch environment");
    }
    auto slot = storage::secrets::minimax_origin_slot(*url);
    if (!slot) co_return failed(slot.error());
    // The stored name is the slot worked out from the URL, not the name the client sent.
    save.name = std::move(*slot);
  } else {
    save.name = name;
  }
  // Must follow the choice of save.name, because the expected revision is looked up under that
  // name.
  save.expected_revision = context::expected_configuration("credential", save.name);
  auto saved = co_await core.db().save_credential(std::move(save));
  if (!saved && saved.error().message == storage::db::credentials::kInvalidCredential) {
    co_return refused_params("value: must be at most " + std::to_string(storage::db::credentials::kMaxCredentialBytes) +
                             " bytes without control characters");
  }
  if (!saved) co_return failed(saved.error());
  // This takes the client's name, not the slot. For a MiniMax name neither settings branch
  // applies, and only the credential notice and the end of the billing block remain.
  after_save(core, name, effective, removing ? std::nullopt : current_origin);
  co_return saved->to_value();
}

Task<Answer> migrate_legacy_credentials(Core& core) {
  if (auto refused = guard(core)) co_return *refused;
  auto sources = co_await core.db().sources();
  if (!sources) co_return failed(sources.error());
  // A migration that throws answers its own text and nothing follows it.
  auto migrate = [sources = std::move(*sources)]() -> std::optional<Result<void>> {
    try {
      return storage::legacy_credentials::migrate_once(sources, true);
    } catch (...) {
      return std::nullopt;
    }
  };
  // The migration is blocking work, so it runs through spawn_blocking and not on the coroutine's
  // own executor.
  auto outcome = co_await core.runtime_handle().spawn_blocking(std::move(migrate));
  if (!outcome) co_return failed("旧凭据迁移任务异常");
  // An error in here is not answered yet. The refreshes below run first, so the sources are read
  // again even after a migration that reported a failure.
  const Result<void>& migrated = *outcome;
  // A migrated profile file is read again by the next reader.
  if (auto refreshed = co_await core.runtime_handle().spawn_blocking(&platform::face::refresh_file_identity);
      !refreshed) {
    co_return failed(refreshed.error());
  }
  if (auto rebound = co_await core.db().refresh_source_bindings(); !rebound) co_return failed(rebound.error());
  if (auto listed = co_await app::core::sources::list_sources(core); !listed) co_return failed(listed.error());
  core.credentials_changed(true);
  if (!migrated) co_return failed(migrated.error());
  co_return json::Value(nullptr);
}

// Accepts minimax, summary or mail: followed by a source id. The retry runs in a blocking task,
// and then bindings and source list are refreshed before its own failure is answered.
Task<Answer> authorize_secret(Core& core, params::AuthorizeSecretParams params) {
  if (auto refused = guard(core)) co_return *refused;
  const std::string& name = params.name;
  std::optional<std::string> reference;
  bool mail = false;
  if (name != "minimax" && name != "summary") {
    if (!name.starts_with("mail:")) co_return refused_params("name: unknown credential `" + name + "`");
    // Drops the five characters of the prefix: mail:mail-env gives mail-env.
    const std::string id = name.substr(5);
    auto source = co_await core.db().source(id);
    if (!source) co_return failed(source.error());
    if (!*source) co_return refused_params("name: unknown source `" + id + "`");
    if ((*source)->kind != "mail") co_return failed("此来源不是邮箱");
    // A missing or non-text secret_env is no error; the retry then runs without a reference.
    if (const auto* secret_env = (*source)->config.find("secret_env"); secret_env && secret_env->as_string()) {
      reference = *secret_env->as_string();
    }
    mail = true;
  }
  auto sources = co_await core.db().sources();
  if (!sources) co_return failed(sources.error());
  // Two layers keep two failures apart: the outer error is an exception, the inner one is the
  // retry's own answer. The name and the reference are captured as copies.
  auto retry = [name, reference, sources = std::move(*sources)]() -> std::expected<Result<void>, std::string> {
    try {
      return storage::legacy_credentials::retry_with_reference(name, reference, sources);
    } catch (const std::exception& error) {
      return std::unexpected(std::string(error.what()));
    } catch (...) {
      return std::unexpected(std::string("旧凭据迁移任务异常"));
    }
  };
  auto attempt = co_await core.runtime_handle().spawn_blocking(std::move(retry));
  // An exception ends the action here, before any refresh, whereas an ordinary failure goes on and
  // is answered last.
  if (!attempt) co_return failed(attempt.error());
  const Result<void>& retried = *attempt;
  auto rebound = co_await core.db().refresh_source_bindings();
  if (!rebound) co_return failed(rebound.error());
  if (auto listed = co_await app::core::sources::list_sources(core); !listed) co_return failed(listed.error());
  // A failed retry still counts as a credential change if the refresh rebound something. A
  // successful retry for summary with nothing rebound passes false, and a successful one for a
  // mail source passes true.
  if (retried || *rebound) {
    core.credentials_changed(mail || *rebound);
  } else {
    core.changed();
  }
  if (!retried) co_return failed(retried.error());
  co_return json::Value(nullptr);
}

}  // namespace tovu::control::actions
