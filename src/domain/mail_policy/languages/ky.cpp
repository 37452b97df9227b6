// Kyrgyz.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"код", "коду", "кодду", "кодун", "кодуңуз", "кодуңузду"};
constexpr std::string_view kKindWords[] = {"арзандатуу", "промо", "буйрутма", "сыйлык", "кардар"};
constexpr std::string_view kNumberWords[] = {"телефон", "тел", "номер", "чалыңыз", "уюлдук"};
// Stems, for "коду", "кодуңуз".
constexpr std::string_view kCodeKeywords[] = {"ырастоо код",    "тастыктоо код",    "текшерүү код",
                                              "коопсуздук код", "кирүү код",        "верификация коду",
                                              "бир жолку код",  "бир жолку сырсөз", "сиздин кодуңуз"};
constexpr std::string_view kOrderKeywords[] = {"буйрутма номери", "заказ номери", "эсеп-фактура номери", "трек номери",
                                               "көзөмөлдөө номери"};
constexpr std::string_view kValidityMarkers[] = {"жарактуу"};
constexpr std::string_view kBareTimeUnits[] = {"мүнөт"};
constexpr DurationUnit kDurationUnits[] = {{"мүнөт", 60}};
constexpr std::string_view kNoticeKeywords[] = {"жаңы түзмөктөн кирди",
                                                "жаңы түзмөктөн кирүү аткарылды",
                                                "аккаунтуңузга кирүү аткарылды",
                                                "кирүү аткарылды",
                                                "адаттан тыш кирүү",
                                                "шектүү кирүү",
                                                "кирүү аракети бөгөттөлдү",
                                                "ийгиликсиз кирүү аракети",
                                                "жаңы түзмөк кошулду",
                                                "сырсөз өзгөртүлдү",
                                                "сырсөзүңүз өзгөртүлдү",
                                                "сырсөз калыбына келтирилди",
                                                "электрондук почта дареги өзгөртүлдү",
                                                "электрондук почта өзгөртүлдү",
                                                "телефон номери кошулду",
                                                "телефон номери өзгөртүлдү",
                                                "текшерүү өчүрүлдү",
                                                "аутентификация өчүрүлдү",
                                                "коопсуздук ачкычы кошулду",
                                                "аккаунтуңуз бөгөттөлдү",
                                                "аккаунт бөгөттөлдү",
                                                "аккаунтуңуз токтотулду",
                                                "аккаунтуңуз өчүрүлдү"};
constexpr std::string_view kRequestPhrases[] = {
    "сиз сурадыңыз", "сурам жөнөттүңүз", "сурам алдык",  "сурамыңызды алдык", "кирүү үчүн",   "калыбына келтирүү үчүн",
    "ырастоо үчүн",  "текшерүү үчүн",    "улантуу үчүн", "аяктоо үчүн",       "катталуу үчүн"};

constexpr DigitWord kDigitWords[] = {{"нөл", '0'}, {"бир", '1'}, {"эки", '2'}, {"үч", '3'}, {"төрт", '4'},
    {"беш", '5'}, {"алты", '6'}, {"жети", '7'}, {"сегиз", '8'}, {"тогуз", '9'}};

}  // namespace

constinit const LanguageWords kKyrgyz{.tag = "ky",
                                      .code_words = kCodeWords,
                                      .kind_words = kKindWords,
                                      .number_words = kNumberWords,
                                      .code_keywords = kCodeKeywords,
                                      .order_keywords = kOrderKeywords,
                                      .validity_markers = kValidityMarkers,
                                      .bare_time_units = kBareTimeUnits,
                                      .duration_units = kDurationUnits,
                                      .notice_keywords = kNoticeKeywords,
                                      .request_phrases = kRequestPhrases,
                                      .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
