// Dutch.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"code"};
constexpr std::string_view kKindWords[] = {
    "kortings", "korting", "promo",        "actie", "bestel",  "bestelling", "order", "track",   "tracking",
    "trace",    "verzend", "post",         "klant", "klanten", "cadeau",     "kado",  "voucher", "coupon",
    "product",  "artikel", "reserverings", "fout",  "qr",      "bar",        "bron"};
constexpr std::string_view kNumberWords[] = {"telefoon", "tel", "mobiel", "nummer", "bel"};
constexpr std::string_view kCodeLinks[] = {"is", "was", "luidt", "hieronder"};
constexpr std::string_view kCodeKeywords[] = {"verificatiecode", "beveiligingscode",  "bevestigingscode",
                                              "inlogcode",       "authenticatiecode", "eenmalige code"};
constexpr std::string_view kOrderKeywords[] = {"bestelnummer", "ordernummer", "factuurnummer"};
constexpr std::string_view kLinkPhrases[] = {"is je", "is uw"};
constexpr std::string_view kValidityMarkers[] = {"geldig", "verloopt"};
constexpr std::string_view kBareTimeUnits[] = {"minuut"};
constexpr DurationUnit kDurationUnits[] = {{"minuut", 60}, {"seconden", 1},  {"uur", 3600},
                                           {"uren", 3600}, {"dagen", 86400}, {"dag", 86400}};
constexpr std::string_view kSafetyHeadings[] = {"beveiligingswaarschuwing"};
constexpr std::string_view kGreetings[] = {"geachte", "beste", "welkom", "bedankt"};
constexpr std::string_view kSignOffs[] = {"met vriendelijke groet"};
constexpr std::string_view kFooterPhrases[] = {"alle rechten voorbehouden"};
constexpr std::string_view kReferenceLabels[] = {"kenmerk"};

}  // namespace

constinit const LanguageWords kDutch{.tag = "nl",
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
                                     .safety_headings = kSafetyHeadings,
                                     .greetings = kGreetings,
                                     .sign_offs = kSignOffs,
                                     .footer_phrases = kFooterPhrases,
                                     .reference_labels = kReferenceLabels};

}  // namespace tovu::domain::mail_policy::languages
