// Chinese, traditional.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"碼", "码"};
constexpr std::string_view kKindWords[] = {"優惠", "折扣", "兌換", "邀請", "推薦", "追蹤", "追踪", "快遞",
                                           "運單", "物流", "郵政", "郵遞", "條",   "二維", "券",   "提貨",
                                           "取件", "取貨", "禮品", "禮券", "商品", "產品", "訂單", "會員",
                                           "客戶", "推廣", "號",   "編",   "錯誤", "狀態", "識別", "序號", "兩"};
constexpr std::string_view kCodeLinks[] = {"是", "為", "为"};
constexpr std::string_view kCodeKeywords[] = {"校驗碼", "驗證代碼", "登錄代碼",  "登入代碼",
                                              "認證碼", "動態密碼", "一次性密碼"};
constexpr std::string_view kOrderKeywords[] = {"訂單號", "訂單編號", "訂單", "發票號", "運單號", "追蹤號碼"};
constexpr std::string_view kBareTimeUnits[] = {"分鐘"};
constexpr DurationUnit kDurationUnits[] = {{"分鐘", 60}};
constexpr std::string_view kSafetyHeadings[] = {"安全警報"};
constexpr std::string_view kGreetings[] = {"親愛的", "歡迎", "感謝", "謝謝"};
constexpr std::string_view kSignOffs[] = {"順祝", "謹啟"};
constexpr std::string_view kFooterPhrases[] = {"版權所有", "退訂", "請勿回覆", "請勿回復", "自動發送", "自動發出"};
constexpr std::string_view kReferenceLabels[] = {"參考號", "參考編號"};
constexpr std::string_view kTeamWords[] = {"團隊"};

}  // namespace

constinit const LanguageWords kChineseTraditional{.tag = "zh-Hant",
                                                  .code_words = kCodeWords,
                                                  .kind_words = kKindWords,
                                                  .code_links = kCodeLinks,
                                                  .code_keywords = kCodeKeywords,
                                                  .order_keywords = kOrderKeywords,
                                                  .bare_time_units = kBareTimeUnits,
                                                  .duration_units = kDurationUnits,
                                                  .safety_headings = kSafetyHeadings,
                                                  .greetings = kGreetings,
                                                  .sign_offs = kSignOffs,
                                                  .footer_phrases = kFooterPhrases,
                                                  .reference_labels = kReferenceLabels,
                                                  .team_words = kTeamWords};

}  // namespace tovu::domain::mail_policy::languages
