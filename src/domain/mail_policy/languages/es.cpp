// Spanish.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

// Gives the mail policy its Spanish vocabulary, and beyond single words and fixed phrases it holds
// the parts of a sentence that reports an account event. Subjects, auxiliaries and verbs can
// combine into such a report, while negations, conditions and question forms mark sentences that
// only look like one. Other lists cover codes, sign-in wording, durations, greetings and footers.
// The arrays are lower-case constants private to this file, and kSpanish hands them over under the
// tag "es". Accents are significant: an unaccented spelling matches only where it has an entry of
// its own or the text was folded before.
constexpr std::string_view kCodeWords[] = {"código", "codigo"};
// Spanish puts the kind after the noun, either directly as in "código postal" or with "de" as in
// "código de barras". "barras" is therefore the entry for a bar code, not a word for the whole
// term.
constexpr std::string_view kKindWords[] = {
    "pedido",  "promocional", "promoción", "descuento", "postal",     "seguimiento", "rastreo",
    "cliente", "regalo",      "cupón",     "referido",  "invitación", "producto",    "artículo",
    "reserva", "error",       "país",      "barras",    "qr",         "fuente",      "envío"};
// None of these is repeated in kKindWords. The two lists fill different members of LanguageWords,
// so moving a word from one to the other changes which member carries it.
constexpr std::string_view kCompoundKinds[] = {"bonus", "bono", "fidelidad"};
// "llámenos" needs its own entry: the added pronoun brings a written accent, so the word does not
// begin with "llame". "teléfono" is also listed without its accent.
constexpr std::string_view kNumberWords[] = {"teléfono", "telefono", "móvil",  "celular",  "tel",
                                             "número",   "llame",    "llamar", "llámenos", "fax"};
// "siguiente" serves wording such as "su código es el siguiente: 482913", where the verb is not
// the last word before the value.
constexpr std::string_view kCodeLinks[] = {"es", "era", "será", "siguiente"};
// The first seven phrases are accented and the last seven repeat them in the same order without
// accents. A phrase added to one half needs its partner in the other. "tu" and "su" are the
// informal and formal "your", so both are spelled out.
constexpr std::string_view kCodeKeywords[] = {"código de verificación",
                                              "código de seguridad",
                                              "código de confirmación",
                                              "código de inicio de sesión",
                                              "código de un solo uso",
                                              "tu código es",
                                              "su código es",
                                              "codigo de verificacion",
                                              "codigo de seguridad",
                                              "codigo de confirmacion",
                                              "codigo de inicio de sesion",
                                              "codigo de un solo uso",
                                              "tu codigo es",
                                              "su codigo es"};
// "número" alone is in kNumberWords; here the noun after it says what the number belongs to.
constexpr std::string_view kOrderKeywords[] = {"número de pedido", "número de factura", "número de seguimiento",
                                                "número de caso"};
// For wording with the value first: "482913 es tu código". The possessive tells it from "tu código
// es 482913", where plain "es" from kCodeLinks does the joining.
constexpr std::string_view kLinkPhrases[] = {"es tu", "es su"};
// A password counts here only with "temporal" or "provisional" beside it; bare "contraseña" would
// also fit notices such as "contraseña cambiada". "pin" is found inside "opinión", so it has to be
// compared as a whole word.
constexpr std::string_view kSecretLabels[] = {"pin", "código pin", "contraseña temporal", "contraseña provisional"};
// Each phrase ends in "con", so the value can follow at once, as in "inicia sesión con 482913".
constexpr std::string_view kSignInPhrases[] = {"inicia sesión con", "iniciar sesión con", "entra con", "entrar con"};
// Openers and closers frame a value: in "usa 482913 para iniciar sesión" the opener is "usa" and
// the closer is "para iniciar sesión". Both the informal (usa, utiliza) and the formal (use,
// utilice) commands are listed. "usa" is also the end of "causa", so the word boundary matters.
constexpr std::string_view kSignInOpeners[] = {"usa", "use", "utiliza", "utilice"};
// All three are in kRequestPhrases too, so one sentence can match both lists.
constexpr std::string_view kSignInClosers[] = {"para iniciar sesión", "para entrar", "para acceder"};
// "válido" agrees with "código" and "válida" with "contraseña". The verbs are present tense, but
// each is also the start of its future form, as "caduca" is of "caducará".
constexpr std::string_view kValidityMarkers[] = {"válido", "válida", "caduca", "vence", "expira"};
// A stem cut before the ending, so it is the start of both "segundo" and "segundos";
// kDurationUnits below spells the words in full.
constexpr std::string_view kBareTimeUnits[] = {"segund"};
// Seconds per unit: "10 minutos" is 10 × 60 = 600, "3 días" is 3 × 86400 = 259200. Each plural
// stands before its singular because "minutos" begins with "minuto", and a first-fit scan would
// otherwise leave the "s" behind.
constexpr DurationUnit kDurationUnits[] = {{"minutos", 60}, {"minuto", 60}, {"segundos", 1}, {"segundo", 1},
                                           {"horas", 3600}, {"hora", 3600}, {"días", 86400}, {"día", 86400}};
// Not a mirror of the English lists: "alerta de seguridad" is a safety heading here, while English
// keeps "security alert" among its notices.
constexpr std::string_view kSafetyHeadings[] = {"alerta de seguridad", "aviso de seguridad"};
// Covers three ways of asking: the reader did it (has solicitado, pediste), the sender received it
// (recibimos una solicitud), or the message gives the purpose (para verificar). "has", "ha" and
// "han" are the forms for tú, usted and ustedes. "recibido tu solicitud" starts after the
// auxiliary, so it fits "hemos recibido tu solicitud" as well as "se ha recibido tu solicitud".
constexpr std::string_view kRequestPhrases[] = {"has solicitado",
                                                "ha solicitado",
                                                "han solicitado",
                                                "solicitaste",
                                                "has pedido",
                                                "ha pedido",
                                                "pediste",
                                                "recibimos una solicitud",
                                                "hemos recibido una solicitud",
                                                "recibimos tu solicitud",
                                                "recibido tu solicitud",
                                                "recibido su solicitud",
                                                "se solicitó",
                                                "se ha solicitado",
                                                "para iniciar sesión",
                                                "para acceder",
                                                "para entrar",
                                                "para registrarte",
                                                "para restablecer",
                                                "para verificar",
                                                "para confirmar",
                                                "para continuar",
                                                "para completar",
                                                "para finalizar",
                                                "para activar",
                                                "confirma tu dirección",
                                                "confirma tu correo",
                                                "confirme su dirección",
                                                "confirme su correo"};
// Adjectives are listed in both genders, since "estimada" does not contain "estimado".
constexpr std::string_view kGreetings[] = {"hola",       "estimado",   "estimada", "buenos días",
                                           "bienvenido", "bienvenida", "gracias"};
// "saludos" also begins longer closings such as "saludos cordiales"; "un saludo" is singular and
// does not contain it.
constexpr std::string_view kSignOffs[] = {"atentamente", "saludos", "un saludo"};
// "no responda" is the formal command and "no respondas" the informal one. The first is a prefix
// of the second, so where parts of words may match, both hit on the same text.
constexpr std::string_view kFooterPhrases[] = {"todos los derechos reservados", "no responda", "no respondas",
                                               "generado automáticamente"};
constexpr std::string_view kReferenceLabels[] = {"referencia"};
constexpr std::string_view kTeamWords[] = {"equipo"};
// Phrases with the noun first begin at the noun, so "contraseña ha sido cambiada" fits after "tu",
// "su" or "la". With the verb first the determiner falls inside the phrase, so "se ha cambiado tu
// contraseña" and its "su" and "la" forms are separate entries. "dos pasos desactivada" leaves out
// the head noun and so fits both "verificación en dos pasos" and "autenticación en dos pasos".
// Sign-in entries carry a further word such as "desde" or "inusual", because "inicio de sesión" by
// itself also stands in "código de inicio de sesión". "añadido" and "agregado" are regional
// choices for the same verb.
constexpr std::string_view kNoticeKeywords[] = {"nuevo inicio de sesión en",
                                                "nuevo inicio de sesión desde",
                                                "nuevo inicio de sesión detectado",
                                                "nuevo inicio de sesion en",
                                                "nuevo inicio de sesion desde",
                                                "detectamos un nuevo inicio de sesión",
                                                "se inició sesión en tu cuenta",
                                                "se inició sesión en su cuenta",
                                                "se ha iniciado sesión",
                                                "ha iniciado sesión desde",
                                                "alguien inició sesión",
                                                "inicio de sesión inusual",
                                                "actividad de inicio de sesión inusual",
                                                "inicio de sesión sospechoso",
                                                "intento de inicio de sesión bloqueado",
                                                "intento de inicio de sesión sospechoso",
                                                "intento de inicio de sesión fallido",
                                                "intentos de inicio de sesión fallidos",
                                                "bloqueamos un intento",
                                                "hemos bloqueado un intento",
                                                "nuevo dispositivo añadido",
                                                "nuevo dispositivo agregado",
                                                "se ha añadido un nuevo dispositivo",
                                                "se añadió un nuevo dispositivo",
                                                "se agregó un nuevo dispositivo",
                                                "contraseña se ha cambiado",
                                                "contraseña ha sido cambiada",
                                                "contraseña fue cambiada",
                                                "se ha cambiado tu contraseña",
                                                "se ha cambiado su contraseña",
                                                "se ha cambiado la contraseña",
                                                "se cambió tu contraseña",
                                                "se cambió la contraseña",
                                                "se cambió su contraseña",
                                                "contraseña cambiada",
                                                "contraseña se ha restablecido",
                                                "contraseña ha sido restablecida",
                                                "se ha restablecido tu contraseña",
                                                "se ha restablecido la contraseña",
                                                "contraseña restablecida",
                                                "contraseña se ha actualizado",
                                                "contraseña actualizada",
                                                "contrasena ha sido cambiada",
                                                "se ha cambiado tu contrasena",
                                                "correo electrónico se ha cambiado",
                                                "correo electrónico ha sido cambiado",
                                                "correo electrónico fue cambiado",
                                                "se ha cambiado tu dirección de correo",
                                                "se ha cambiado su dirección de correo",
                                                "se cambió tu dirección de correo",
                                                "se ha cambiado el correo",
                                                "correo electrónico cambiado",
                                                "correo electrónico se ha modificado",
                                                "se ha añadido un número de teléfono",
                                                "se agregó un número de teléfono",
                                                "se ha agregado un número de teléfono",
                                                "se añadió un número de teléfono",
                                                "número de teléfono se ha añadido",
                                                "número de teléfono ha sido añadido",
                                                "número de teléfono se ha cambiado",
                                                "número de teléfono ha sido cambiado",
                                                "número de teléfono añadido",
                                                "número de teléfono agregado",
                                                "dos pasos desactivada",
                                                "dos pasos se desactivó",
                                                "dos pasos se ha desactivado",
                                                "dos pasos ha sido desactivada",
                                                "dos factores desactivada",
                                                "dos factores se desactivó",
                                                "dos factores se ha desactivado",
                                                "dos factores ha sido desactivada",
                                                "dos pasos se ha activado",
                                                "dos factores se ha activado",
                                                "llave de seguridad añadida",
                                                "se ha añadido una llave de seguridad",
                                                "clave de seguridad añadida",
                                                "se ha añadido una clave de seguridad",
                                                "se agregó una clave de seguridad",
                                                "llave de acceso añadida",
                                                "se ha añadido una llave de acceso",
                                                "clave de acceso añadida",
                                                "cuenta ha sido suspendida",
                                                "cuenta suspendida",
                                                "cuenta ha sido bloqueada",
                                                "cuenta bloqueada",
                                                "cuenta ha sido desactivada",
                                                "cuenta desactivada",
                                                "cuenta se ha bloqueado",
                                                "cuenta fue suspendida",
                                                "cuenta fue bloqueada",
                                                "cuenta ha sido inhabilitada",
                                                "cuenta ha sido temporalmente",
                                                "detectado un nuevo inicio de sesión",
                                                "detectado un nuevo inicio de sesion",
                                                "se quitó la verificación",
                                                "a los dispositivos de tu cuenta",
    "ahora tiene acceso a tu cuenta",
    "ahora tiene acceso a su cuenta",
    "nuevo acceso a tu cuenta",
    "nuevo acceso a su cuenta"};

// The values are characters, not numbers, so digits can be appended to a string and a leading zero
// survives: "cero cuatro dos" gives "042". "uno" and "una" both give '1', which makes eleven words
// for ten digits. "una" is also the article, as in "una vez", so a single hit does not show that a
// code is being spelled out.
constexpr DigitWord kDigitWords[] = {{"cero", '0'}, {"uno", '1'}, {"una", '1'}, {"dos", '2'}, {"tres", '3'},
    {"cuatro", '4'}, {"cinco", '5'}, {"seis", '6'}, {"siete", '7'}, {"ocho", '8'}, {"nueve", '9'}};

// Subjects of an event sentence: in "tu contraseña ha sido cambiada", "contraseña" is the subject,
// "ha sido" the auxiliary and "cambiada" the verb. The longer recovery entries include their whole
// tail, so the auxiliary can follow the subject directly; after plain "correo electrónico" the
// words "de recuperación" would stand in between.
constexpr std::string_view kEventSubjects[] = {"contraseña", "dirección de correo", "correo electrónico",
                                               "número de teléfono", "número de móvil",
                                               "verificación en dos pasos", "autenticación en dos pasos",
                                               "autenticación de dos factores", "llave de seguridad",
                                               "clave de seguridad",
    "correo de recuperación",
    "correo electrónico de recuperación",
    "teléfono de recuperación"};
// "ha sido" stands before "ha", and "han sido" before "han", so a first-fit scan takes the longer
// form. "se ha cambiado" uses two entries in a row, "se" and then "ha".
constexpr std::string_view kEventAuxiliaries[] = {"se", "ha sido", "han sido", "fue", "fueron", "ha", "han"};
// Participles appear in both genders because they agree with the subject after "ha sido" or "fue":
// "contraseña ha sido cambiada", but "correo electrónico ha sido cambiado". Past forms such as
// "cambió" go with "se", as in "la contraseña se cambió".
constexpr std::string_view kEventVerbs[] = {"cambiado", "cambiada", "cambió", "modificado", "modificada", "modificó",
                                            "restablecido", "restablecida", "restableció", "actualizado",
                                            "actualizada", "actualizó", "sustituido", "sustituida", "eliminado",
                                            "eliminada", "eliminó", "añadido", "añadida", "añadió", "desactivado",
                                            "desactivada", "desactivó"};
// "tu contraseña no se ha cambiado" has subject, auxiliary and verb and yet reports the opposite.
// "no" also begins "notificación", so it is a negation only as a whole word.
constexpr std::string_view kEventNegations[] = {"no", "nunca"};
// These turn an event into a condition or a point in time: "cuando tu contraseña se ha cambiado"
// does not report a change. "si" is also the start of "sido", which is part of two auxiliaries
// above, so it must not be matched inside a word.
constexpr std::string_view kEventConditions[] = {"una vez", "después de", "cuando", "hasta que", "antes de", "si"};
// Every entry begins with "si" and so also fits kEventConditions, but the condition is about the
// reader, not about the event. In "si fuiste tú, ignora este mensaje" the event is still taken to
// have happened. "fuiste tu" without the accent is listed as well.
constexpr std::string_view kReaderConditions[] = {"si fuiste tú", "si fuiste tu", "si fue usted", "si ves este mensaje",
                                                   "si recibiste este mensaje", "si has recibido este mensaje"};
// "e" replaces "y" before an i sound, as in "si recibiste este mensaje e iniciaste sesión". Single
// letters like these mean something only as whole words.
constexpr std::string_view kConditionJoins[] = {"y", "e"};

// "devuelto" is an irregular participle and shares no longer stem with "devolución" than "dev", so
// the noun and both genders are written out.
constexpr std::string_view kPaymentEvents[] = {"reembolso", "reembolsado", "reembolsada", "devolución", "devuelto", "devuelta", "rechazado", "rechazada"};

// The accent carries the meaning: "tú" is the pronoun and "tu" the possessive, "qué" asks and
// "que" joins clauses. Folding accents before the comparison would make ordinary sentences look
// like questions. "has" also opens "has solicitado" in kRequestPhrases.
constexpr std::string_view kQuestionWords[] = {"has", "habéis", "tú", "qué", "quién", "cuándo", "dónde", "cómo", "cuál", "por qué", "fuiste", "eres", "puedes"};
// Endings of the informal past, as in "cambiaste" and "recibiste", so they belong at the end of a
// word. They spare kQuestionWords a list of such verbs.
constexpr std::string_view kQuestionEndings[] = {"aste", "iste"};

}  // namespace

// The members must be named in the order LanguageWords declares them, which is not the order of
// the arrays above: kPaymentEvents is defined after kNoticeKeywords but named before it, and
// kDigitWords comes last. A new array needs a line here, at its member's place. Members left out,
// such as .advice_phrases and .forward_prefixes, keep their default value. constinit guarantees
// that the table is set up before any run-time initialisation starts, so other static objects can
// read it at any point.
constinit const LanguageWords kSpanish{.tag = "es",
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
                                       .validity_markers = kValidityMarkers,
                                       .bare_time_units = kBareTimeUnits,
                                       .duration_units = kDurationUnits,
                                       .payment_events = kPaymentEvents,
                                       .notice_keywords = kNoticeKeywords,
                                       .event_subjects = kEventSubjects,
                                       .event_auxiliaries = kEventAuxiliaries,
                                       .event_verbs = kEventVerbs,
                                       .event_negations = kEventNegations,
                                       .event_conditions = kEventConditions,
                                       .reader_conditions = kReaderConditions,
                                       .condition_joins = kConditionJoins,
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
