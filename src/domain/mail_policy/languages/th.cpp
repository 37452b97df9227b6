// Thai.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"รหัส"};
constexpr std::string_view kKindWords[] = {"ไปรษณีย์",  "ส่วนลด",  "คูปอง", "สั่งซื้อ",  "ติดตาม",   "พัสดุ",
                                           "ลูกค้า",    "สมาชิก",  "สินค้า", "อ้างอิง", "จอง",     "ข้อผิดพลาด",
                                           "โปรโมชั่น", "ของขวัญ", "เชิญ",  "บัตร",   "ประจำตัว", "สาขา"};
constexpr std::string_view kCodeLinks[] = {"คือ"};
constexpr std::string_view kCodeKeywords[] = {
    "รหัสยืนยัน", "รหัสตรวจสอบ", "รหัสความปลอดภัย", "รหัสเข้าสู่ระบบ", "รหัสผ่านแบบใช้ครั้งเดียว", "รหัส otp", "รหัสotp"};
constexpr std::string_view kOrderKeywords[] = {"หมายเลขคำสั่งซื้อ", "เลขที่คำสั่งซื้อ",  "หมายเลขพัสดุ",
                                               "เลขพัสดุ",        "เลขที่ใบแจ้งหนี้", "หมายเลขติดตาม"};
constexpr std::string_view kLinkPhrases[] = {"คือ"};
constexpr std::string_view kValidityMarkers[] = {"ใช้ได้", "อายุ"};
constexpr std::string_view kBareTimeUnits[] = {"นาที"};
constexpr DurationUnit kDurationUnits[] = {{"นาที", 60}, {"วินาที", 1}, {"ชั่วโมง", 3600}, {"วัน", 86400}};

}  // namespace

constinit const LanguageWords kThai{.tag = "th",
                                    .code_words = kCodeWords,
                                    .kind_words = kKindWords,
                                    .code_links = kCodeLinks,
                                    .code_keywords = kCodeKeywords,
                                    .order_keywords = kOrderKeywords,
                                    .link_phrases = kLinkPhrases,
                                    .validity_markers = kValidityMarkers,
                                    .bare_time_units = kBareTimeUnits,
                                    .duration_units = kDurationUnits};

}  // namespace tovu::domain::mail_policy::languages
