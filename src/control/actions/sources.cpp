// The source actions: making, editing and deleting a source, and the
// access token of an API source. The handlers own what a client may change
// per kind; the store checks the revision and keeps the database and the
// configuration files in step.
#include <algorithm>
#include <array>
#include <utility>

#include "app/core/core.h"
#include "app/core/sources.h"
#include "base/log.h"
#include "domain/notification_policy/source_config.h"
#include "platform/native/session_state.h"
#include "storage/config/source_variables.h"
#include "storage/config_file/document.h"
#include "storage/db/notification_startup.h"
#include "storage/env_file/document.h"
#include "storage/env_file/store.h"
#include "base/text/unicode.h"
#include "base/uuid.h"
#include "control/actions/actions.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/mail_config.h"
#include "domain/model/jobs/source.h"
#include "domain/record/message.h"
#include "storage/db/tokens.h"
#include "storage/secrets/secrets.h"

namespace tovu::control::actions {

namespace {

namespace kinds = domain::model::jobs::source_kind;
using domain::model::jobs::Source;

// A fixed id, because there is at most one SMS source; other created sources get a random UUID.
constexpr std::string_view kSmsId = "local-sms";

// The last four bytes, or the whole token if it is shorter: abcdefgh gives efgh and abc gives abc.
// The comparison comes before the subtraction because size() is unsigned and would wrap below
// four.
std::string token_hint(std::string_view token) {
  return std::string(token.substr(token.size() < 4 ? 0 : token.size() - 4));
}

// The stored source; an id no source has is the caller's to mend, named as
// `field`; any other failure is the store's.
Task<Result<Source>> stored_source(Core& core, std::string id, std::string_view field = "id") {
  // The id is passed on without a move, since the refusal below still has to name it.
  auto source = co_await core.db().source(id);
  if (!source) co_return fail(std::move(source.error()));
  // The refusal is built as an Answer and only its error is taken, because this helper returns a
  // source and not an answer.
  if (!*source) co_return fail(refused_params(std::string(field) + ": unknown source `" + id + "`").error());
  co_return std::move(**source);
}

// save_source reads and writes these lists by position, so both of its loops must run over this
// same array.
constexpr std::array<std::string_view, 5> kListKeys = {"include_keywords", "exclude_keywords", "urgent_keywords",
                                                      "vip_senders", "muted_senders"};
// Counts the entries that are kept, not those that were sent: with 60 good entries the first 50
// stay, and entries that are skipped use up no place.
constexpr std::size_t kMaxListEntries = 50;
constexpr std::size_t kMaxListEntryBytes = 200;

// Whether the environment manages the mailbox "mail-env" (TOVU_IMAP_HOST has
// a value, even an empty one).
bool environment_mailbox(std::string_view id) {
  if (id != "mail-env") return false;
  auto store = storage::env_file::global();
  return store && (*store)->get("TOVU_IMAP_HOST").has_value();
}

// Unsuitable entries are left out without a refusal: anything but text, empty text, and text over
// 200 bytes. A missing list, or a value that is no array, gives an empty array, so the stored
// config holds an array for each key.
json::Value kept_strings(const json::Value* list) {
  json::Array kept;
  const json::Array* items = list ? list->as_array() : nullptr;
  if (items == nullptr) return json::Value(std::move(kept));
  for (const json::Value& item : *items) {
    const std::string* text = item.as_string();
    if (text == nullptr || text->empty() || text->size() > kMaxListEntryBytes) continue;
    kept.push_back(item);
    if (kept.size() == kMaxListEntries) break;
  }
  return json::Value(std::move(kept));
}

// debounce_enabled and debounce_seconds with the kind's defaults.
std::optional<Answer> normalize_debounce(json::Value& config, bool default_enabled, std::uint64_t default_seconds) {
  // A value of the wrong type is treated like a missing one and gets the default, but a number
  // outside 1 to 60 is refused. The range is tested even with debouncing off. Config is written
  // only after the test, so a refusal leaves it as it was; an empty result means success.
  const json::Value* enabled = config.find("debounce_enabled");
  const bool debounce = enabled && enabled->is_bool() ? *enabled->as_bool() : default_enabled;
  const json::Value* seconds = config.find("debounce_seconds");
  const std::uint64_t wait = seconds && seconds->as_u64() ? *seconds->as_u64() : default_seconds;
  if (wait < 1 || wait > 60) {
    return refused_params("source.config.debounce_seconds: must be from 1 to 60 (" + std::to_string(wait) + " given)");
  }
  config["debounce_enabled"] = debounce;
  config["debounce_seconds"] = wait;
  return std::nullopt;
}

// What is wrong with the variable a source names for its secret (`key` of
// its config), once the store refused it: its form, else a provider key's
// or a setting's variable, else one that another source uses already.
std::string variable_fault(std::string_view key, const std::optional<std::string>& variable) {
  const std::string field = "source.config." + std::string(key);
  // The tests run from the form of the name to its use, and the last answer is reached by
  // elimination. It therefore holds only for a variable the store has already refused.
  if (variable && !storage::env_file::is_managed_name(*variable)) {
    return field + ": must be a name of TOVU_ and letters, digits or _";
  }
  if (variable && storage::config::is_reserved_variable(*variable)) {
    return field + ": must not name a provider key's or a setting's variable";
  }
  return field + ": is already another source's variable";
}

}  // namespace

// Creates a source with a minimal config for its kind; save_source fills in the rest on a later
// edit. Only a webhook gets a token, and its plain text is part of the answer.
Task<Answer> create_source(Core& core, params::CreateSourceParams params) {
  if (auto refused = guard(core)) co_return *refused;
  // A view into params.kind, so it must not be read once params.kind has been moved into the
  // source further down.
  const std::string_view kind = params.kind;
  static constexpr std::string_view kCreatable[] = {kinds::sms, kinds::mail, kinds::webhook, kinds::notification};
  if (std::ranges::find(kCreatable, kind) == std::end(kCreatable)) {
    co_return refused_params("kind: unknown source kind `" + params.kind + "`, expected " +
                             domain::record::name_list(kCreatable));
  }
  if (text::trim(params.name).empty()) co_return refused_params("name: must not be blank");
  Source source;
  if (kind == kinds::sms) {
    auto sources = co_await core.db().sources();
    if (!sources) co_return failed(sources.error());
    // The search goes by kind and not by id, so any existing SMS source blocks a second one.
    for (const auto& existing : *sources) {
      if (existing.kind == kinds::sms) co_return failed("短信来源已添加，请编辑现有来源");
    }
    source.id = std::string(kSmsId);
  } else {
    auto id = uuid::generate_v4_hyphenated();
    if (!id) co_return failed(id.error());
    source.id = std::move(*id);
  }
  // Stays empty for every kind but webhook; the answer then carries a null token.
  std::optional<std::string> token;
  if (kind == kinds::webhook) {
    auto made = storage::db::new_token();
    if (!made) co_return failed(made.error());
    token = std::move(*made);
    source.token_hint = token_hint(*token);
  }
  if (kind == kinds::mail) {
    domain::model::jobs::MailConfig mail;
    // The mail config repeats the id of its source, and save_source sets it again on each edit.
    mail.id = source.id;
    source.config = mail.to_value();
  } else if (kind == kinds::webhook) {
    source.config = json::Value::object();
    // Matches the default save_source uses for a webhook without this key.
    source.config["debounce_enabled"] = false;
  } else {
    source.config = json::Value::object();
  }
  // The name and kind are moved only here, after the last use of the view on the kind.
  source.name = std::move(params.name);
  source.kind = std::move(params.kind);
  source.sensitivity = "normal";
  source.created_at = domain::model::now_ms();
  auto saved = co_await core.db().save_source(std::move(source), token);
  if (!saved) co_return failed(saved.error());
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
  // A token taken from an environment variable is not replaced here, since a new one would not
  // match what the variable supplies.
  if (const auto* mode = source->config.find("token_mode"); mode && mode->as_string() &&
                                                          *mode->as_string() == "reference") {
    co_return failed("此来源令牌由环境变量提供，不能在界面静默替换");
  }
  auto token = storage::db::new_token();
  if (!token) co_return failed(token.error());
  // The hint must change together with the token, or clients would be shown the ending of the old
  // one.
  source->token_hint = token_hint(*token);
  // The token is passed without a move because the answer still needs it.
  auto saved = co_await core.db().save_source(std::move(*source), *token);
  if (!saved) co_return failed(saved.error());
  core.changed();
  json::Object answer;
  answer["token"] = std::move(*token);
  co_return json::Value(std::move(answer));
}

// The token is read from the variable the source names and is answered only if its hash is the one
// stored for this very source.
Task<Answer> get_source_token(Core& core, params::IdParams params) {
  if (auto refused = guard(core)) co_return *refused;
  auto source = co_await stored_source(core, params.id);
  if (!source) co_return failed(source.error());
  if (source->kind != kinds::webhook) co_return failed("此来源不使用访问令牌");
  const auto* variable = source->config.find("token_env");
  std::optional<std::string> value;
  // Without a variable, or with one that yields nothing, there is no plain text to answer, which
  // is the failure below.
  if (variable && variable->as_string()) value = storage::secrets::environment_secret(*variable->as_string());
  if (!value) co_return failed("旧令牌未保留明文，请从原调用工具取回；现有连接不受影响");
  auto hashes = co_await core.db().source_token_hashes();
  if (!hashes) co_return failed(hashes.error());
  const std::string hash = storage::db::token_hash(*value);
  for (const auto& [id, stored] : *hashes) {
    if (stored != hash) continue;
    // The hash belongs to another source, so the search stops and the mismatch is answered, not
    // that source's token.
    if (id != params.id) break;
    json::Object answer;
    answer["token"] = std::move(*value);
    co_return json::Value(std::move(answer));
  }
  co_return failed("已保存令牌与来源不一致，请检查来源配置");
}

}  // namespace tovu::control::actions

namespace tovu::control::actions {

// Applies a client's edit on top of the stored source: fixed fields come from the store, the
// config is rebuilt or checked by kind, and the shared lists are put back. After the save, jobs
// are cancelled, notifications merged and the mail worker told, as far as the edit calls for it.
Task<Answer> save_source(Core& core, params::SaveSourceParams params) {
  if (auto refused = guard(core)) co_return *refused;
  Source source = std::move(params.source);
  // This first read only finds out whether the source is an SMS one and needs the lock. The second
  // read below supplies the state to compare with, because the first may be outdated after waiting
  // for the lock.
  auto first = co_await stored_source(core, source.id, "source.id");
  if (!first) co_return failed(first.error());
  // The optional lets the lock be taken for one kind only and still be held until the function
  // returns.
  std::optional<::tovu::runtime::AsyncMutex::Guard> sms_lock;
  if (first->kind == kinds::sms) sms_lock.emplace(co_await core.source_change_lock().lock());
  auto stored = co_await stored_source(core, source.id, "source.id");
  if (!stored) co_return failed(stored.error());
  if (environment_mailbox(source.id)) co_return failed("此邮箱由环境配置管理，请修改对应 TOVU_IMAP_* 变量后重启");
  if (source.id == "local-ui") co_return failed("此来源不可编辑或配置格式无效");
  if (!source.config.is_object()) co_return refused_params("source.config: must be an object");
  if (text::trim(source.name).empty()) co_return refused_params("source.name: must not be blank");
  // The client's copy of this entry is dropped before the save. The object check above is what
  // makes the dereference valid.
  source.config.as_object()->erase("last_received_at");
  source.sensitivity = "normal";
  // Kind, creation time and token hint come from the store, whatever the client sent. This must
  // precede the branches below, which choose by kind.
  source.kind = stored->kind;
  source.created_at = stored->created_at;
  source.token_hint = stored->token_hint;
  // Taken out before the branches because the SMS and mail branches build a new config and would
  // lose the lists.
  std::vector<json::Value> lists;
  for (std::string_view key : kListKeys) lists.push_back(kept_strings(source.config.find(key)));
  // Held over the rebuild in the same way; without a boolean nothing is written back.
  std::optional<bool> bypass_quiet;
  if (const auto* bypass = source.config.find("vip_bypass_quiet"); bypass && bypass->is_bool()) {
    bypass_quiet = *bypass->as_bool();
  }
  if (source.kind == kinds::sms) {
    platform::native::set_sms_code_alerts_allowed(false);
    source.summary_enabled = false;
    std::string epoch = "initial";
    // Only switching from off to on starts a new epoch. A source that was on and stays on keeps
    // its stored epoch, as does one being switched off; if none is stored, the text initial is
    // used.
    if (!stored->enabled && source.enabled) {
      auto fresh = uuid::generate_v4_hyphenated();
      if (!fresh) co_return failed(fresh.error());
      epoch = std::move(*fresh);
    } else if (const auto* kept = stored->config.find("sms_epoch"); kept && kept->as_string()) {
      epoch = *kept->as_string();
    }
    // Starts from an empty object, so other entries the client sent for an SMS source are dropped.
    json::Object config;
    config["sms_epoch"] = std::move(epoch);
    source.config = json::Value(std::move(config));
  } else if (source.kind == kinds::webhook || source.kind == kinds::notification) {
    const bool webhook = source.kind == kinds::webhook;
    // A webhook defaults to no debouncing and 5 seconds, a notification source to debouncing and
    // 30 seconds.
    if (auto refused = normalize_debounce(source.config, !webhook, webhook ? 5 : 30)) co_return *refused;
    if (!webhook) {
      const auto* bundle = source.config.find("bundle_id");
      // A missing id and one that is no text both become empty text, so one test refuses them all.
      const std::string bundle_id = bundle && bundle->as_string() ? *bundle->as_string() : std::string();
      if (text::trim(bundle_id).empty()) {
        co_return refused_params("source.config.bundle_id: must name the application");
      }
      auto all = co_await core.db().sources();
      if (!all) co_return failed(all.error());
      for (const auto& other : *all) {
        // The source itself is skipped, or saving it again unchanged would count as a duplicate of
        // its own application.
        if (other.id == source.id || other.kind != kinds::notification) continue;
        const auto* theirs = other.config.find("bundle_id");
        if (theirs && theirs->as_string() && *theirs->as_string() == bundle_id) {
          co_return failed("这个应用已经添加，请编辑已有的通知来源");
        }
      }
    }
  } else if (source.kind == kinds::mail) {
    auto mail = domain::model::jobs::MailConfig::from_value(source.config);
    if (!mail) co_return refused_mail_config("source.config", source.config);
    mail->id = source.id;
    // A disabled mail source may be saved incomplete, so a mailbox can be filled in step by step;
    // these fields are required once it is enabled.
    if (source.enabled && (text::trim(mail->host).empty() || text::trim(mail->username).empty() || mail->port == 0)) {
      co_return refused_params("source.config: an enabled mail source needs host, username and port");
    }
    source.config = mail->to_value();
  }
  // List i goes back under key i, the order in which the lists were taken out.
  for (std::size_t i = 0; i < kListKeys.size(); ++i) source.config[kListKeys[i]] = std::move(lists[i]);
  if (bypass_quiet) source.config["vip_bypass_quiet"] = *bypass_quiet;

  // The variable the source names for its secret, for a refusal of it.
  const std::string_view variable_key = source.kind == kinds::mail ? "secret_env" : "token_env";
  std::optional<std::string> variable;
  // Copied now, because the source is moved into the save and a refusal afterwards has to judge
  // this name.
  if (const auto* named = source.config.find(variable_key); named && named->as_string()) variable = *named->as_string();
  // Compared before the move as well, while the edited source can still be read.
  const bool policy_changed = source.kind == kinds::notification &&
                              domain::notification_policy::policy_changed(*stored, source);
  // Only losing something stops jobs: switching off the source or its summaries, or a changed
  // notification policy. Switching them on does not.
  const bool stop_jobs = (stored->enabled && !source.enabled) ||
                         (stored->summary_enabled && !source.summary_enabled) || policy_changed;
  auto saved = co_await core.db().save_source(std::move(source), std::nullopt);
  if (!saved) {
    core.audio().stop_now();
    if (saved.error().message == storage::config_file::kVariableInvalid) {
      co_return refused_params(variable_fault(variable_key, variable));
    }
    co_return failed(saved.error());
  }
  // The runtime lock is a blocking lock, never held across a storage call:
  // cancel_source_jobs takes it for its own in-memory steps.
  if (stop_jobs) {
    // The save already stands here, so a failure of this step or the merge below is answered
    // although the edit was stored.
    auto cancelled = co_await app::core::sources::cancel_source_jobs(core, saved->id);
    if (!cancelled) co_return failed(cancelled.error());
  }
  if (policy_changed) {
    auto merged = co_await storage::db::notification_policy::consolidate_notifications(core.db(), saved->id);
    if (!merged) co_return failed(merged.error());
  }
  // An edited mail source reaches its worker at once: its IDLE wait ends.
  if (saved->kind == kinds::mail && (stored->enabled != saved->enabled || stored->config != saved->config)) {
    core.credentials_changed(true);
  }
  core.changed();
  co_return saved->to_value();
}

// Removes the source from the store first and then retires it in the core. A failure to retire it
// is answered although the stored source is already gone.
Task<Answer> delete_source(Core& core, params::IdParams params) {
  if (auto refused = guard(core)) co_return *refused;
  // Refused before any lookup, since this is the source create_reminder hands its text in under.
  if (params.id == "local-ui") co_return failed("不能删除本机播报来源");
  auto stored = co_await stored_source(core, params.id);
  if (!stored) co_return failed(stored.error());
  // Declared outside the branch so that the lock lasts through the deletion and the steps after
  // it.
  std::optional<::tovu::runtime::AsyncMutex::Guard> sms_lock;
  if (stored->kind == kinds::sms) {
    sms_lock.emplace(co_await core.source_change_lock().lock());
    platform::native::set_sms_code_alerts_allowed(false);
  }
  if (environment_mailbox(params.id)) co_return failed("此邮箱由环境配置管理，请移除对应 TOVU_IMAP_* 变量后重启");
  if (auto deleted = co_await core.db().delete_source(params.id); !deleted) co_return failed(deleted.error());
  if (auto retired = co_await app::core::sources::retire_source(core, params.id); !retired) {
    co_return failed(retired.error());
  }
  // Uses the source read before the deletion, as the store no longer has its kind.
  if (stored->kind == kinds::mail) core.credentials_changed(true);
  // The deleted source's credentials may be unused now; the deletion
  // stands whatever the clean-up answers.
  if (auto collected = co_await core.db().collect_mail_credentials(); !collected) {
    log::warn("SOURCE_CREDENTIAL_CLEANUP_PENDING; detail=redacted");
  }
  core.changed();
  co_return json::Value(nullptr);
}

}  // namespace tovu::control::actions
