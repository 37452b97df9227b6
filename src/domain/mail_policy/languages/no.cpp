// Norwegian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kode", "koden"};
constexpr std::string_view kKindWords[] = {"rabatt", "kampanje", "ordre",  "bestillings", "sporings", "post",
                                           "kunde",  "gave",     "kupong", "produkt",     "feil",     "qr"};
constexpr std::string_view kCompoundKinds[] = {"bonus"};
constexpr std::string_view kNumberWords[] = {"telefon", "tlf", "tel", "mobil", "nummer", "ring", "faks"};
constexpr std::string_view kCodeLinks[] = {"er", "var", "nedenfor", "din"};
constexpr std::string_view kCodeKeywords[] = {"bekreftelseskode", "sikkerhetskode"};
constexpr std::string_view kOrderKeywords[] = {"sporingsnummer", "sendingsnummer"};
constexpr std::string_view kValidityMarkers[] = {"utløper"};
constexpr DurationUnit kDurationUnits[] = {{"dager", 86400}};
constexpr std::string_view kNoticeKeywords[] = {"ny pålogging på",
                                                "ny pålogging fra",
                                                "ny pålogging til",
                                                "ny innlogging på",
                                                "ny innlogging fra",
                                                "ny innlogging til",
                                                "logget inn fra en ny enhet",
                                                "logget på fra en ny enhet",
                                                "logget inn på en ny enhet",
                                                "noen logget på",
                                                "noen logget inn",
                                                "uvanlig pålogging",
                                                "uvanlig innlogging",
                                                "mistenkelig pålogging",
                                                "mistenkelig innlogging",
                                                "påloggingsforsøk ble blokkert",
                                                "innloggingsforsøk ble blokkert",
                                                "blokkerte et påloggingsforsøk",
                                                "mislykket påloggingsforsøk",
                                                "mislykket innloggingsforsøk",
                                                "mislykkede påloggingsforsøk",
                                                "ny enhet er lagt til",
                                                "ny enhet ble lagt til",
                                                "passordet ditt er endret",
                                                "passordet er endret",
                                                "passordet ble endret",
                                                "passordet er tilbakestilt",
                                                "passordet ble tilbakestilt",
                                                "passord endret",
                                                "e-postadressen er endret",
                                                "e-postadressen ble endret",
                                                "e-postadressen din er endret",
                                                "telefonnummer er lagt til",
                                                "telefonnummer ble lagt til",
                                                "telefonnummeret er endret",
                                                "telefonnummeret ble endret",
                                                "totrinnsbekreftelse er slått av",
                                                "totrinnsbekreftelse ble slått av",
                                                "totrinnsverifisering er slått av",
                                                "tofaktorautentisering er deaktivert",
                                                "tofaktorautentisering er slått av",
                                                "bekreftelse er slått av",
                                                "verifisering er slått av",
                                                "autentisering er deaktivert",
                                                "autentisering ble deaktivert",
                                                "sikkerhetsnøkkel er lagt til",
                                                "sikkerhetsnøkkel ble lagt til",
                                                "kontoen er sperret",
                                                "kontoen din er sperret",
                                                "kontoen ble sperret",
                                                "kontoen er deaktivert",
                                                "kontoen er låst",
                                                "kontoen ble låst",
                                                "kontoen er suspendert",
                                                "kontoen er midlertidig",
                                                "passordet ditt har blitt endret",
                                                "passordet har blitt endret",
                                                "passordet har blitt tilbakestilt",
                                                "e-postadressen har blitt endret",
                                                "telefonnummeret har blitt endret",
                                                "telefonnummer har blitt lagt til",
                                                "ny enhet har blitt lagt til",
                                                "kontoen har blitt sperret",
                                                "kontoen din har blitt sperret",
                                                "kontoen har blitt låst"};
constexpr std::string_view kRequestPhrases[] = {"du har bedt om",         "du ba om",
                                                "du har forespurt",       "vi har mottatt en forespørsel",
                                                "mottatt en forespørsel", "mottatt forespørselen",
                                                "for å logge inn",        "for å logge på",
                                                "for å tilbakestille",    "for å bekrefte",
                                                "for å verifisere",       "for å fortsette",
                                                "for å fullføre",         "for å registrere"};

constexpr DigitWord kDigitWords[] = {{"null", '0'}, {"en", '1'}, {"ett", '1'}, {"to", '2'}, {"tre", '3'},
    {"fire", '4'}, {"fem", '5'}, {"seks", '6'}, {"sju", '7'}, {"syv", '7'}, {"åtte", '8'}, {"ni", '9'}};

constexpr std::string_view kSecretLabels[] = {"pin", "pinkode", "pin-kode", "midlertidig passord"};

constexpr std::string_view kCurrencyWords[] = {"kr", "nok"};

constexpr std::string_view kEventSubjects[] = {"passord", "passordet", "e-postadresse", "e-postadressen",
                                               "telefonnummer", "telefonnummeret", "mobilnummer", "mobilnummeret",
                                               "totrinnsbekreftelse", "totrinnsbekreftelsen", "tofaktorautentisering",
                                               "tofaktorautentiseringen", "sikkerhetsnøkkel", "sikkerhetsnøkkelen"};
constexpr std::string_view kEventAuxiliaries[] = {"ble", "er", "blitt", "var"};
constexpr std::string_view kEventVerbs[] = {"endret", "tilbakestilt", "oppdatert", "fjernet", "lagt til", "slått av",
                                            "deaktivert", "slettet"};
constexpr std::string_view kEventNegations[] = {"ikke", "aldri"};
constexpr std::string_view kEventConditions[] = {"hvis", "når", "etter", "så snart", "før", "inntil", "vil bli",
                                                 "må"};

constexpr std::string_view kPaymentEvents[] = {"refusjon", "refundert", "tilbakebetalt", "avvist"};

}  // namespace

constinit const LanguageWords kNorwegian{.tag = "no",
                                         .code_words = kCodeWords,
                                         .kind_words = kKindWords,
                                         .compound_kinds = kCompoundKinds,
                                         .number_words = kNumberWords,
                                         .code_links = kCodeLinks,
                                         .code_keywords = kCodeKeywords,
                                         .order_keywords = kOrderKeywords,
                                         .secret_labels = kSecretLabels,
                                         .validity_markers = kValidityMarkers,
                                         .duration_units = kDurationUnits,
                                         .currency_words = kCurrencyWords,
                                         .payment_events = kPaymentEvents,
                                         .notice_keywords = kNoticeKeywords,
                                         .event_subjects = kEventSubjects,
                                         .event_auxiliaries = kEventAuxiliaries,
                                         .event_verbs = kEventVerbs,
                                         .event_negations = kEventNegations,
                                         .event_conditions = kEventConditions,
                                         .request_phrases = kRequestPhrases,
                                         .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
