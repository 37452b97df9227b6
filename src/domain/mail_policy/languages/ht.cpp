// Haitian Creole.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kòd", "kod"};
constexpr std::string_view kKindWords[] = {"rabè", "kòmand", "komand", "swivi", "pwomosyon", "kado"};
constexpr std::string_view kNumberWords[] = {"telefòn", "telefon", "nimewo", "rele", "selilè"};
constexpr std::string_view kCodeLinks[] = {"ou", "se"};
// With and without accents.
constexpr std::string_view kCodeKeywords[] = {
    "kòd verifikasyon", "kod verifikasyon", "kòd konfimasyon", "kod konfimasyon",    "kòd sekirite", "kod sekirite",
    "kòd koneksyon",    "kod koneksyon",    "kòd yon sèl fwa", "modpas yon sèl fwa", "kòd ou se",    "kod ou se"};
constexpr std::string_view kOrderKeywords[] = {"nimewo kòmand", "nimewo komand", "nimewo fakti", "nimewo swivi"};
constexpr std::string_view kValidityMarkers[] = {"valab"};
constexpr std::string_view kNoticeKeywords[] = {"nouvo koneksyon sou kont ou",
                                                "nouvo koneksyon nan kont ou",
                                                "yon moun konekte",
                                                "konekte sou kont ou nan yon nouvo",
                                                "koneksyon etranj",
                                                "koneksyon sispèk",
                                                "koneksyon sispek",
                                                "tantativ koneksyon bloke",
                                                "nou bloke yon tantativ",
                                                "tantativ koneksyon echwe",
                                                "yo ajoute yon nouvo aparèy",
                                                "yo ajoute yon nouvo aparey",
                                                "modpas ou chanje",
                                                "modpas ou te chanje",
                                                "yo chanje modpas ou",
                                                "modpas ou reyinisyalize",
                                                "adrès imel ou chanje",
                                                "adrès imèl ou chanje",
                                                "adres imel ou chanje",
                                                "yo chanje adrès imel ou",
                                                "yo ajoute yon nimewo telefòn",
                                                "yo ajoute yon nimewo telefon",
                                                "nimewo telefòn ou chanje",
                                                "nimewo telefon ou chanje",
                                                "verifikasyon de etap dezaktive",
                                                "yo dezaktive verifikasyon",
                                                "yo ajoute yon kle sekirite",
                                                "kont ou sispann",
                                                "kont ou bloke",
                                                "kont ou fèmen",
                                                "kont ou dezaktive"};
constexpr std::string_view kRequestPhrases[] = {"ou te mande",
                                                "nou resevwa yon demann",
                                                "nou te resevwa yon demann",
                                                "pou konekte",
                                                "pou w konekte",
                                                "pou ou konekte",
                                                "pou reyinisyalize",
                                                "pou verifye",
                                                "pou konfime",
                                                "pou kontinye",
                                                "pou fini",
                                                "pou enskri"};

constexpr DigitWord kDigitWords[] = {{"zewo", '0'}, {"en", '1'}, {"de", '2'}, {"twa", '3'}, {"kat", '4'},
    {"senk", '5'}, {"sis", '6'}, {"sèt", '7'}, {"uit", '8'}, {"nèf", '9'}};

}  // namespace

constinit const LanguageWords kHaitianCreole{.tag = "ht",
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
