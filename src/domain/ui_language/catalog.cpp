/*
 * Turns an embedded JSON object into an ordered map once and answers lookups from it. Both public
 * functions go through the same function-local static, so whichever is called first does the
 * parse. A text that is no object of strings ends the process there, so no caller sees a partial
 * map.
 */
#include "domain/ui_language/catalog.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

#include "base/log.h"
#include "base/json/parse.h"

namespace tovu::domain::ui_language {
namespace {

// Chinese interface text -> English interface text. Numbered placeholders
// ("{0}") stand at the same places in both texts.
constexpr std::string_view kCatalogText = R"catalog({
  "跳过": "Skip",
  "已处理": "Handled",
  "稍后提醒我": "Remind me later",
  "5 分钟后": "In 5 minutes",
  "10 分钟后": "In 10 minutes",
  "30 分钟后": "In 30 minutes",
  "自定义": "Custom",
  "确定": "Confirm",
  "取消": "Cancel",
  "复制": "Copy",
  "重试复制": "Retry copy",
  "关闭": "Close",
  "关闭验证码提醒": "Dismiss verification-code notification",
  "验证码": "Verification code",
  "复制验证码": "Copy verification code",
  "已复制到剪贴板": "Copied to clipboard",
  "复制失败，请重试": "Copy failed. Try again",
  "来自 {0} · 验证码": "From {0} · Verification code",
  "邮件": "Email",
  "身份验证": "Identity verification",
  "登录或身份验证": "Login or identity verification",
  "还有 {0} 条新提醒": "More notifications: {0}",
  "选择要运行的脚本或程序": "Choose a script or program to run",
  "选择": "Choose"
})catalog";

using Catalog = std::map<std::string, std::string, std::less<>>;

[[noreturn]] void invalid_catalog() {
  log::error("UI_LANGUAGE_CATALOG_INVALID; effect=unknown");
  std::abort();
}

Catalog build_catalog() {
  auto value = json::parse(kCatalogText);
  if (!value || !value->is_object()) invalid_catalog();
  Catalog catalog;
  for (const auto& [chinese, english] : *value->as_object()) {
    const std::string* text = english.as_string();
    // One value that is not a string rejects the whole catalog instead of leaving out its entry.
    if (text == nullptr) invalid_catalog();
    catalog.emplace(chinese, *text);
  }
  return catalog;
}

const Catalog& catalog() {
  static const Catalog built = build_catalog();
  return built;
}

}  // namespace

std::optional<std::string_view> english_text(std::string_view chinese) {
  const Catalog& entries = catalog();
  // The map's std::less<> lets find compare the view itself, without building a std::string for
  // each lookup.
  auto found = entries.find(chinese);
  if (found == entries.end()) return std::nullopt;
  // The view points into the static map, which does not change after it is built, so callers may
  // keep it while the program runs.
  return std::string_view(found->second);
}

std::size_t catalog_size() { return catalog().size(); }

}  // namespace tovu::domain::ui_language
