// Georgian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

// Holds the Georgian words and phrases for mail classification and publishes them as kGeorgian,
// tagged "ka". Georgian marks case with endings, so the tables either list several forms of a word
// or keep a bare stem. The closing initializer connects each table to its field. It fills
// link_phrases and bare_time_units, which the Japanese and Javanese sets leave at their defaults.
constexpr std::string_view kCodeWords[] = {"კოდი", "კოდს", "კოდის", "კოდით", "კოდია"};
// Most entries are genitives, the form a noun takes before კოდი: შეკვეთის კოდი is an order code.
// Discount and coupon are listed in the nominative as well.
constexpr std::string_view kKindWords[] = {"ფასდაკლების", "ფასდაკლება",   "პრომო",    "სარეკლამო",  "კუპონის",
                                           "კუპონი",      "შეკვეთის",     "ამანათის", "თვალთვალის", "საფოსტო",
                                           "კლიენტის",    "მომხმარებლის", "საჩუქრის", "პროდუქტის",  "ჯავშნის",
                                           "შეცდომის",    "მოწვევის",     "საქმის"};
// ნომერი also closes each phrase in kOrderKeywords, so its presence alone does not point to a
// telephone number. ტელ is the abbreviation and also the start of ტელეფონი.
constexpr std::string_view kNumberWords[] = {"ტელეფონი", "ტელ", "ნომერი", "დარეკეთ", "მობილური"};
constexpr std::string_view kCodeLinks[] = {"არის"};
constexpr std::string_view kCodeKeywords[] = {"დადასტურების კოდი", "დამადასტურებელი კოდი", "ვერიფიკაციის კოდი",
                                              "უსაფრთხოების კოდი", "შესვლის კოდი",         "ავტორიზაციის კოდი",
                                              "ერთჯერადი კოდი",    "ერთჯერადი პაროლი",     "თქვენი კოდი"};
constexpr std::string_view kOrderKeywords[] = {"შეკვეთის ნომერი", "ინვოისის ნომერი", "ამანათის ნომერი",
                                               "გზავნილის ნომერი"};
// These fit text where the code comes before its label, as in "123456 არის თქვენი კოდი". The
// longer phrase stands first and ends in the shorter one, so a search in table order meets the
// fuller match first.
constexpr std::string_view kLinkPhrases[] = {"არის თქვენი", "თქვენი"};
constexpr std::string_view kValidityMarkers[] = {"მოქმედებს", "ძალაშია"};
// This is a stem without its case ending, so it begins წუთი, წუთის and წუთში. The same stem is
// repeated in kDurationUnits; change the two together.
constexpr std::string_view kBareTimeUnits[] = {"წუთ"};
// The value is seconds per unit, so 10 წუთი is 10 * 60 = 600.
constexpr DurationUnit kDurationUnits[] = {{"წუთ", 60}};
// Word order is free enough that both orders are listed, as with დაემატა ახალი მოწყობილობა and
// ახალი მოწყობილობა დაემატა. E-mail appears with and without the hyphen. ვერიფიკაცია გაითიშა
// leaves out any "two-step" qualifier, so the phrase is found whichever one precedes it.
constexpr std::string_view kNoticeKeywords[] = {"შეხვედით ახალი მოწყობილობიდან",
                                                "შევიდნენ ახალი მოწყობილობიდან",
                                                "თქვენს ანგარიშში შევიდნენ",
                                                "შესრულდა შესვლა",
                                                "უჩვეულო შესვლა",
                                                "საეჭვო შესვლა",
                                                "შესვლის საეჭვო მცდელობა",
                                                "შესვლის მცდელობა დაიბლოკა",
                                                "დავბლოკეთ შესვლის მცდელობა",
                                                "შესვლის წარუმატებელი მცდელობა",
                                                "წარუმატებელი შესვლის მცდელობა",
                                                "დაემატა ახალი მოწყობილობა",
                                                "ახალი მოწყობილობა დაემატა",
                                                "პაროლი შეიცვალა",
                                                "თქვენი პაროლი შეიცვალა",
                                                "პაროლი შეცვლილია",
                                                "პაროლი აღდგა",
                                                "პაროლი გადაყენდა",
                                                "ელფოსტის მისამართი შეიცვალა",
                                                "ელ-ფოსტის მისამართი შეიცვალა",
                                                "ელფოსტა შეიცვალა",
                                                "დაემატა ტელეფონის ნომერი",
                                                "ტელეფონის ნომერი დაემატა",
                                                "ტელეფონის ნომერი შეიცვალა",
                                                "ვერიფიკაცია გაითიშა",
                                                "ავთენტიფიკაცია გაითიშა",
                                                "ვერიფიკაცია გამოირთო",
                                                "დაემატა უსაფრთხოების გასაღები",
                                                "უსაფრთხოების გასაღები დაემატა",
                                                "ანგარიში დაიბლოკა",
                                                "თქვენი ანგარიში დაიბლოკა",
                                                "ანგარიში შეჩერებულია",
                                                "ანგარიში შეჩერდა",
                                                "ანგარიში გაითიშა",
                                                "ანგარიში დეაქტივირებულია",
                                                "ახალი შესვლა თქვენს ანგარიშზე",
                                                "ახალი შესვლა თქვენს ანგარიშში",
                                                "დაფიქსირდა ახალი შესვლა"};
// მოითხოვეთ already lies inside თქვენ მოითხოვეთ, but მივიღეთ მოთხოვნა does not lie inside მივიღეთ
// თქვენი მოთხოვნა, so that pair needs both entries. The forms ending in ად express purpose, such
// as შესასვლელად, "to sign in".
constexpr std::string_view kRequestPhrases[] = {
    "თქვენ მოითხოვეთ", "მოითხოვეთ",       "მივიღეთ მოთხოვნა", "მივიღეთ თქვენი მოთხოვნა", "შესასვლელად",
    "აღსადგენად",      "დასადასტურებლად", "გადასამოწმებლად",  "გასაგრძელებლად",          "დასასრულებლად"};

// Digit words need word boundaries to mean anything: ორი, mapped to '2', also occurs inside
// ავტორიზაციის, part of a code keyword above. As separate words, ოთხი ორი ნული maps to "420".
constexpr DigitWord kDigitWords[] = {{"ნული", '0'}, {"ერთი", '1'}, {"ორი", '2'}, {"სამი", '3'}, {"ოთხი", '4'},
    {"ხუთი", '5'}, {"ექვსი", '6'}, {"შვიდი", '7'}, {"რვა", '8'}, {"ცხრა", '9'}};

}  // namespace

// Order is fixed by the declaration of LanguageWords: bare_time_units has to stay between
// validity_markers and duration_units. Fields not named here, such as currency_words, keep their
// defaults.
constinit const LanguageWords kGeorgian{.tag = "ka",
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
                                        .notice_keywords = kNoticeKeywords,
                                        .request_phrases = kRequestPhrases,
                                        .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
