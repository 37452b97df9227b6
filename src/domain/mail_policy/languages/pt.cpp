// Portuguese.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"código", "codigo"};
constexpr std::string_view kKindWords[] = {
    "pedido",     "encomenda", "promocional", "promoção", "desconto", "postal", "rastreio", "rastreamento",
    "seguimento", "envio",     "cliente",     "presente", "cupão",    "cupom",  "convite",  "produto",
    "artigo",     "reserva",   "erro",        "país",     "barras",   "qr",     "fonte"};
constexpr std::string_view kNumberWords[] = {"telefone", "telemóvel", "celular", "tel", "número", "ligue", "ligar"};
constexpr std::string_view kCodeLinks[] = {"é", "era", "será", "seguinte"};
constexpr std::string_view kCodeKeywords[] = {"código de verificação", "código de segurança", "código de confirmação",
                                              "código de acesso", "seu código é"};
constexpr std::string_view kOrderKeywords[] = {"número do pedido", "número da encomenda"};
constexpr std::string_view kLinkPhrases[] = {"é o seu", "é seu"};
constexpr DurationUnit kDurationUnits[] = {{"dias", 86400}, {"dia", 86400}};
constexpr std::string_view kSafetyHeadings[] = {"alerta de segurança", "aviso de segurança"};
constexpr std::string_view kGreetings[] = {"olá", "prezado", "prezada", "bem-vindo", "obrigado"};
constexpr std::string_view kSignOffs[] = {"atenciosamente"};
constexpr std::string_view kFooterPhrases[] = {"todos os direitos reservados", "não responda"};
constexpr std::string_view kReferenceLabels[] = {"referência"};
constexpr std::string_view kTeamWords[] = {"equipe"};

}  // namespace

constinit const LanguageWords kPortuguese{.tag = "pt",
                                          .code_words = kCodeWords,
                                          .kind_words = kKindWords,
                                          .number_words = kNumberWords,
                                          .code_links = kCodeLinks,
                                          .code_keywords = kCodeKeywords,
                                          .order_keywords = kOrderKeywords,
                                          .link_phrases = kLinkPhrases,
                                          .duration_units = kDurationUnits,
                                          .safety_headings = kSafetyHeadings,
                                          .greetings = kGreetings,
                                          .sign_offs = kSignOffs,
                                          .footer_phrases = kFooterPhrases,
                                          .reference_labels = kReferenceLabels,
                                          .team_words = kTeamWords};

}  // namespace tovu::domain::mail_policy::languages
