// Chinese, traditional.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

// Both written forms are listed, since the search compares characters as they stand and doesn't
// convert between the scripts.
constexpr std::string_view kCodeWords[] = {"碼", "码"};
constexpr std::string_view kKindWords[] = {"優惠", "折扣", "兌換", "邀請", "推薦", "追蹤", "追踪", "快遞", "運單",
                                           "物流", "郵政", "郵遞", "條",   "二維", "券",   "提貨", "取件", "取貨",
                                           "禮品", "禮券", "商品", "產品", "訂單", "會員", "客戶", "推廣", "號",
                                           "編",   "錯誤", "狀態", "識別", "序號", "兩"};
constexpr std::string_view kNumberWords[] = {"電話", "手機", "手機號碼", "聯絡電話", "客服電話", "客服專線",
                                             "專線", "傳真", "致電",     "撥打",     "請致電",   "請撥打"};
constexpr std::string_view kCodeLinks[] = {"是", "為", "为"};
// "驗證碼" is not repeated here: it stands in the kCodeKeywords of zh_hans.cpp, and taking it out
// there would affect traditional mail as well.
constexpr std::string_view kCodeKeywords[] = {"校驗碼", "驗證代碼", "登錄代碼",  "登入代碼",
                                              "認證碼", "動態密碼", "一次性密碼"};
constexpr std::string_view kOrderKeywords[] = {"訂單號", "訂單編號", "訂單", "發票號", "運單號", "追蹤號碼"};
constexpr std::string_view kBareTimeUnits[] = {"分鐘"};
// Seconds per unit, so "15分鐘" is 15 × 60 = 900. "秒" and "天", written alike in both scripts, are in
// the simplified table.
constexpr DurationUnit kDurationUnits[] = {{"分鐘", 60}};
// without_headings puts a space in its place, so a clause made of this heading alone is blank and
// says nothing more than a code.
constexpr std::string_view kSafetyHeadings[] = {"安全警報"};
// These also cancel events found by word order. In "密碼已申請重設" ordered_events pairs subject, "已" and
// "重設" into bytes 0 to 21, but "申請重設" covers bytes 9 to 21, so the clause is read as a request and
// not as a finished reset.
constexpr std::string_view kRequestPhrases[] = {
    "您申請",   "的申請",   "提出申請",   "申請重設",          "申請了",   "收到您",
    "我們收到", "的請求",   "請求登入",   "用於登入",          "以便登入", "為了登入",
    "以完成",   "完成驗證", "進行驗證",   "為了保障",          "為保障",   "為確認",
    "為了確認", "驗證您的", "驗證通過後", "使用此電子郵件地址"};
constexpr std::string_view kGreetings[] = {"親愛的", "歡迎", "感謝", "謝謝"};
constexpr std::string_view kSignOffs[] = {"順祝", "謹啟"};
constexpr std::string_view kFooterPhrases[] = {"版權所有", "退訂", "請勿回覆", "請勿回復", "自動發送", "自動發出"};
constexpr std::string_view kReferenceLabels[] = {"參考號", "參考編號"};
constexpr std::string_view kTeamWords[] = {"團隊"};
// Sign-ins and locked accounts rest on these phrases, because "登入" and "鎖定" are not in
// kEventVerbs. "新增了手機號碼" needs an entry too: it has a verb and a subject, but no auxiliary from
// kEventAuxiliaries. A clause that opens with one of kEventConditions, as "如果密碼已更新" does, cancels
// the phrase.
constexpr std::string_view kNoticeKeywords[] = {
    "異地登入提醒",   "新裝置登入通知",   "新裝置登入提醒",     "已在新裝置上登入",   "在新裝置上登入了",
    "有新裝置登入",   "登入了您的帳戶",   "登入了您的帳號",     "偵測到新的登入",     "異常登入",
    "可疑登入",       "登入嘗試已被封鎖", "已封鎖登入嘗試",     "多次登入失敗",       "已新增裝置",
    "新裝置已新增",   "密碼已變更",       "密碼已更改",         "密碼已修改",         "密碼已重設",
    "密碼已被變更",   "密碼變更成功",     "密碼重設成功",       "電子郵件地址已變更", "電子郵件已變更",
    "電郵地址已更改", "新增了手機號碼",   "新增了一組手機號碼", "已新增手機號碼",     "手機號碼已變更",
    "電話號碼已變更", "兩步驟驗證已停用", "已停用兩步驟驗證",   "兩步驟驗證已關閉",   "兩步驗證已關閉",
    "雙重驗證已停用", "雙重驗證已關閉",   "安全金鑰已新增",     "已新增安全金鑰",     "已新增通行金鑰",
    "帳戶已被鎖定",   "帳戶已鎖定",       "帳號已被鎖定",       "帳號已鎖定",         "帳戶已被停權",
    "帳號已被停權",   "帳戶已停用",       "帳號已停用",         "帳戶已被停用",       "帳戶已被凍結",
    "帳號已被凍結",   "帳戶已被暫停",     "密碼已更新"};

// The value is the digit character. Zero, one and two have two words each, so thirteen entries
// cover ten digits.
constexpr DigitWord kDigitWords[] = {{"零", '0'}, {"〇", '0'}, {"一", '1'}, {"么", '1'}, {"二", '2'}, {"兩", '2'},
    {"三", '3'}, {"四", '4'}, {"五", '5'}, {"六", '6'}, {"七", '7'}, {"八", '8'}, {"九", '9'}};

// "pin" is in lower case to agree with folded text.
constexpr std::string_view kSecretLabels[] = {"pin碼", "臨時密碼"};
// "電子郵件地址於今日已變更" misses the fixed phrase because of "於今日", but matches by order: the subject ends
// at byte 18, "已" starts at 27 and the verb ends at 36.
constexpr std::string_view kEventSubjects[] = {"密碼", "電子郵件地址", "電子信箱", "手機號碼",
                                               "兩步驟驗證", "雙重驗證", "安全金鑰"};
// The auxiliary and verb may also come before the subject: in "已新增安全金鑰" they fill bytes 0 to 9 and
// the subject bytes 9 to 21. Without "已", "新增安全金鑰" is no event.
constexpr std::string_view kEventAuxiliaries[] = {"已經", "已", "被"};
constexpr std::string_view kEventVerbs[] = {"修改", "更改", "重設", "變更", "更新", "更換", "解除綁定",
                                            "移除", "刪除", "關閉", "新增"};
// In "密碼未被變更", "未" at byte 6 precedes the verb at byte 12, so the change is denied although "被" is
// present.
constexpr std::string_view kEventNegations[] = {"不", "沒", "未", "無"};
constexpr std::string_view kEventConditions[] = {"之後", "以後", "之前", "一旦", "如果", "若"};

constexpr std::string_view kCurrencyWords[] = {"元", "新台幣", "港幣"};

constexpr std::string_view kPaymentEvents[] = {"退款", "退回", "退還", "拒付", "被拒"};

}  // namespace

// The arrays above may share their names with those of other language files because the unnamed
// namespace keeps them local. This table lies outside it so that other files can refer to it, and
// its members must stay in the order LanguageWords declares them.
constinit const LanguageWords kChineseTraditional{.tag = "zh-Hant",
                                                  .code_words = kCodeWords,
                                                  .kind_words = kKindWords,
                                                  .number_words = kNumberWords,
                                                  .code_links = kCodeLinks,
                                                  .code_keywords = kCodeKeywords,
                                                  .order_keywords = kOrderKeywords,
                                                  .secret_labels = kSecretLabels,
                                                  .bare_time_units = kBareTimeUnits,
                                                  .duration_units = kDurationUnits,
                                                  .currency_words = kCurrencyWords,
                                                  .payment_events = kPaymentEvents,
                                                  .notice_keywords = kNoticeKeywords,
                                                  .event_subjects = kEventSubjects,
                                                  .event_auxiliaries = kEventAuxiliaries,
                                                  .event_verbs = kEventVerbs,
                                                  .event_negations = kEventNegations,
                                                  .event_conditions = kEventConditions,
                                                  .safety_headings = kSafetyHeadings,
                                                  .request_phrases = kRequestPhrases,
                                                  .greetings = kGreetings,
                                                  .sign_offs = kSignOffs,
                                                  .footer_phrases = kFooterPhrases,
                                                  .reference_labels = kReferenceLabels,
                                                  .team_words = kTeamWords,
                                                  .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
