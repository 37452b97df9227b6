// Tamil.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"குறியீடு", "குறியீட்டை", "குறியீட்டைப்", "குறியீடாகும்"};
constexpr std::string_view kKindWords[] = {"அஞ்சல்",     "ஆர்டர்",      "தள்ளுபடி",     "கூப்பன்", "விளம்பர",
                                           "ப்ரோமோ",    "கண்காணிப்பு", "வாடிக்கையாளர்", "பரிசு", "தயாரிப்பு",
                                           "முன்பதிவு", "பிழை",      "பங்கு"};
constexpr std::string_view kNumberWords[] = {"தொலைபேசி", "கைபேசி", "அலைபேசி", "மொபைல்", "அழைக்கவும்"};
constexpr std::string_view kCodeKeywords[] = {
    "சரிபார்ப்புக் குறியீடு", "சரிபார்ப்பு குறியீடு", "உறுதிப்படுத்தல் குறியீடு", "பாதுகாப்புக் குறியீடு", "பாதுகாப்பு குறியீடு",
    "உள்நுழைவுக் குறியீடு",  "உள்நுழைவு குறியீடு",  "ஒருமுறை கடவுச்சொல்",     "ஒரு முறை கடவுச்சொல்",  "ஓடிபி",
    "உங்கள் குறியீடு"};
constexpr std::string_view kOrderKeywords[] = {"ஆர்டர் எண்", "ஆர்டர் ஐடி", "விலைப்பட்டியல் எண்", "இன்வாய்ஸ் எண்", "கண்காணிப்பு எண்"};
constexpr std::string_view kLinkPhrases[] = {"உங்கள்", "என்பது உங்கள்"};
constexpr std::string_view kValidityMarkers[] = {"செல்லுபடி"};
constexpr std::string_view kBareTimeUnits[] = {"நிமிட"};
constexpr DurationUnit kDurationUnits[] = {{"நிமிட", 60}};
constexpr std::string_view kNoticeKeywords[] = {"உள்நுழைவு கண்டறியப்பட்டது",
                                                "வழக்கத்திற்கு மாறான உள்நுழைவு",
                                                "சந்தேகத்திற்குரிய உள்நுழைவு",
                                                "சந்தேகத்திற்கிடமான உள்நுழைவு",
                                                "உள்நுழைவு முயற்சி தடுக்கப்பட்டது",
                                                "தோல்வியுற்ற உள்நுழைவு முயற்சி",
                                                "புதிய சாதனம் சேர்க்கப்பட்டது",
                                                "கடவுச்சொல் மாற்றப்பட்டது",
                                                "கடவுச்சொல் மீட்டமைக்கப்பட்டது",
                                                "மின்னஞ்சல் முகவரி மாற்றப்பட்டது",
                                                "தொலைபேசி எண் சேர்க்கப்பட்டது",
                                                "ஃபோன் எண் சேர்க்கப்பட்டது",
                                                "தொலைபேசி எண் மாற்றப்பட்டது",
                                                "ஃபோன் எண் மாற்றப்பட்டது",
                                                "சரிபார்ப்பு முடக்கப்பட்டது",
                                                "சரிபார்ப்பு அணைக்கப்பட்டது",
                                                "பாதுகாப்பு விசை சேர்க்கப்பட்டது",
                                                "கணக்கு இடைநிறுத்தப்பட்டது",
                                                "கணக்கு இடைநீக்கம் செய்யப்பட்டது",
                                                "கணக்கு பூட்டப்பட்டது",
                                                "கணக்கு முடக்கப்பட்டது",
                                                "கணக்கு தடுக்கப்பட்டது",
                                                "உள்நுழைந்துள்ளார்",
                                                "உள்நுழைந்தார்"};
constexpr std::string_view kRequestPhrases[] = {"நீங்கள் கோரியுள்ளீர்கள்",  "கோரியுள்ளீர்கள்",       "கோரிக்கை பெறப்பட்டது",
                                                "கோரிக்கையைப் பெற்றோம்", "கோரிக்கை வந்துள்ளது",  "மீட்டமைப்பதற்கு",
                                                "சரிபார்ப்பதற்கு",      "உறுதிப்படுத்துவதற்கு", "பதிவு செய்வதற்கு"};

constexpr DigitWord kDigitWords[] = {{"பூஜ்ஜியம்", '0'}, {"பூஜ்யம்", '0'}, {"ஒன்று", '1'}, {"இரண்டு", '2'},
    {"மூன்று", '3'}, {"நான்கு", '4'}, {"ஐந்து", '5'}, {"ஆறு", '6'}, {"ஏழு", '7'}, {"எட்டு", '8'}, {"ஒன்பது", '9'}};

}  // namespace

constinit const LanguageWords kTamil{.tag = "ta",
                                     .code_words = kCodeWords,
                                     .kind_words = kKindWords,
                                     .number_words = kNumberWords,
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
