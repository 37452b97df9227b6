// Mongolian, in Cyrillic and in the Latin letters of text messages.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"код", "кодыг", "кодоо", "kod"};
constexpr std::string_view kKindWords[] = {"хөнгөлөлтийн", "урамшууллын", "шуудангийн",  "захиалгын",
                                           "купон",        "бэлгийн",     "хэрэглэгчийн"};
constexpr std::string_view kCodeLinks[] = {"бол"};
constexpr std::string_view kCodeKeywords[] = {
    "баталгаажуулах код",   "баталгаажуулалтын код", "нэг удаагийн код",      "нэг удаагийн нууц код",
    "нэг удаагийн нууц үг", "аюулгүй байдлын код",   "нэвтрэх код",           "таны код",
    "batalgaajuulah kod",   "neg udaagiin kod",      "neg udaagiin nuuts kod"};
constexpr std::string_view kOrderKeywords[] = {"захиалгын дугаар", "нэхэмжлэхийн дугаар", "илгээмжийн дугаар",
                                               "zahialgyn dugaar"};
constexpr std::string_view kValidityMarkers[] = {"хүчинтэй"};

}  // namespace

constinit const LanguageWords kMongolian{.tag = "mn",
                                         .code_words = kCodeWords,
                                         .kind_words = kKindWords,
                                         .code_links = kCodeLinks,
                                         .code_keywords = kCodeKeywords,
                                         .order_keywords = kOrderKeywords,
                                         .validity_markers = kValidityMarkers};

}  // namespace tovu::domain::mail_policy::languages
