// The fixed word lists of the mail rules, and the two tests that are plain
// keyword searches.
//
// Lists are searched in the order given; ASCII entries are lower case and are
// matched in a lower-cased copy of the text. " otp " needs its spaces.
#ifndef TOVU_DOMAIN_MAIL_POLICY_KEYWORDS_H_
#define TOVU_DOMAIN_MAIL_POLICY_KEYWORDS_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tovu::domain::mail_policy {

// Words that call a token a verification code.
inline constexpr std::array<std::string_view, 20> kCodeKeywords = {
    "验证码", "校验码", "验证代码", "登录代码", "登入代码", "驗證碼", "动态密码", "一次性密码",
    "verification code", "security code", "login code", "sign-in code", "sign in code",
    "authentication code", "auth code", "one-time code", "one time code", "one-time password",
    "one time password", " otp "};

// Words that call a number an order, invoice, tracking or reference number.
inline constexpr std::array<std::string_view, 14> kOrderKeywords = {
    "订单号", "订单编号", "订单", "发票号", "运单号", "order number", "order id", "order #",
    "invoice number", "invoice id", "invoice:", "tracking number", "receipt number", "reference number"};

// What may stand between a code and a keyword that follows it.
inline constexpr std::array<std::string_view, 10> kLinkPhrases = {
    "是", "为", "is a", "is the", "您的", "你的", "is your", "是您的", "是你的", "就是您的"};

// What may stand between two codes of a list (the first is nothing at all).
inline constexpr std::array<std::string_view, 8> kConnectors = {"", "/", "or", "或", "and", "和", "或者", "或是"};

// Never accepted as codes (compared in ASCII lower case).
inline constexpr std::array<std::string_view, 8> kCodeStopWords = {"please", "verify", "login", "valid",
                                                                   "email",  "code",   "your",  "this"};

inline constexpr std::array<std::string_view, 7> kForwardPrefixes = {"fwd:",  "fw:",   "re:",  "转发:",
                                                                     "回复:", "转发：", "回复："};

inline constexpr std::array<std::string_view, 4> kConditionalWords = {"如果", "若", "if ", "when "};
inline constexpr std::array<std::string_view, 4> kExpiredStatements = {"验证码已过期", "验证码已失效",
                                                                       "code has expired", "code is expired"};
inline constexpr std::array<std::string_view, 4> kValidityMarkers = {"有效", "valid for", "expires in",
                                                                     "expires at"};
inline constexpr std::array<std::string_view, 4> kBareTimeUnits = {"分钟", "秒", "minute", "second"};

struct DurationUnit {
  std::string_view name;
  std::uint64_t seconds;
};

inline constexpr std::array<DurationUnit, 18> kDurationUnits = {{
    {"分钟", 60}, {"minutes", 60}, {"minute", 60}, {"mins", 60}, {"min", 60},
    {"seconds", 1}, {"second", 1}, {"secs", 1}, {"sec", 1}, {"秒", 1},
    {"小时", 3600}, {"hours", 3600}, {"hour", 3600}, {"hrs", 3600}, {"hr", 3600},
    {"天", 86400}, {"days", 86400}, {"day", 86400},
}};

// Real account or business notices, which are never mere promotions or
// verification mails.
inline constexpr std::array<std::string_view, 60> kSubstantiveNoticeKeywords = {
    "申请通过", "申请已通过", "审核已通过", "申请已获批", "申请被拒绝", "申请获批", "申请被拒", "申请拒绝",
    "审核通过", "审核未通过", "账户停用", "账号停用", "账户已停用", "账户被停用", "账号被停用", "账号已停用",
    "账户受限", "账户已激活", "账号已激活", "账户验证成功", "邮箱验证成功", "验证已完成", "验证通过", "注册成功",
    "功能已停用", "服务已停用", "安全警报", "异常登录", "密码已更改", "即将到期", "续费失败", "付款失败",
    "支付失败", "application approved", "application rejected", "has been approved", "has been rejected",
    "account has been suspended", "account is suspended", "account has been disabled", "account is disabled",
    "账户已被停用", "申请未通过", "审核失败", "安全通知", "服务到期", "subscription will expire",
    "account suspended", "account disabled", "security alert", "unusual sign-in", "password changed",
    "payment failed", "subscription expires", "account activated", "verification completed", "email verified",
    "registration approved", "account approved", "account rejected"};

inline constexpr std::array<std::string_view, 11> kPromotionNegations = {
    "不是营销", "并非营销", "非营销", "不是推广", "not a marketing", "not marketing", "not promotional",
    "not a promotional", "非推广", "非促销", "不是促销"};

inline constexpr std::array<std::string_view, 7> kPromotionPhrases = {
    "营销邮件", "推广邮件", "促销邮件", "营销通知", "产品功能宣传与可选使用邀请", "marketing email",
    "promotional email"};

inline constexpr std::array<std::string_view, 4> kCodeRequestPhrases = {
    "要求使用验证码", "使用提供的验证码验证", "验证码完成验证", "one-time verification code"};

// The first code keyword of the list that occurs in `text` (ASCII lower-cased
// for the search), as the text writes it; a slice of `text`.
std::optional<std::string_view> code_keyword(std::string_view text);

// Whether the fully lower-cased text holds a substantive-notice keyword.
bool has_substantive_notice(std::string_view text);

// Whether `lowered` (already lower-cased) holds a substantive-notice keyword.
bool has_substantive_notice_lowered(std::string_view lowered);

}  // namespace tovu::domain::mail_policy

#endif  // TOVU_DOMAIN_MAIL_POLICY_KEYWORDS_H_
