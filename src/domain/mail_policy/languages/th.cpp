// Thai.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"รหัส"};
constexpr std::string_view kKindWords[] = {"ไปรษณีย์",  "ส่วนลด",  "คูปอง", "สั่งซื้อ",  "ติดตาม",   "พัสดุ",
                                           "ลูกค้า",    "สมาชิก",  "สินค้า", "อ้างอิง", "จอง",     "ข้อผิดพลาด",
                                           "โปรโมชั่น", "ของขวัญ", "เชิญ",  "บัตร",   "ประจำตัว", "สาขา"};
constexpr std::string_view kCodeLinks[] = {"คือ"};

}  // namespace

constinit const LanguageWords kThai{"th", kCodeWords, {}, kKindWords, kCodeLinks};

}  // namespace tovu::domain::mail_policy::languages
