// The language of the native texts and the system's language preference.
// This is the start of the module of the native-bridge wrappers.
#ifndef TOVU_PLATFORM_NATIVE_LANGUAGE_H_
#define TOVU_PLATFORM_NATIVE_LANGUAGE_H_

#include <array>
#include <string>
#include <string_view>

namespace tovu::platform::native {

// The keys of the native strings table: the texts the bridge's own windows
// draw (captions, code alerts, the script chooser).
inline constexpr std::array<std::string_view, 24> kNativeTextKeys = {
    "跳过", "已处理", "稍后提醒我", "5 分钟后", "10 分钟后", "30 分钟后", "自定义", "确定",
    "取消", "复制", "重试复制", "关闭", "关闭验证码提醒", "验证码", "复制验证码", "已复制到剪贴板",
    "复制失败，请重试", "来自 {0} · 验证码", "邮件", "身份验证", "登录或身份验证", "还有 {0} 条新提醒",
    "选择要运行的脚本或程序", "选择"};

// The table for `language` as the bridge takes it: {"language": ...,
// "strings": {key: text}}, compact, keys sorted; placeholders stay for the
// bridge to fill.
std::string native_strings_json(std::string_view language);

// Sends the table to the bridge, which applies it on its main queue
// (nothing is sent for a language with a NUL in it), and records the
// language: "en" gives English, any other Chinese. Any thread.
void set_ui_language(std::string_view language);
std::string ui_language();

// The system prefers Chinese (the bridge's reading of the locale
// variables); the probe a new installation's settings take. Any thread.
bool prefers_chinese();

}  // namespace tovu::platform::native

#endif  // TOVU_PLATFORM_NATIVE_LANGUAGE_H_
