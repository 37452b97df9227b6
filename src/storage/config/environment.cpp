/*
 * Checks override values, picks the managed variables out of an environment block and removes
 * overrides from the `.env` store. The forms that work on process-wide state are thin: they fetch
 * the global store or `environ` and hand it to the form that takes a lookup, a block or a store,
 * where the rules are. The checks parse with the same number readers as the setters in
 * overrides.cpp, but add the ranges, which those setters do not enforce.
 */
#include "storage/config/environment.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "base/text/number.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "storage/env_file/store.h"

namespace tovu::storage::config {

namespace {

constexpr std::string_view kSpeed = "TOVU_MINIMAX_SPEED";
constexpr std::string_view kPitch = "TOVU_MINIMAX_PITCH";
constexpr std::string_view kPort = "TOVU_API_PORT";
constexpr std::string_view kEnabled = "TOVU_API_ENABLED";

// Matched by exact name. Overrides and mail passwords are recognised by their own functions, so
// they are not listed here. The array size is written out: a count larger than the list would
// leave empty entries, and those would match an empty name.
constexpr std::array<std::string_view, 10> kProviderVariables = {
    "TOVU_MINIMAX_API_KEY",    "TOVU_MINIMAX_API_KEY_ORIGIN",   "TOVU_MINIMAX_GLOBAL_API_KEY",
    "TOVU_MINIMAX_CN_API_KEY", "TOVU_MINIMAX_CUSTOM_API_KEY",   "TOVU_MINIMAX_CUSTOM_API_KEY_ORIGIN",
    "TOVU_SUMMARY_API_KEY",    "TOVU_SUMMARY_FALLBACK_API_KEY", "TOVU_OPENAI_TTS_API_KEY",
    "TOVU_CALENDAR_ICS_URL",
};

bool valid_speed(std::string_view text) {
  auto speed = text::parse_f32(text);
  // Both bounds are exact in a 32-bit float, so "0.5" and "2" themselves pass.
  return speed && std::isfinite(*speed) && *speed >= 0.5f && *speed <= 2.0f;
}

bool valid_pitch(std::string_view text) {
  auto pitch = text::parse_integer<std::int32_t>(text);
  return pitch && *pitch >= -12 && *pitch <= 12;
}

bool valid_port(std::string_view text) {
  // Reading into 16 unsigned bits already refuses "65536" and "-1", which leaves only 0 to rule
  // out.
  auto port = text::parse_integer<std::uint16_t>(text);
  return port && *port >= 1;
}

// TOVU_MAIL_<letters, digits or _>_PASSWORD: a managed name between the two.
bool is_mail_password_variable(std::string_view name) {
  constexpr std::string_view kPrefix = "TOVU_MAIL_";
  constexpr std::string_view kSuffix = "_PASSWORD";
  // The prefix and suffix can share an underscore: "TOVU_MAIL_PASSWORD" (18 characters) starts
  // with one and ends with the other. Requiring more than 10 + 9 characters refuses it, and also
  // guarantees at least one character between the two.
  if (name.size() <= kPrefix.size() + kSuffix.size()) return false;
  return name.starts_with(kPrefix) && name.ends_with(kSuffix) && env_file::is_managed_name(name);
}

bool is_capturable_value(std::string_view value) {
  // UTF-8 is checked first, so trimming and the control character scan only see well-formed text.
  // The limit counts bytes.
  return text::is_valid_utf8(value) && value.size() <= kMaxCapturedValueBytes && !text::trim(value).empty() &&
         !text::has_control(value);
}

}  // namespace

Result<void> check_environment(const Lookup& lookup) {
  struct Check {
    std::string_view variable;
    bool (*valid)(std::string_view);
  };
  constexpr std::array<Check, 3> kChecks = {
      {{kSpeed, valid_speed}, {kPitch, valid_pitch}, {kPort, valid_port}}};
  for (const Check& check : kChecks) {
    const std::optional<std::string> value = lookup(check.variable);
    // Trimming only decides whether the value counts; the check gets the untrimmed text. So "
    // 8080" is present and fails here, while applying the overrides would just leave the port
    // alone.
    if (is_present(value) && !check.valid(*value)) {
      return fail(fmt::format("环境变量 {} 的类型或范围无效；值未显示", check.variable));
    }
  }
  const std::optional<std::string> enabled = lookup(kEnabled);
  // Stricter than the setter, which reads any other text as off: "TRUE" or "yes" is an error here
  // instead of a silently disabled API.
  if (is_present(enabled) && *enabled != "0" && *enabled != "1" && *enabled != "true" &&
      *enabled != "false") {
    return fail("TOVU_API_ENABLED 必须为 true/false 或 1/0");
  }
  return {};
}

Result<void> validate_environment() {
  auto store = env_file::global();
  if (!store) return {};
  const env_file::EnvStore& env = **store;
  return check_environment([&env](std::string_view name) { return env.get(name); });
}

bool is_managed_process_variable(std::string_view name) {
  return is_override_variable(name) ||
         std::ranges::find(kProviderVariables, name) != kProviderVariables.end() ||
         is_mail_password_variable(name);
}

env_file::Variables capture_overrides(const char* const* environment) {
  env_file::Variables captured;
  if (environment == nullptr) return captured;
  for (const char* const* entry = environment; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const std::size_t equals = text.find('=');
    // An entry without "=" has no value to keep. The split is at the first "=", so "A=b=c" is the
    // name "A" with the value "b=c".
    if (equals == std::string_view::npos) continue;
    const std::string_view name = text.substr(0, equals);
    const std::string_view value = text.substr(equals + 1);
    if (!text::is_valid_utf8(name) || !is_managed_process_variable(name) || !is_capturable_value(value))
      continue;
    // The views point into the caller's block, so both parts are copied. Only entries that passed
    // the filter get this far: a later blank duplicate does not displace an earlier usable value.
    captured.insert_or_assign(std::string(name), std::string(value));
  }
  return captured;
}

env_file::Variables capture_process_overrides() { return capture_overrides(environ); }

Result<env_file::EnvUndo> clear_file_override(env_file::EnvStore& store, std::string_view name) {
  if (!is_override_variable(name)) return fail("不支持移除此覆盖项");
  // A launch value takes precedence over `.env`, so deleting the line in the file would not change
  // the value in force.
  if (store.origin(name) == env_file::kProcessEnv) {
    return fail("此项由启动进程提供，不能通过修改 .env 覆盖");
  }
  return store.compare_change_with_undo(name, std::nullopt, std::nullopt);
}

Result<env_file::EnvUndo> clear_file_override(std::string_view name) {
  // Checked before the store is fetched, so an unsupported name gets its own message even when no
  // store is installed. The form called below repeats the check because it can also be called
  // directly.
  if (!is_override_variable(name)) return fail("不支持移除此覆盖项");
  auto store = env_file::global();
  if (!store) return fail("环境配置尚未初始化");
  return clear_file_override(**store, name);
}

}  // namespace tovu::storage::config
