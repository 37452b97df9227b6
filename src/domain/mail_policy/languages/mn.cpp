// Mongolian, in Cyrillic and in the Latin letters of text messages.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"код", "кодыг", "кодоо", "kod"};
constexpr std::string_view kKindWords[] = {"хөнгөлөлтийн", "урамшууллын", "шуудангийн",   "захиалгын",
                                           "купон",        "бэлгийн",     "хэрэглэгчийн", "хэргийн"};
constexpr std::string_view kNumberWords[] = {"утас", "утасны", "утсаар", "залгана", "utas"};
constexpr std::string_view kCodeLinks[] = {"бол"};
constexpr std::string_view kCodeKeywords[] = {
    "баталгаажуулах код",   "баталгаажуулалтын код", "нэг удаагийн код",      "нэг удаагийн нууц код",
    "нэг удаагийн нууц үг", "аюулгүй байдлын код",   "нэвтрэх код",           "таны код",
    "batalgaajuulah kod",   "neg udaagiin kod",      "neg udaagiin nuuts kod"};
constexpr std::string_view kOrderKeywords[] = {"захиалгын дугаар", "нэхэмжлэхийн дугаар", "илгээмжийн дугаар",
                                               "zahialgyn dugaar"};
constexpr std::string_view kValidityMarkers[] = {"хүчинтэй"};
constexpr std::string_view kNoticeKeywords[] = {"шинэ төхөөрөмжөөс нэвтэрсэн",
                                                "шинэ төхөөрөмжөөс нэвтэрлээ",
                                                "шинэ төхөөрөмжөөр нэвтэрсэн",
                                                "таны бүртгэлд нэвтэрсэн",
                                                "шинэ нэвтрэлт илэрсэн",
                                                "ер бусын нэвтрэлт",
                                                "сэжигтэй нэвтрэлт",
                                                "нэвтрэх оролдлогыг хаасан",
                                                "амжилтгүй нэвтрэх оролдлого",
                                                "шинэ төхөөрөмж нэмэгдсэн",
                                                "нууц үг өөрчлөгдсөн",
                                                "таны нууц үг өөрчлөгдлөө",
                                                "нууц үгийг өөрчилсөн",
                                                "нууц үг солигдсон",
                                                "нууц үг сэргээгдсэн",
                                                "имэйл хаяг өөрчлөгдсөн",
                                                "цахим шуудангийн хаяг өөрчлөгдсөн",
                                                "утасны дугаар нэмэгдсэн",
                                                "утасны дугаар өөрчлөгдсөн",
                                                "баталгаажуулалт унтарсан",
                                                "баталгаажуулалтыг унтраасан",
                                                "баталгаажуулалтыг идэвхгүй болгосон",
                                                "хамгаалалтын түлхүүр нэмэгдсэн",
                                                "таны бүртгэл түдгэлзсэн",
                                                "бүртгэлийг түдгэлзүүлсэн",
                                                "бүртгэлийг түр хаасан",
                                                "бүртгэл хаагдсан",
                                                "таны бүртгэл блоклогдсон",
                                                "nuuts ug soligdson",
                                                "nuuts ug uurchlugdsun",
                                                "шинээр нэвтэрсэн"};
constexpr std::string_view kRequestPhrases[] = {
    "та хүссэн",          "хүсэлт илгээсэн",       "хүсэлт хүлээн авлаа", "хүсэлтийг хүлээн авлаа", "нэвтрэхийн тулд",
    "сэргээхийн тулд",    "баталгаажуулахын тулд", "шалгахын тулд",       "үргэлжлүүлэхийн тулд",   "дуусгахын тулд",
    "бүртгүүлэхийн тулд", "nevtrekhiin tuld",      "nevtrehiin tuld"};

constexpr DigitWord kDigitWords[] = {{"тэг", '0'}, {"нэг", '1'}, {"хоёр", '2'}, {"гурав", '3'}, {"дөрөв", '4'},
    {"тав", '5'}, {"зургаа", '6'}, {"долоо", '7'}, {"найм", '8'}, {"ес", '9'}};

}  // namespace

constinit const LanguageWords kMongolian{.tag = "mn",
                                         .code_words = kCodeWords,
                                         .kind_words = kKindWords,
                                         .number_words = kNumberWords,
                                         .code_links = kCodeLinks,
                                         .code_keywords = kCodeKeywords,
                                         .order_keywords = kOrderKeywords,
                                         .validity_markers = kValidityMarkers,
                                         .notice_keywords = kNoticeKeywords,
                                         .request_phrases = kRequestPhrases,
                                         .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
