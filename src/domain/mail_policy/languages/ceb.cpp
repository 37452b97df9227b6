// Cebuano.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"code"};
constexpr std::string_view kKindWords[] = {"diskwento"};
constexpr std::string_view kNumberWords[] = {"telepono", "numero", "tawag", "tawagi", "cellphone"};
constexpr std::string_view kCodeLinks[] = {"nimo", "kay", "mao"};
constexpr std::string_view kCodeKeywords[] = {"code sa pagpamatuod", "code sa pagkumpirma", "code sa pag-kumpirma",
                                              "code sa seguridad",   "code sa pagsulod",    "ang imong code kay",
                                              "ang imong code mao"};
constexpr std::string_view kOrderKeywords[] = {"numero sa order", "numero sa invoice", "numero sa pagsubay"};
constexpr std::string_view kNoticeKeywords[] = {"bag-ong pag-sign in sa",
                                                "bag-ong pag-login sa",
                                                "nag-sign in gikan sa bag-ong",
                                                "nakasulod gikan sa bag-ong",
                                                "adunay nakasulod sa imong account",
                                                "adunay ni-login sa imong account",
                                                "dili kasagarang pag-sign in",
                                                "kadudahang pag-login",
                                                "kadudahang pag-sign in",
                                                "gibabagan ang pagsulay sa pag-sign in",
                                                "napakyas nga pagsulay",
                                                "gidugang ang bag-ong device",
                                                "nausab ang imong password",
                                                "giusab ang imong password",
                                                "gibag-o ang imong password",
                                                "na-reset ang imong password",
                                                "nausab ang imong email",
                                                "giusab ang imong email",
                                                "gidugang ang numero sa telepono",
                                                "nausab ang numero sa telepono",
                                                "giusab ang numero sa telepono",
                                                "gipalong ang 2-step verification",
                                                "gipalong ang two-step verification",
                                                "gi-off ang two-step verification",
                                                "gidugang ang security key",
                                                "gisuspinde ang imong account",
                                                "na-lock ang imong account",
                                                "gi-lock ang imong account",
                                                "gi-disable ang imong account"};
constexpr std::string_view kRequestPhrases[] = {"nangayo ka",
                                                "nihangyo ka",
                                                "gipangayo nimo",
                                                "nadawat namo ang imong hangyo",
                                                "nakadawat mi og hangyo",
                                                "aron maka-sign in",
                                                "aron maka-log in",
                                                "aron makasulod",
                                                "aron ma-reset",
                                                "aron i-reset",
                                                "aron ma-verify",
                                                "aron i-verify",
                                                "aron makumpirma",
                                                "aron mapadayon",
                                                "aron mahuman"};

constexpr DigitWord kDigitWords[] = {{"sero", '0'}, {"usa", '1'}, {"duha", '2'}, {"tulo", '3'}, {"upat", '4'},
    {"lima", '5'}, {"unom", '6'}, {"pito", '7'}, {"walo", '8'}, {"siyam", '9'}};

}  // namespace

constinit const LanguageWords kCebuano{.tag = "ceb",
                                       .code_words = kCodeWords,
                                       .kind_words = kKindWords,
                                       .number_words = kNumberWords,
                                       .code_links = kCodeLinks,
                                       .code_keywords = kCodeKeywords,
                                       .order_keywords = kOrderKeywords,
                                       .notice_keywords = kNoticeKeywords,
                                       .request_phrases = kRequestPhrases,
                                       .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
