// Ukrainian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

// Supplies the Ukrainian vocabulary for recognising code, order, payment and account-change mails,
// as constant tables with no logic. The arrays are private to this translation unit, and
// kUkrainian at the end gathers them into one LanguageWords value, the only way they reach other
// code. Ukrainian inflects nouns and moves words freely, so case forms and word orders appear as
// separate entries. The text is lower case, and string_view compares bytes, so input has to be
// lower-cased before it can equal an entry.
constexpr std::string_view kCodeWords[] = {"код", "коду", "кодом", "коді"};
// Words that say what sort of code is meant, standing before the noun ("знижковий код") or after
// it in the genitive ("код замовлення"). "штрих" is the first half of "штрих-код", so a
// word-by-word comparison finds it only if the hyphen splits words.
constexpr std::string_view kKindWords[] = {"pin",        "знижковий",   "подарунковий", "промо",   "поштовий",
                                           "замовлення", "відстеження", "відправлення", "знижки",  "купона",
                                           "клієнта",    "товару",      "бронювання",   "помилки", "країни",
                                           "запрошення", "реферальний", "штрих"};
constexpr std::string_view kCompoundKinds[] = {"бонусний", "бонус"};
// "тел" is the abbreviation for telephone. It also occurs inside unrelated words such as "готель"
// (hotel), so it is meaningful only as a whole word.
constexpr std::string_view kNumberWords[] = {"телефон",       "тел",       "номер", "телефонуйте",
                                             "зателефонуйте", "мобільний", "факс"};
constexpr std::string_view kCodeLinks[] = {"—", "є", "нижче"};
constexpr std::string_view kCodeKeywords[] = {"код підтвердження", "код перевірки", "перевірочний код",
                                              "код верифікації",   "код безпеки",   "одноразовий код",
                                              "код для входу"};
// These phrases all begin with "номер", which is also in kNumberWords; the second word is what
// marks the number as an order, invoice or shipment reference.
constexpr std::string_view kOrderKeywords[] = {"номер замовлення", "номер рахунку", "номер відправлення",
                                               "номер накладної"};
// "дійсн" is a stem, not a word: it covers "дійсний", "дійсна" and "дійсне", but only under prefix
// or substring matching.
constexpr std::string_view kValidityMarkers[] = {"дійсн", "діє", "спливає"};
constexpr std::string_view kBareTimeUnits[] = {"хвилин"};
// The number is the seconds in one unit: "10 хвилин" gives 10 * 60 = 600, and "5 днів" gives 5 *
// 86400 = 432000. "хвилин" and "годин" are also prefixes of "хвилини" and "години", the forms used
// after 2, 3 and 4.
constexpr DurationUnit kDurationUnits[] = {{"хвилин", 60}, {"годин", 3600}, {"днів", 86400}};
// Complete phrases that report something already done to an account. "пароль змінено", "пароль
// було змінено" and "змінено пароль" are all needed because none contains another as contiguous
// text. Entries ending in a preposition or adjective, such as "новий вхід у" or "вимкнено
// двоетапну", stop early so that different nouns may follow.
constexpr std::string_view kNoticeKeywords[] = {"новий вхід у",
                                                "новий вхід до",
                                                "виконано вхід",
                                                "здійснено вхід",
                                                "увійшли у ваш",
                                                "увійшли до вашого",
                                                "хтось увійшов",
                                                "незвичний вхід",
                                                "підозрілий вхід",
                                                "підозріла спроба входу",
                                                "спробу входу заблоковано",
                                                "спроба входу заблокована",
                                                "заблокували спробу входу",
                                                "невдала спроба входу",
                                                "невдалі спроби входу",
                                                "додано новий пристрій",
                                                "новий пристрій додано",
                                                "пароль змінено",
                                                "пароль було змінено",
                                                "змінено пароль",
                                                "пароль успішно змінено",
                                                "пароль скинуто",
                                                "пароль було скинуто",
                                                "адресу електронної пошти змінено",
                                                "адресу електронної пошти було змінено",
                                                "змінено адресу електронної пошти",
                                                "електронну пошту змінено",
                                                "номер телефону додано",
                                                "додано номер телефону",
                                                "додано новий номер",
                                                "номер телефону змінено",
                                                "змінено номер телефону",
                                                "двоетапну перевірку вимкнено",
                                                "вимкнено двоетапну",
                                                "двоетапну перевірку було вимкнено",
                                                "двофакторну автентифікацію вимкнено",
                                                "вимкнено двофакторну",
                                                "двофакторну автентифікацію увімкнено",
                                                "ключ безпеки додано",
                                                "додано ключ безпеки",
                                                "додано ключ доступу",
                                                "обліковий запис заблоковано",
                                                "обліковий запис було заблоковано",
                                                "акаунт заблоковано",
                                                "акаунт було заблоковано",
                                                "обліковий запис призупинено",
                                                "обліковий запис вимкнено",
                                                "обліковий запис деактивовано",
                                                "акаунт деактивовано",
                                                "акаунт призупинено",
                                                "виявлено новий вхід",
                                                "ми виявили новий вхід"};
// Wording of mail that answers the reader's own request: either a statement that a request came
// in, or a purpose ("щоб увійти", to sign in).
constexpr std::string_view kRequestPhrases[] = {
    "ви запросили",        "подали запит",      "ми отримали запит", "отримали запит", "отримали ваш запит",
    "надійшов запит",      "було запитано",     "щоб увійти",        "щоб скинути",    "для скидання",
    "щоб підтвердити",     "для підтвердження", "щоб продовжити",    "щоб завершити",  "для завершення",
    "щоб зареєструватися", "щоб переконатися"};

// Values are characters, not integers, so they can be joined into a code: "два нуль п'ять" reads
// as "205". One and two have a masculine and a feminine form. Five and nine are listed with three
// apostrophes, U+0027, U+2019 and U+02BC, which differ in bytes. Compare whole words: "вісім" (8)
// ends in "сім" (7).
constexpr DigitWord kDigitWords[] = {{"нуль", '0'}, {"один", '1'}, {"одна", '1'}, {"два", '2'}, {"дві", '2'},
    {"три", '3'}, {"чотири", '4'}, {"п'ять", '5'}, {"п’ять", '5'}, {"пʼять", '5'}, {"шість", '6'}, {"сім", '7'},
    {"вісім", '8'}, {"дев'ять", '9'}, {"дев’ять", '9'}, {"девʼять", '9'}};

// The first label mixes Latin "pin" with Cyrillic "код", while the second is Cyrillic throughout;
// they are different byte strings.
constexpr std::string_view kSecretLabels[] = {"pin-код", "пін-код", "тимчасовий пароль"};

// Subjects are in the nominative, as in "електронна пошта змінена". kNoticeKeywords uses the
// accusative with an impersonal verb, "електронну пошту змінено", so the two lists cover different
// sentences.
constexpr std::string_view kEventSubjects[] = {"пароль", "адреса електронної пошти", "електронна пошта",
                                               "номер телефону", "двофакторна автентифікація", "двоетапна перевірка",
                                               "ключ безпеки"};
// "змінено" is impersonal and fits any gender, while "змінений" and "змінена" agree with masculine
// and feminine subjects.
constexpr std::string_view kEventVerbs[] = {"змінено", "змінений", "змінена", "скинуто", "оновлено", "видалено",
                                            "додано", "вимкнено"};
// "пароль не змінено" has a subject and a verb yet reports no change. "не" must be compared as a
// whole word, because the letters also occur inside "змінено".
constexpr std::string_view kEventNegations[] = {"не", "ніколи"};
// Words that make an event conditional, future or merely possible, as in "якщо пароль змінено" (if
// the password was changed). "перш ніж" is two words, so a lookup of single words cannot find it.
constexpr std::string_view kEventConditions[] = {"якщо", "коли", "після", "щойно", "доки", "перш ніж", "буде",
                                                 "будуть", "може", "потрібно", "необхідно", "щоб"};

constexpr std::string_view kCurrencyWords[] = {"грн"};

constexpr std::string_view kPaymentEvents[] = {"повернення", "повернено", "відхилено"};

}  // namespace

// Designators must follow the declaration order of LanguageWords, so a new field goes in at its
// declared place. Many of the tables are string_view arrays, so assigning one to the wrong field
// can still compile. constinit makes the build fail if the value would need initialisation at run
// time, which keeps it usable from other static initialisers.
constinit const LanguageWords kUkrainian{.tag = "uk",
                                         .code_words = kCodeWords,
                                         .kind_words = kKindWords,
                                         .compound_kinds = kCompoundKinds,
                                         .number_words = kNumberWords,
                                         .code_links = kCodeLinks,
                                         .code_keywords = kCodeKeywords,
                                         .order_keywords = kOrderKeywords,
                                         .secret_labels = kSecretLabels,
                                         .validity_markers = kValidityMarkers,
                                         .bare_time_units = kBareTimeUnits,
                                         .duration_units = kDurationUnits,
                                         .currency_words = kCurrencyWords,
                                         .payment_events = kPaymentEvents,
                                         .notice_keywords = kNoticeKeywords,
                                         .event_subjects = kEventSubjects,
                                         .event_verbs = kEventVerbs,
                                         .event_negations = kEventNegations,
                                         .event_conditions = kEventConditions,
                                         .request_phrases = kRequestPhrases,
                                         .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
