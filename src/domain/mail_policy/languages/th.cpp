// Thai.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"รหัส"};
constexpr std::string_view kKindWords[] = {"ไปรษณีย์",  "ส่วนลด",  "คูปอง", "สั่งซื้อ",  "ติดตาม",   "พัสดุ",
                                           "ลูกค้า",    "สมาชิก",  "สินค้า", "อ้างอิง", "จอง",     "ข้อผิดพลาด",
                                           "โปรโมชั่น", "ของขวัญ", "เชิญ",  "บัตร",   "ประจำตัว", "สาขา"};
constexpr std::string_view kNumberWords[] = {"โทร", "โทรศัพท์", "เบอร์โทร", "เบอร์โทรศัพท์", "มือถือ", "แฟกซ์"};
constexpr std::string_view kCodeLinks[] = {"คือ"};
constexpr std::string_view kCodeKeywords[] = {
    "รหัสยืนยัน", "รหัสตรวจสอบ", "รหัสความปลอดภัย", "รหัสเข้าสู่ระบบ", "รหัสผ่านแบบใช้ครั้งเดียว", "รหัส otp", "รหัสotp"};
constexpr std::string_view kOrderKeywords[] = {"หมายเลขคำสั่งซื้อ", "เลขที่คำสั่งซื้อ",  "หมายเลขพัสดุ",
                                               "เลขพัสดุ",        "เลขที่ใบแจ้งหนี้", "หมายเลขติดตาม"};
constexpr std::string_view kLinkPhrases[] = {"คือ"};
constexpr std::string_view kValidityMarkers[] = {"ใช้ได้", "อายุ"};
constexpr std::string_view kBareTimeUnits[] = {"นาที"};
constexpr DurationUnit kDurationUnits[] = {{"นาที", 60}, {"วินาที", 1}, {"ชั่วโมง", 3600}, {"วัน", 86400}};
constexpr std::string_view kNoticeKeywords[] = {"มีการเข้าสู่ระบบใหม่",
                                                "มีการเข้าสู่ระบบจากอุปกรณ์ใหม่",
                                                "มีการลงชื่อเข้าใช้",
                                                "ตรวจพบการเข้าสู่ระบบ",
                                                "ตรวจพบการลงชื่อเข้าใช้",
                                                "การเข้าสู่ระบบที่ผิดปกติ",
                                                "การลงชื่อเข้าใช้ที่ผิดปกติ",
                                                "การเข้าสู่ระบบที่น่าสงสัย",
                                                "การลงชื่อเข้าใช้ที่น่าสงสัย",
                                                "บล็อกการพยายามเข้าสู่ระบบ",
                                                "การพยายามเข้าสู่ระบบถูกบล็อก",
                                                "ความพยายามในการลงชื่อเข้าใช้ถูกบล็อก",
                                                "การพยายามเข้าสู่ระบบที่ไม่สำเร็จ",
                                                "มีการเพิ่มอุปกรณ์ใหม่",
                                                "อุปกรณ์ใหม่ถูกเพิ่ม",
                                                "รหัสผ่านของคุณถูกเปลี่ยน",
                                                "รหัสผ่านถูกเปลี่ยน",
                                                "มีการเปลี่ยนรหัสผ่าน",
                                                "เปลี่ยนรหัสผ่านแล้ว",
                                                "เปลี่ยนรหัสผ่านเรียบร้อยแล้ว",
                                                "รหัสผ่านถูกรีเซ็ต",
                                                "รีเซ็ตรหัสผ่านเรียบร้อยแล้ว",
                                                "ที่อยู่อีเมลถูกเปลี่ยน",
                                                "มีการเปลี่ยนที่อยู่อีเมล",
                                                "อีเมลของคุณถูกเปลี่ยน",
                                                "มีการเพิ่มหมายเลขโทรศัพท์",
                                                "หมายเลขโทรศัพท์ถูกเปลี่ยน",
                                                "มีการเปลี่ยนหมายเลขโทรศัพท์",
                                                "การยืนยันแบบสองขั้นตอนถูกปิด",
                                                "ปิดการยืนยันแบบสองขั้นตอนแล้ว",
                                                "การยืนยันตัวตนแบบสองขั้นตอนถูกปิด",
                                                "มีการเพิ่มคีย์ความปลอดภัย",
                                                "บัญชีของคุณถูกระงับ",
                                                "บัญชีถูกระงับ",
                                                "บัญชีของคุณถูกล็อก",
                                                "บัญชีถูกล็อก",
                                                "บัญชีของคุณถูกปิดใช้งาน"};
constexpr std::string_view kRequestPhrases[] = {"คุณได้ขอ",        "คุณได้ร้องขอ",   "ได้รับคำขอ",       "เพื่อเข้าสู่ระบบ",
                                                "เพื่อลงชื่อเข้าใช้",  "เพื่อรีเซ็ต",     "เพื่อตั้งรหัสผ่านใหม่", "เพื่อยืนยัน",
                                                "เพื่อดำเนินการต่อ", "เพื่อลงทะเบียน", "เพื่อสมัคร"};

constexpr DigitWord kDigitWords[] = {{"ศูนย์", '0'}, {"หนึ่ง", '1'}, {"สอง", '2'}, {"สาม", '3'}, {"สี่", '4'},
    {"ห้า", '5'}, {"หก", '6'}, {"เจ็ด", '7'}, {"แปด", '8'}, {"เก้า", '9'}};

}  // namespace

constinit const LanguageWords kThai{.tag = "th",
                                    .code_words = kCodeWords,
                                    .kind_words = kKindWords,
                                    .number_words = kNumberWords,
                                    .code_links = kCodeLinks,
                                    .code_keywords = kCodeKeywords,
                                    .order_keywords = kOrderKeywords,
                                    .link_phrases = kLinkPhrases,
                                    .validity_markers = kValidityMarkers,
                                    .bare_time_units = kBareTimeUnits,
                                    .duration_units = kDurationUnits,
                                    .notice_keywords = kNoticeKeywords,
                                    .request_phrases = kRequestPhrases,
                                    .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
