// Catalan.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"codi", "codis"};
constexpr std::string_view kKindWords[] = {"promocional", "descompte", "postal",   "comanda", "seguiment", "client",
                                           "regal",       "cupó",      "producte", "reserva", "error"};
constexpr std::string_view kCodeLinks[] = {"és"};
constexpr std::string_view kCodeKeywords[] = {"codi de verificació",
                                              "codi de confirmació",
                                              "codi de seguretat",
                                              "codi de validació",
                                              "codi d'inici de sessió",
                                              "codi d’inici de sessió",
                                              "codi d'accés",
                                              "codi d’accés",
                                              "codi d'un sol ús",
                                              "codi d’un sol ús",
                                              "contrasenya d'un sol ús",
                                              "contrasenya d’un sol ús",
                                              "el teu codi és",
                                              "el vostre codi és"};
constexpr std::string_view kOrderKeywords[] = {"número de comanda", "número de seguiment", "número d'enviament",
                                               "número d’enviament"};
constexpr std::string_view kLinkPhrases[] = {"és el teu", "és el vostre"};
constexpr std::string_view kValidityMarkers[] = {"vàlid"};
constexpr DurationUnit kDurationUnits[] = {{"minuts", 60}};

}  // namespace

constinit const LanguageWords kCatalan{.tag = "ca",
                                       .code_words = kCodeWords,
                                       .kind_words = kKindWords,
                                       .code_links = kCodeLinks,
                                       .code_keywords = kCodeKeywords,
                                       .order_keywords = kOrderKeywords,
                                       .link_phrases = kLinkPhrases,
                                       .validity_markers = kValidityMarkers,
                                       .duration_units = kDurationUnits};

}  // namespace tovu::domain::mail_policy::languages
