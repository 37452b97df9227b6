// Filipino.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"code"};
constexpr std::string_view kKindWords[] = {"diskwento",   "produkto",   "reserbasyon",
                                           "pagsubaybay", "imbitasyon", "regalo"};
constexpr std::string_view kNumberWords[] = {"telepono", "numero", "tumawag", "selpon", "cellphone"};
constexpr std::string_view kCodeLinks[] = {"mo", "ninyo", "ay"};
constexpr std::string_view kCodeKeywords[] = {"code sa pag-verify",   "code ng pag-verify", "code sa pagpapatunay",
                                              "code ng pagpapatunay", "code sa pag-login",  "code sa pag-sign in",
                                              "ang iyong code ay",    "ang code mo ay"};
constexpr std::string_view kOrderKeywords[] = {"numero ng order", "numero ng invoice", "numero ng pagsubaybay"};
constexpr std::string_view kLinkPhrases[] = {"ang iyong", "ay ang iyong"};
constexpr std::string_view kValidityMarkers[] = {"may bisa"};
constexpr std::string_view kNoticeKeywords[] = {"bagong pag-sign in sa",
                                                "bagong pag-login sa",
                                                "nag-sign in mula sa bagong",
                                                "naka-sign in mula sa bagong",
                                                "may nag-sign in sa iyong account",
                                                "may nag-log in sa iyong account",
                                                "nag-log in mula sa bagong",
                                                "hindi pangkaraniwang pag-sign in",
                                                "kahina-hinalang pag-sign in",
                                                "kahina-hinalang pag-login",
                                                "na-block ang pagtatangkang mag-sign in",
                                                "hinarangan namin ang pagtatangka",
                                                "nabigong pagtatangkang mag-sign in",
                                                "nabigong pag-login",
                                                "naidagdag ang bagong device",
                                                "nagdagdag ng bagong device",
                                                "nabago ang iyong password",
                                                "binago ang iyong password",
                                                "napalitan ang iyong password",
                                                "pinalitan ang iyong password",
                                                "na-reset ang iyong password",
                                                "nabago ang iyong email",
                                                "binago ang iyong email",
                                                "pinalitan ang iyong email",
                                                "naidagdag ang numero ng telepono",
                                                "nagdagdag ng numero ng telepono",
                                                "binago ang numero ng telepono",
                                                "pinalitan ang numero ng telepono",
                                                "na-off ang 2-step verification",
                                                "in-off ang 2-step verification",
                                                "na-off ang two-step verification",
                                                "na-disable ang two-factor authentication",
                                                "naidagdag ang security key",
                                                "nasuspinde ang iyong account",
                                                "sinuspinde ang iyong account",
                                                "na-lock ang iyong account",
                                                "na-disable ang iyong account",
                                                "na-block ang iyong account"};
constexpr std::string_view kRequestPhrases[] = {"humiling ka",
                                                "hiniling mo",
                                                "humiling kayo",
                                                "natanggap namin ang iyong kahilingan",
                                                "nakatanggap kami ng kahilingan",
                                                "para mag-sign in",
                                                "upang mag-sign in",
                                                "para mag-log in",
                                                "para makapag-sign in",
                                                "para i-reset",
                                                "upang i-reset",
                                                "para i-verify",
                                                "upang i-verify",
                                                "para kumpirmahin",
                                                "upang kumpirmahin",
                                                "para magpatuloy",
                                                "upang magpatuloy",
                                                "para makumpleto",
                                                "para mag-sign up",
                                                "para magparehistro"};

constexpr DigitWord kDigitWords[] = {{"sero", '0'}, {"isa", '1'}, {"dalawa", '2'}, {"tatlo", '3'}, {"apat", '4'},
    {"lima", '5'}, {"anim", '6'}, {"pito", '7'}, {"walo", '8'}, {"siyam", '9'}};

}  // namespace

constinit const LanguageWords kFilipino{.tag = "fil",
                                        .code_words = kCodeWords,
                                        .kind_words = kKindWords,
                                        .number_words = kNumberWords,
                                        .code_links = kCodeLinks,
                                        .code_keywords = kCodeKeywords,
                                        .order_keywords = kOrderKeywords,
                                        .link_phrases = kLinkPhrases,
                                        .validity_markers = kValidityMarkers,
                                        .notice_keywords = kNoticeKeywords,
                                        .request_phrases = kRequestPhrases,
                                        .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
