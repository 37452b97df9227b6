// Portuguese.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"código", "codigo"};
constexpr std::string_view kKindWords[] = {
    "pedido",     "encomenda", "promocional", "promoção", "desconto", "postal", "rastreio", "rastreamento",
    "seguimento", "envio",     "cliente",     "presente", "cupão",    "cupom",  "convite",  "produto",
    "artigo",     "reserva",   "erro",        "país",     "barras",   "qr",     "fonte"};
constexpr std::string_view kCompoundKinds[] = {"bonus", "bônus", "fidelidade"};
constexpr std::string_view kNumberWords[] = {"telefone", "telemóvel", "celular", "tel",
                                             "número",   "ligue",     "ligar",   "fax"};
constexpr std::string_view kCodeLinks[] = {"é", "era", "será", "seguinte"};
constexpr std::string_view kCodeKeywords[] = {"código de verificação", "código de segurança",   "código de confirmação",
                                              "código de acesso",      "seu código é",          "codigo de verificacao",
                                              "codigo de seguranca",   "codigo de confirmacao", "codigo de acesso"};
constexpr std::string_view kOrderKeywords[] = {"número do pedido", "número da encomenda"};
constexpr std::string_view kLinkPhrases[] = {"é o seu", "é seu"};
constexpr std::string_view kSecretLabels[] = {"pin", "código pin", "senha temporária", "senha provisória"};
constexpr std::string_view kSignInPhrases[] = {"faça login com", "entre com", "entrar com", "fazer login com", "inicie sessão com"};
constexpr std::string_view kSignInOpeners[] = {"use", "usa", "utilize"};
constexpr std::string_view kSignInClosers[] = {"para entrar", "para fazer login", "para iniciar sessão", "para acessar"};
constexpr DurationUnit kDurationUnits[] = {{"dias", 86400}, {"dia", 86400}};
constexpr std::string_view kSafetyHeadings[] = {"alerta de segurança", "aviso de segurança"};
constexpr std::string_view kRequestPhrases[] = {"pediu para",
                                                "pediste",
                                                "você solicitou",
                                                "solicitou",
                                                "solicitaste",
                                                "recebemos um pedido",
                                                "recebemos o seu pedido",
                                                "recebemos seu pedido",
                                                "recebemos uma solicitação",
                                                "recebemos sua solicitação",
                                                "pedido de redefinição",
                                                "foi pedido",
                                                "foi pedida",
                                                "para iniciar sessão",
                                                "para entrar",
                                                "para fazer login",
                                                "para acessar",
                                                "para aceder",
                                                "para redefinir",
                                                "para verificar",
                                                "para confirmar",
                                                "para continuar",
                                                "para concluir",
                                                "para completar",
                                                "para se registar",
                                                "para se cadastrar",
                                                "para ativar",
                                                "confirme seu endereço",
                                                "confirme o seu endereço",
                                                "confirme seu e-mail",
                                                "confirme o seu e-mail"};
constexpr std::string_view kGreetings[] = {"olá", "prezado", "prezada", "bem-vindo", "obrigado"};
constexpr std::string_view kSignOffs[] = {"atenciosamente"};
constexpr std::string_view kFooterPhrases[] = {"todos os direitos reservados", "não responda"};
constexpr std::string_view kReferenceLabels[] = {"referência"};
constexpr std::string_view kTeamWords[] = {"equipe"};
constexpr std::string_view kNoticeKeywords[] = {"novo login em",
                                                "novo login no",
                                                "novo login na",
                                                "novo login detectado",
                                                "novo login detetado",
                                                "novo acesso à sua conta",
                                                "novo acesso a sua conta",
                                                "sessão iniciada num novo",
                                                "alguém iniciou sessão",
                                                "alguém entrou na sua conta",
                                                "login incomum",
                                                "atividade de login incomum",
                                                "início de sessão invulgar",
                                                "início de sessão suspeito",
                                                "login suspeito",
                                                "tentativa de login bloqueada",
                                                "tentativa de início de sessão bloqueada",
                                                "tentativa de login suspeita",
                                                "tentativa de login malsucedida",
                                                "tentativa de início de sessão falhada",
                                                "tentativas de login malsucedidas",
                                                "bloqueámos uma tentativa",
                                                "bloqueamos uma tentativa",
                                                "novo dispositivo adicionado",
                                                "foi adicionado um novo dispositivo",
                                                "senha foi alterada",
                                                "senha alterada",
                                                "palavra-passe foi alterada",
                                                "palavra-passe alterada",
                                                "senha foi redefinida",
                                                "palavra-passe foi redefinida",
                                                "senha redefinida",
                                                "senha foi modificada",
                                                "senha foi atualizada",
                                                "endereço de e-mail foi alterado",
                                                "e-mail foi alterado",
                                                "endereço de email foi alterado",
                                                "email foi alterado",
                                                "e-mail alterado",
                                                "endereço de e-mail alterado",
                                                "número de telefone foi adicionado",
                                                "número de telemóvel foi adicionado",
                                                "número de celular foi adicionado",
                                                "foi adicionado um novo número",
                                                "número de telefone foi alterado",
                                                "número de telemóvel foi alterado",
                                                "número de celular foi alterado",
                                                "número de telemóvel adicionado",
                                                "número de telefone adicionado",
                                                "número de celular adicionado",
                                                "dois passos desativada",
                                                "dois passos foi desativada",
                                                "duas etapas desativada",
                                                "duas etapas foi desativada",
                                                "dois fatores desativada",
                                                "dois fatores foi desativada",
                                                "dois fatores foi ativada",
                                                "duas etapas foi ativada",
                                                "dois passos foi ativada",
                                                "chave de segurança adicionada",
                                                "chave de segurança foi adicionada",
                                                "chave de acesso adicionada",
                                                "chave de acesso foi adicionada",
                                                "conta foi suspensa",
                                                "conta suspensa",
                                                "conta foi bloqueada",
                                                "conta bloqueada",
                                                "conta foi desativada",
                                                "conta desativada",
                                                "conta foi temporariamente",
                                                "novo início de sessão na",
                                                "novo início de sessão em",
                                                "novo início de sessão detetado",
                                                "novo início de sessão detectado",
                                                "novo início de sessão a partir",
                                                "novo inicio de sessao na",
                                                "detetámos um novo início de sessão",
                                                "detectamos um novo início de sessão",
    "agora tem acesso à sua conta",
    "agora tem acesso à tua conta",
    "recebeu acesso à sua conta"};

constexpr DigitWord kDigitWords[] = {{"zero", '0'}, {"um", '1'}, {"uma", '1'}, {"dois", '2'}, {"duas", '2'},
    {"três", '3'}, {"quatro", '4'}, {"cinco", '5'}, {"seis", '6'}, {"sete", '7'}, {"oito", '8'}, {"nove", '9'}};

constexpr std::string_view kEventSubjects[] = {"senha", "endereço de e-mail", "endereço de email",
                                               "número de telefone", "número de celular",
                                               "verificação em duas etapas", "autenticação de dois fatores",
                                               "chave de segurança",
    "e-mail de recuperação",
    "email de recuperação"};
constexpr std::string_view kEventAuxiliaries[] = {"foi", "foram", "sido"};
constexpr std::string_view kEventVerbs[] = {"alterada", "alterado", "modificada", "modificado", "redefinida",
                                            "redefinido", "atualizada", "atualizado", "substituída", "substituído",
                                            "removida", "removido", "adicionada", "adicionado", "desativada",
                                            "desativado", "excluída", "excluído"};
constexpr std::string_view kEventNegations[] = {"não", "nunca"};
constexpr std::string_view kEventConditions[] = {"assim que", "depois", "quando", "antes", "se"};

constexpr std::string_view kPaymentEvents[] = {"reembolso", "reembolsado", "reembolsada", "devolvido", "devolvida", "estorno", "estornado", "recusado", "recusada"};

constexpr std::string_view kQuestionWords[] = {"você", "vocês", "quem", "onde", "por que", "porquê", "o que", "foste", "podes"};
constexpr std::string_view kQuestionEndings[] = {"aste", "iste", "este"};

}  // namespace

constinit const LanguageWords kPortuguese{.tag = "pt",
                                          .code_words = kCodeWords,
                                          .kind_words = kKindWords,
                                          .compound_kinds = kCompoundKinds,
                                          .number_words = kNumberWords,
                                          .code_links = kCodeLinks,
                                          .code_keywords = kCodeKeywords,
                                          .order_keywords = kOrderKeywords,
                                          .link_phrases = kLinkPhrases,
                                          .secret_labels = kSecretLabels,
                                          .sign_in_phrases = kSignInPhrases,
                                          .sign_in_openers = kSignInOpeners,
                                          .sign_in_closers = kSignInClosers,
                                          .duration_units = kDurationUnits,
                                          .payment_events = kPaymentEvents,
                                          .notice_keywords = kNoticeKeywords,
                                          .event_subjects = kEventSubjects,
                                          .event_auxiliaries = kEventAuxiliaries,
                                          .event_verbs = kEventVerbs,
                                          .event_negations = kEventNegations,
                                          .event_conditions = kEventConditions,
                                          .question_words = kQuestionWords,
                                          .question_endings = kQuestionEndings,
                                          .safety_headings = kSafetyHeadings,
                                          .request_phrases = kRequestPhrases,
                                          .greetings = kGreetings,
                                          .sign_offs = kSignOffs,
                                          .footer_phrases = kFooterPhrases,
                                          .reference_labels = kReferenceLabels,
                                          .team_words = kTeamWords,
                                          .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
