// Spanish.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"código", "codigo"};
constexpr std::string_view kKindWords[] = {
    "pedido",  "promocional", "promoción", "descuento", "postal",     "seguimiento", "rastreo",
    "cliente", "regalo",      "cupón",     "referido",  "invitación", "producto",    "artículo",
    "reserva", "error",       "país",      "barras",    "qr",         "fuente",      "envío"};
constexpr std::string_view kNumberWords[] = {"teléfono", "telefono", "móvil", "celular", "tel", "número", "llame", "llamar"};
constexpr std::string_view kCodeLinks[] = {"es", "era", "será", "siguiente"};
constexpr std::string_view kCodeKeywords[] = {"código de verificación",
                                              "código de seguridad",
                                              "código de confirmación",
                                              "código de inicio de sesión",
                                              "código de un solo uso",
                                              "tu código es",
                                              "su código es"};
constexpr std::string_view kOrderKeywords[] = {"número de pedido", "número de factura", "número de seguimiento"};
constexpr std::string_view kLinkPhrases[] = {"es tu", "es su"};
constexpr std::string_view kValidityMarkers[] = {"válido", "válida", "caduca", "vence", "expira"};
constexpr std::string_view kBareTimeUnits[] = {"segund"};
constexpr DurationUnit kDurationUnits[] = {{"minutos", 60}, {"minuto", 60}, {"segundos", 1}, {"segundo", 1},
                                           {"horas", 3600}, {"hora", 3600}, {"días", 86400}, {"día", 86400}};
constexpr std::string_view kSafetyHeadings[] = {"alerta de seguridad", "aviso de seguridad"};
constexpr std::string_view kGreetings[] = {"hola",       "estimado",   "estimada", "buenos días",
                                           "bienvenido", "bienvenida", "gracias"};
constexpr std::string_view kSignOffs[] = {"atentamente", "saludos", "un saludo"};
constexpr std::string_view kFooterPhrases[] = {"todos los derechos reservados", "no responda", "no respondas",
                                               "generado automáticamente"};
constexpr std::string_view kReferenceLabels[] = {"referencia"};
constexpr std::string_view kTeamWords[] = {"equipo"};

}  // namespace

constinit const LanguageWords kSpanish{.tag = "es",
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
                                       .reference_labels = kReferenceLabels,
                                       .team_words = kTeamWords};

}  // namespace tovu::domain::mail_policy::languages
