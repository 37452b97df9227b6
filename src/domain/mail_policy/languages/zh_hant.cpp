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

}  // namespace

constinit const LanguageWords kChineseTraditional{"zh-Hant", kCodeWords, {}, kKindWords, kCodeLinks};

}  // namespace tovu::domain::mail_policy::languages
