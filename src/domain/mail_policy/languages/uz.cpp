// Uzbek, in Latin and in Cyrillic letters.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kod",        "kodi", "kodni", "kodingiz",
                                           "kodingizni", "код",  "кодни", "кодингиз"};
constexpr std::string_view kKindWords[] = {"chegirma", "promo", "kupon",   "pochta",  "buyurtma", "kuzatuv", "mijoz",
                                           "mahsulot", "xato",  "чегирма", "буюртма", "мижоз",    "почта",   "кузатув"};
constexpr std::string_view kCodeKeywords[] = {
    "tasdiqlash kodi",  "tekshirish kodi",    "verifikatsiya kodi", "xavfsizlik kodi",    "kirish kodi",
    "bir martalik kod", "bir martalik parol", "sizning kodingiz",   "тасдиқлаш коди",     "текшириш коди",
    "хавфсизлик коди",  "кириш коди",         "бир марталик код",   "бир марталик парол", "сизнинг кодингиз"};
constexpr std::string_view kOrderKeywords[] = {"buyurtma raqami", "hisob-faktura raqami", "kuzatuv raqami",
                                               "trek raqami",     "буюртма рақами",       "ҳисоб-фактура рақами",
                                               "кузатув рақами"};
constexpr std::string_view kLinkPhrases[] = {"sizning", "— sizning"};
constexpr std::string_view kValidityMarkers[] = {"amal qiladi", "амал қилади"};
constexpr DurationUnit kDurationUnits[] = {{"daqiqa", 60}};

}  // namespace

constinit const LanguageWords kUzbek{.tag = "uz",
                                     .code_words = kCodeWords,
                                     .kind_words = kKindWords,
                                     .code_keywords = kCodeKeywords,
                                     .order_keywords = kOrderKeywords,
                                     .link_phrases = kLinkPhrases,
                                     .validity_markers = kValidityMarkers,
                                     .duration_units = kDurationUnits};

}  // namespace tovu::domain::mail_policy::languages
