// The fixed word lists of the mail rules, and the test that is a plain
// keyword search (code_keyword).
//
// Lists are searched in the order given; entries are written as
// text::fold_text leaves them (lower case, the Turkish "ı" and "İ" as "i")
// and are matched in the folded copy of the text ("BESTÄTIGUNGSCODE" finds
// "bestätigungscode", "GİRİŞ KODU" and "KULLANIMLIK" find "giriş kodu" and
// "kullanimlik"). " otp " needs its spaces.
// Labels in other languages are whole phrases or whole compounds
// ("bestätigungscode", not every word ending in "code"), so that no code
// keyword is found in a barcode, a postcode or a promotion code
// ("promo-code", "code promo", "código promocional", "gutscheincode"); where
// a label ends a longer word ("kodunuz" in "indirim kodunuz"), that word is
// an order keyword or one of kNotCodeWords. A label whose language inflects
// its last word is listed as the stem all its forms share
// ("staðfestingarkóð" for "staðfestingarkóði", "-kóða", "-kóðinn";
// "tassyklama kod" for "tassyklama kody", "-koduňyz"). The folding keeps
// the accents Greek capitals drop. Nothing is normalized either: a word that mailers
// write two ways is listed both ways, a nukta letter as its NFC pair and as
// one character ("য়", "ਸ਼"), a word with and without its zero-width
// non-joiner or joiner ("یک‌بار", "සත්‍යාපන"). Scripts written without
// spaces (Thai, Lao, Khmer, Burmese) need none: labels are found as they
// stand inside the text.
#ifndef TOVU_DOMAIN_MAIL_POLICY_KEYWORDS_H_
#define TOVU_DOMAIN_MAIL_POLICY_KEYWORDS_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tovu::domain::mail_policy {

// Words that call a token a verification code.
inline constexpr auto kCodeKeywords = std::to_array<std::string_view>({
    // Chinese
    "验证码", "校验码", "验证代码", "登录代码", "登入代码", "驗證碼", "动态密码", "一次性密码",
    "校驗碼", "驗證代碼", "登錄代碼", "登入代碼", "認證碼", "動態密碼", "一次性密碼",
    // English
    "verification code", "security code", "login code", "sign-in code", "sign in code", "authentication code",
    "auth code", "one-time code", "one time code", "one-time password", "one time password", " otp ",
    // German
    "bestätigungscode", "verifizierungscode", "verifikationscode", "sicherheitscode", "anmeldecode", "einmalcode",
    "authentifizierungscode", "login-code", "einmalpasswort", "ihr code lautet", "dein code lautet", "ihr code ist",
    "dein code ist",
    // French
    "code de vérification", "code de confirmation", "code de sécurité", "code de connexion", "code de validation",
    "code d'authentification", "code d’authentification", "code à usage unique", "votre code est", "ton code est",
    // Spanish
    "código de verificación", "código de seguridad", "código de confirmación", "código de inicio de sesión",
    "código de un solo uso", "tu código es", "su código es",
    // Italian
    "codice di verifica", "codice di sicurezza", "codice di conferma", "codice di accesso", "codice monouso",
    "il tuo codice è",
    // Portuguese
    "código de verificação", "código de segurança", "código de confirmação", "código de acesso", "seu código é",
    // Dutch
    "verificatiecode", "beveiligingscode", "bevestigingscode", "inlogcode", "authenticatiecode", "eenmalige code",
    // Danish, Norwegian, Swedish
    "bekræftelseskode", "verifikationskode", "sikkerhedskode", "engangskode", "bekreftelseskode", "sikkerhetskode",
    "verifieringskod", "bekräftelsekod", "säkerhetskod", "engångskod",
    // Polish
    "kod weryfikacyjny", "kod potwierdzający", "kod bezpieczeństwa", "kod jednorazowy",
    // Russian
    "код подтверждения", "код проверки", "проверочный код", "код верификации", "код безопасности",
    "одноразовый код", "код для входа", "ваш код:",
    // Japanese
    "認証コード", "確認コード", "検証コード", "セキュリティコード", "ワンタイムパスワード", "ワンタイムコード",
    "認証番号",
    // Korean
    "인증번호", "인증 번호", "인증코드", "인증 코드", "확인코드", "확인 코드", "보안코드", "보안 코드",
    "일회용 비밀번호",
    // Turkish ("kodunuz", your code, also ends longer words: kNotCodeWords)
    "doğrulama kodu", "onay kodu", "güvenlik kodu", "giriş kodu", "tek kullanimlik kod", "tek kullanimlik şifre",
    "kodunuz",
    // Czech, Slovak
    "ověřovací kód", "potvrzovací kód", "bezpečnostní kód", "přihlašovací kód", "jednorázový kód", "autorizační kód",
    "overovací kód", "potvrdzovací kód", "bezpečnostný kód", "prihlasovací kód", "jednorazový kód", "autorizačný kód",
    "váš kód je",
    // Hungarian
    "ellenőrző kód", "ellenőrzőkód", "megerősítő kód", "biztonsági kód", "hitelesítő kód", "belépési kód",
    "bejelentkezési kód", "egyszer használatos kód",
    // Finnish
    "vahvistuskoodi", "varmennuskoodi", "tunnistuskoodi", "turvakoodi", "kirjautumiskoodi", "kertakäyttöinen koodi",
    "kertakoodi",
    // Romanian
    "cod de verificare", "codul de verificare", "codul tău de verificare", "cod de confirmare", "codul de confirmare",
    "cod de securitate", "codul de securitate", "cod de autentificare", "codul de autentificare", "codul tău este",
    "codul dvs. este", "parolă unică",
    // Greek; an upper-case label lowers without its accents and with σ for ς
    "κωδικός επαλήθευσης", "κωδικό επαλήθευσης", "κωδικού επαλήθευσης", "κωδικοσ επαληθευσησ",
    "κωδικός επιβεβαίωσης", "κωδικό επιβεβαίωσης", "κωδικός ασφαλείας", "κωδικό ασφαλείας", "κωδικοσ ασφαλειασ",
    "κωδικός μίας χρήσης", "κωδικός μιας χρήσης",
    // and with the accent an enclitic "σας" puts on the word before it
    "κωδικός επαλήθευσής", "κωδικό επαλήθευσής", "κωδικός επιβεβαίωσής", "κωδικό επιβεβαίωσής", "κωδικός σύνδεσης",
    "κωδικό σύνδεσης", "κωδικός σύνδεσής", "κωδικό σύνδεσής",
    // Ukrainian
    "код підтвердження", "код перевірки", "перевірочний код", "код верифікації", "код безпеки", "одноразовий код",
    "код для входу",
    // Indonesian, Malay
    "kode verifikasi", "kode konfirmasi", "kode keamanan", "kode otentikasi", "kode autentikasi", "kode masuk",
    "kode sekali pakai", "kode otp", "kod pengesahan", "kod verifikasi", "kod keselamatan", "kod sekali guna",
    "kod log masuk", "kod otp",
    // Vietnamese
    "mã xác minh", "mã xác thực", "mã xác nhận", "mã bảo mật", "mã đăng nhập", "mã otp", "mật khẩu một lần",
    // Arabic
    "رمز التحقق", "رمز تحقق", "كود التحقق", "رمز التأكيد", "رمز الأمان", "رمز الدخول", "رمز لمرة واحدة",
    "كلمة المرور لمرة واحدة",
    // Hebrew
    "קוד אימות", "קוד האימות", "קוד אבטחה", "קוד חד פעמי", "קוד חד-פעמי", "קוד כניסה", "סיסמה חד פעמית",
    // Hindi
    "सत्यापन कोड", "पुष्टिकरण कोड", "सुरक्षा कोड", "लॉगिन कोड", "ओटीपी", "वन टाइम पासवर्ड",
    // Thai
    "รหัสยืนยัน", "รหัสตรวจสอบ", "รหัสความปลอดภัย", "รหัสเข้าสู่ระบบ", "รหัสผ่านแบบใช้ครั้งเดียว", "รหัส otp",
    "รหัสotp",
    // Persian
    "کد تأیید", "کد تایید", "کد امنیتی", "کد ورود", "کد احراز هویت", "رمز پویا", "رمز یکبار مصرف",
    "رمز یک\u200cبار مصرف", "رمز یک بار مصرف", "رمز عبور یکبار مصرف", "رمز عبور یک\u200cبار مصرف",
    "رمز عبور یک بار مصرف", "کد یکبار مصرف", "کد یک\u200cبار مصرف", "کد یک بار مصرف",
    // Urdu
    "تصدیقی کوڈ", "تصدیق کوڈ", "توثیقی کوڈ", "سیکیورٹی کوڈ", "حفاظتی کوڈ", "لاگ ان کوڈ", "ون ٹائم پاس ورڈ", "او ٹی پی",
    "آپ کا کوڈ",
    // Bengali
    "যাচাইকরণ কোড", "যাচাই কোড", "ভেরিফিকেশন কোড", "নিশ্চিতকরণ কোড", "নিরাপত্তা কোড", "লগইন কোড", "লগ-ইন কোড", "ওটিপি",
    "ওয়ান টাইম পাসওয়ার্ড", "ও\u09dfান টাইম পাসও\u09dfার্ড", "এককালীন পাসওয়ার্ড", "এককালীন পাসও\u09dfার্ড",
    "আপনার কোড",
    // Punjabi
    "ਪੁਸ਼ਟੀਕਰਨ ਕੋਡ", "ਪੁ\u0a36ਟੀਕਰਨ ਕੋਡ", "ਤਸਦੀਕ ਕੋਡ", "ਪੜਤਾਲ ਕੋਡ", "ਸੁਰੱਖਿਆ ਕੋਡ", "ਲੌਗਇਨ ਕੋਡ", "ਲੌਗ-ਇਨ ਕੋਡ", "ਓਟੀਪੀ",
    "ਵਨ ਟਾਈਮ ਪਾਸਵਰਡ", "ਤੁਹਾਡਾ ਕੋਡ",
    // Marathi, Nepali
    "पडताळणी कोड", "पुष्टीकरण कोड", "लॉग इन कोड", "एक-वेळ पासवर्ड", "एकवेळ पासवर्ड", "तुमचा कोड", "प्रमाणीकरण कोड",
    "प्रमाणिकरण कोड", "पुष्टि कोड", "लगइन कोड", "लग इन कोड", "तपाईंको कोड", "तपाईँको कोड", "एक पटकको पासवर्ड",
    "एक पटके पासवर्ड", "एकपटके पासवर्ड", "ओटिपी",
    // Telugu
    "ధృవీకరణ కోడ్", "ధ్రువీకరణ కోడ్", "నిర్ధారణ కోడ్", "భద్రతా కోడ్", "లాగిన్ కోడ్", "ఓటీపీ", "ఓటిపి",
    "వన్ టైమ్ పాస్\u200cవర్డ్", "వన్ టైమ్ పాస్వర్డ్", "మీ కోడ్",
    // Tamil
    "சரிபார்ப்புக் குறியீடு", "சரிபார்ப்பு குறியீடு", "உறுதிப்படுத்தல் குறியீடு", "பாதுகாப்புக் குறியீடு",
    "பாதுகாப்பு குறியீடு", "உள்நுழைவுக் குறியீடு", "உள்நுழைவு குறியீடு", "ஒருமுறை கடவுச்சொல்", "ஒரு முறை கடவுச்சொல்",
    "ஓடிபி", "உங்கள் குறியீடு",
    // Gujarati
    "ચકાસણી કોડ", "પુષ્ટિકરણ કોડ", "સુરક્ષા કોડ", "લૉગિન કોડ", "લોગિન કોડ", "ઓટીપી", "વન ટાઇમ પાસવર્ડ", "તમારો કોડ",
    // Kannada
    "ಪರಿಶೀಲನೆ ಕೋಡ್", "ಪರಿಶೀಲನಾ ಕೋಡ್", "ದೃಢೀಕರಣ ಕೋಡ್", "ಭದ್ರತಾ ಕೋಡ್", "ಲಾಗಿನ್ ಕೋಡ್", "ಒಟಿಪಿ", "ಓಟಿಪಿ",
    "ಒನ್ ಟೈಮ್ ಪಾಸ್\u200cವರ್ಡ್", "ಒನ್ ಟೈಮ್ ಪಾಸ್ವರ್ಡ್", "ನಿಮ್ಮ ಕೋಡ್",
    // Malayalam
    "സ്ഥിരീകരണ കോഡ്", "പരിശോധനാ കോഡ്", "വെരിഫിക്കേഷൻ കോഡ്", "സുരക്ഷാ കോഡ്", "ലോഗിൻ കോഡ്", "ഒടിപി",
    "ഒറ്റത്തവണ പാസ്\u200cവേഡ്", "ഒറ്റത്തവണ പാസ്വേഡ്", "നിങ്ങളുടെ കോഡ്",
    // Sinhala
    "සත්\u200dයාපන කේතය", "සත්යාපන කේතය", "තහවුරු කිරීමේ කේතය", "ආරක්ෂක කේතය", "පිවිසුම් කේතය", "එක් වරක් මුරපදය",
    "ඔබගේ කේතය", "ඔබේ කේතය", "otp අංකය",
    // Swahili
    "msimbo wa uthibitishaji", "msimbo wa kuthibitisha", "msimbo wa uhakiki", "msimbo wa usalama", "msimbo wa kuingia",
    "msimbo wa mara moja", "nenosiri la mara moja", "msimbo wako ni", "msimbo wako wa uthibitishaji",
    "msimbo wako wa kuthibitisha",
    // Hausa
    "lambar tabbatarwa", "lambar tantancewa", "lambar tsaro", "kalmar sirri ta lokaci ɗaya",
    "kalmar sirri ta lokaci daya", "lambar sirri ta lokaci ɗaya", "lambar sirri ta lokaci daya", "lambar ku ita ce",
    "lambarku ita ce",
    // Yoruba
    "koodu ijẹrisi", "koodu ijerisi", "koodu ìjẹ́rìísí", "kóòdù ìjẹ́rìísí", "koodu imudaju", "kóòdù ìmúdájú",
    "koodu aabo", "kóòdù ààbò", "koodu iwọle", "kóòdù ìwọlé", "koodu rẹ ni", "kóòdù rẹ ni",
    // Amharic
    "ማረጋገጫ ኮድ", "የደህንነት ኮድ", "የመግቢያ ኮድ", "የአንድ ጊዜ ኮድ", "የአንድ ጊዜ የይለፍ ቃል", "የእርስዎ ኮድ",
    // Filipino
    "code sa pag-verify", "code ng pag-verify", "code sa pagpapatunay", "code ng pagpapatunay", "code sa pag-login",
    "code sa pag-sign in", "ang iyong code ay", "ang code mo ay",
    // Burmese
    "အတည်ပြုကုဒ်", "အတည်ပြု ကုဒ်", "အတည်ပြုချက်ကုဒ်", "လုံခြုံရေးကုဒ်", "လုံခြုံရေး ကုဒ်", "ဝင်ရောက်ရန်ကုဒ်",
    "တစ်ကြိမ်သုံးကုဒ်", "တစ်ခါသုံးကုဒ်", "တစ်ကြိမ်သုံးစကားဝှက်", "တစ်ကြိမ်သုံး စကားဝှက်", "otp ကုဒ်", "otpကုဒ်",
    // Khmer
    "កូដផ្ទៀងផ្ទាត់", "លេខកូដបញ្ជាក់", "កូដសុវត្ថិភាព", "លេខកូដចូល", "លេខសម្ងាត់ប្រើតែម្ដង", "លេខសម្ងាត់ប្រើតែម្តង",
    "លេខកូដប្រើតែម្ដង", "លេខកូដប្រើតែម្តង", "កូដ otp", "កូដotp",
    // Lao
    "ລະຫັດຢືນຢັນ", "ລະຫັດກວດສອບ", "ລະຫັດຄວາມປອດໄພ", "ລະຫັດເຂົ້າສູ່ລະບົບ", "ລະຫັດຜ່ານໃຊ້ຄັ້ງດຽວ", "ລະຫັດໃຊ້ຄັ້ງດຽວ",
    "ລະຫັດ otp", "ລະຫັດotp", "ລະຫັດຢັ້ງຢືນ", "ລະຫັດຂອງທ່ານແມ່ນ",
    // Serbian (Cyrillic)
    "верификациони код", "код за верификацију", "код за потврду", "потврдни код", "сигурносни код", "безбедносни код",
    "код за пријаву", "код за пријављивање", "једнократни код", "једнократна лозинка", "једнократну лозинку",
    "ваш код је", "код за проверу", "једнократна шифра", "једнократну шифру", "шифра за потврду",
    // Serbian (Latin), Croatian, Bosnian; "kôd" as Croatian writes it, and without diacritics
    "verifikacioni kod", "kod za verifikaciju", "kod za potvrdu", "potvrdni kod", "sigurnosni kod", "bezbednosni kod",
    "kod za prijavu", "kod za prijavljivanje", "jednokratni kod", "jednokratna lozinka", "vaš kod je", "kontrolni kod",
    "verifikacijski kod", "kod za provjeru", "jednokratna zaporka", "jednokratnu lozinku", "jednokratnu zaporku",
    "kod za proveru", "kôd za potvrdu", "kôd za provjeru", "kôd za proveru", "kôd za verifikaciju", "kôd za prijavu",
    "verifikacijski kôd", "verifikacioni kôd", "potvrdni kôd", "sigurnosni kôd", "bezbednosni kôd", "jednokratni kôd",
    "kontrolni kôd", "vaš kôd je", "vas kod je", "autentifikacijski kod", "kod za autentifikaciju", "jednokratna šifra",
    "jednokratnu šifru", "jednokratna sifra", "šifra za potvrdu", "šifra za prijavu", "verifikacijska šifra",
    "verifikaciona šifra",
    // Bulgarian
    "код за потвърждение", "код за проверка", "код за верификация", "код за сигурност", "код за вход",
    "код за удостоверяване", "потвърдителен код", "еднократен код", "еднократна парола", "вашият код е",
    "кодът за потвърждение", "кодът за проверка", "кодът за верификация", "кодът за сигурност", "кодът за вход",
    "еднократният код", "еднократната парола",
    // Slovenian
    "potrditvena koda", "potrditveno kodo", "koda za preverjanje", "kodo za preverjanje", "preverjalna koda",
    "preverjalno kodo", "varnostna koda", "varnostno kodo", "koda za prijavo", "kodo za prijavo", "enkratna koda",
    "enkratno kodo", "enkratno geslo", "vaša koda je",
    // Lithuanian
    "patvirtinimo kodas", "patvirtinimo kodą", "patikrinimo kodas", "patikrinimo kodą", "saugos kodas", "saugos kodą",
    "prisijungimo kodas", "prisijungimo kodą", "vienkartinis kodas", "vienkartinį kodą", "vienkartinis slaptažodis",
    "vienkartinį slaptažodį", "jūsų kodas",
    // Latvian
    "verifikācijas kods", "verifikācijas kodu", "apstiprinājuma kods", "apstiprinājuma kodu", "pārbaudes kods",
    "pārbaudes kodu", "drošības kods", "drošības kodu", "pieteikšanās kods", "pieteikšanās kodu", "vienreizējais kods",
    "vienreizējo kodu", "vienreizējā parole", "vienreizējo paroli", "jūsu kods ir",
    // Estonian
    "kinnituskood", "kontrollkood", "turvakood", "sisselogimiskood", "verifitseerimiskood", "ühekordne kood",
    "ühekordne parool", "teie kood on", "sinu kood on",
    // Georgian
    "დადასტურების კოდი", "დამადასტურებელი კოდი", "ვერიფიკაციის კოდი", "უსაფრთხოების კოდი", "შესვლის კოდი",
    "ავტორიზაციის კოდი", "ერთჯერადი კოდი", "ერთჯერადი პაროლი", "თქვენი კოდი",
    // Armenian
    "հաստատման կոդ", "ստուգման կոդ", "նույնականացման կոդ", "անվտանգության կոդ", "մուտքի կոդ", "միանգամյա կոդ",
    "միանգամյա գաղտնաբառ", "ձեր կոդն է", "ձեր կոդը",
    // Azerbaijani
    "təsdiq kodu", "təsdiqləmə kodu", "yoxlama kodu", "verifikasiya kodu", "təhlükəsizlik kodu", "birdəfəlik kod",
    "birdəfəlik şifrə", "birdəfəlik parol",
    // Kazakh
    "растау коды", "тексеру коды", "верификация коды", "қауіпсіздік коды", "кіру коды", "бір реттік код",
    "бір реттік құпиясөз", "бір реттік құпия сөз", "сіздің кодыңыз",
    // Uzbek
    "tasdiqlash kodi", "tekshirish kodi", "verifikatsiya kodi", "xavfsizlik kodi", "kirish kodi", "bir martalik kod",
    "bir martalik parol", "sizning kodingiz", "тасдиқлаш коди", "текшириш коди", "хавфсизлик коди", "кириш коди",
    "бир марталик код", "бир марталик парол", "сизнинг кодингиз",
    // Catalan
    "codi de verificació", "codi de confirmació", "codi de seguretat", "codi de validació", "codi d'inici de sessió",
    "codi d’inici de sessió", "codi d'accés", "codi d’accés", "codi d'un sol ús", "codi d’un sol ús",
    "contrasenya d'un sol ús", "contrasenya d’un sol ús", "el teu codi és", "el vostre codi és",
    // Odia
    "ଯାଞ୍ଚ କୋଡ", "ଯାଞ୍ଚକରଣ କୋଡ", "ସତ୍ୟାପନ କୋଡ", "ନିଶ୍ଚିତକରଣ କୋଡ", "ସୁରକ୍ଷା କୋଡ", "ଲଗଇନ୍ କୋଡ", "ଲଗଇନ କୋଡ", "ଓଟିପି",
    "ୱାନ୍ ଟାଇମ୍ ପାସୱାର୍ଡ", "ଏକକାଳୀନ ପାସୱାର୍ଡ", "ଆପଣଙ୍କ କୋଡ", "ଆପଣଙ୍କର କୋଡ",
    // Assamese: "ক'ড" with either apostrophe, and "কোড" as Bengali writes it
    "সত্যাপন ক'ড", "সত্যাপন ক’ড", "সত্যাপন কোড", "নিশ্চিতকৰণ ক'ড", "নিশ্চিতকৰণ ক’ড", "নিশ্চিতকৰণ কোড", "সুৰক্ষা ক'ড",
    "সুৰক্ষা ক’ড", "সুৰক্ষা কোড", "লগইন ক'ড", "লগইন ক’ড", "অ'টিপি", "অ’টিপি", "অ'টি'পি", "অ’টি’পি", "আপোনাৰ ক'ড",
    "আপোনাৰ ক’ড", "আপোনাৰ কোড",
    // Sindhi
    "تصديقي ڪوڊ", "تصدیقی ڪوڊ", "تصديق ڪوڊ", "سيڪيورٽي ڪوڊ", "حفاظتي ڪوڊ", "لاگ ان ڪوڊ", "هڪ ڀيري وارو ڪوڊ",
    "توهان جو ڪوڊ",
    // Pashto
    "تایید کوډ", "تأیید کوډ", "تاییدي کوډ", "تصدیق کوډ", "تصدیقي کوډ", "امنیتي کوډ", "امنیت کوډ", "ننوتلو کوډ",
    "یو ځلي کوډ", "یوځلي کوډ", "یو ځلي پټنوم", "یو ځلي پاسورډ", "ستاسو کوډ",
    // Kurdish: Kurmanji, with and without its diacritics, and Sorani
    "koda piştrastkirinê", "koda te ya piştrastkirinê", "koda we ya piştrastkirinê", "koda pistrastkirine",
    "koda te ya pistrastkirine", "koda verastkirinê", "koda verastkirine", "koda ewlehiyê", "koda ewlehiye",
    "koda têketinê", "koda teketine", "koda yekcarî", "koda yekcari", "şîfreya yekcarî", "sifreya yekcari",
    "کۆدی پشتڕاستکردنەوە", "کۆدی پشتراستکردنەوە", "کۆدی دڵنیاکردنەوە", "کۆدی دلنیاکردنەوە", "کۆدی ئاسایش",
    "کۆدی چوونەژوورەوە", "کۆدی یەکجاری", "وشەی نهێنی یەکجاری",
    // Somali
    "koodhka xaqiijinta", "koodka xaqiijinta", "koodhkaaga xaqiijinta", "koodhka hubinta", "koodka hubinta",
    "koodhka amniga", "koodka amniga", "koodhka galitaanka", "koodhka gelitaanka", "koodhkaagu waa", "koodkaagu waa",
    // Oromo
    "koodii mirkaneessaa", "koodiin mirkaneessaa", "koodii mirkaneessuu", "koodii nageenyaa", "koodiin nageenyaa",
    "koodii seensaa", "koodii seenuu", "koodii yeroo tokkoo", "jecha icciitii yeroo tokkoo", "koodiin keessan",
    "koodiin kee",
    // Tigrinya
    "ምርግጋጽ ኮድ", "መረጋገጺ ኮድ", "ኮድ ምርግጋጽ", "ድሕንነት ኮድ", "ምእታው ኮድ", "ሓደ ግዜ ኮድ", "ሓደ ግዜ ፓስዎርድ",
    // Zulu, Xhosa
    "ikhodi yokuqinisekisa", "ikhodi yakho yokuqinisekisa", "ikhodi yokuvikela", "ikhodi yokuphepha",
    "ikhodi yokungena", "ikhodi yesikhathi esisodwa", "iphasiwedi yesikhathi esisodwa", "ikhodi yakho ngu",
    "ikhodi yakho ithi", "ikhowudi yokuqinisekisa", "ikhowudi yakho yokuqinisekisa", "ikhowudi yokungena",
    "ikhowudi yokhuseleko", "ikhowudi yexesha elinye", "iphasiwedi yexesha elinye", "iphaswedi yexesha elinye",
    "ikhowudi yakho ngu", "ikhowudi yakho ithi",
    // Afrikaans
    "verifikasiekode", "bevestigingskode", "sekuriteitskode", "veiligheidskode", "aanmeldkode", "aanmeldingskode",
    "intekenkode", "eenmalige kode", "eenmalige wagwoord", "jou kode is", "u kode is",
    // Igbo, with and without its dotted vowels
    "koodu nkwenye", "koodu nchekwa", "koodu nbanye", "koodu ịbanye", "koodu ibanye", "koodu otu oge",
    "paswọọdụ otu oge", "paswoodu otu oge", "koodu gị bụ", "koodu gi bu",
    // Shona
    "kodhi yekusimbisa", "kodhi yako yekusimbisa", "kodhi yenyu yekusimbisa", "kodhi yekuchengetedza",
    "kodhi yekupinda", "kodhi yekamwe chete", "pasiwedhi yekamwe chete", "kodhi yako ndeye", "kodhi yenyu ndeye",
    // Kinyarwanda
    "kode yo kwemeza", "kode yawe yo kwemeza", "kode yo kugenzura", "kode yawe yo kugenzura", "kode y'umutekano",
    "kode y’umutekano", "kode yo kwinjira", "kode yawe ni", "kode ikoreshwa rimwe",
    "ijambo ry'ibanga rikoreshwa rimwe", "ijambo ry’ibanga rikoreshwa rimwe",
    // Malagasy
    "kaody fanamarinana", "kaody fanamafisana", "kaody fiarovana", "kaody fidirana", "tenimiafina indray mandeha",
    "kaodinao dia",
    // Javanese, Sundanese (their other labels are the Indonesian ones)
    "kode mlebu", "kode sampeyan yaiku", "kode panjenengan yaiku", "kode sepisan", "kode asup", "kode kaamanan",
    "kode anjeun nyaéta", "kode anjeun nyaeta",
    // Cebuano
    "code sa pagpamatuod", "code sa pagkumpirma", "code sa pag-kumpirma", "code sa seguridad", "code sa pagsulod",
    "ang imong code kay", "ang imong code mao",
    // Albanian, with and without "ë"
    "kodi i verifikimit", "kodi juaj i verifikimit", "kodin e verifikimit", "kod verifikimi", "kodi i konfirmimit",
    "kodi juaj i konfirmimit", "kodin e konfirmimit", "kod konfirmimi", "kodi i sigurisë", "kodi i sigurise",
    "kodi juaj i sigurisë", "kod sigurie", "kodi i hyrjes", "kod hyrjeje", "kodi i vërtetimit", "kodi i vertetimit",
    "kodi juaj i vërtetimit", "kodi njëpërdorimësh", "kod njëpërdorimësh", "kodi njeperdorimesh",
    "fjalëkalim njëpërdorimësh", "fjalëkalimi njëpërdorimësh", "fjalekalim njeperdorimesh", "kodi juaj është",
    "kodi yt është", "kodi juaj eshte",
    // Macedonian
    "код за верификација", "кодот за верификација", "верификациски код", "код за потврда", "кодот за потврда",
    "безбедносен код", "сигурносен код", "код за најава", "кодот за најава", "еднократна лозинка", "вашиот код е",
    // Belarusian
    "код пацверджання", "код праверкі", "код верыфікацыі", "код бяспекі", "код для ўваходу", "код уваходу",
    "аднаразовы код", "аднаразовы пароль",
    // Icelandic: stems, for every case of "kóði", with and without accents
    "staðfestingarkóð", "stadfestingarkod", "öryggiskóð", "oryggiskod", "innskráningarkóð", "innskraningarkod",
    "auðkenningarkóð", "audkenningarkod", "sannprófunarkóð", "einnota kóð", "einnota kod", "einnota lykilorð",
    "kóðinn þinn er",
    // Irish, the lenited forms too ("do chód")
    "cód fíoraithe", "chód fíoraithe", "cod fioraithe", "chod fioraithe", "cód deimhnithe", "chód deimhnithe",
    "cód dearbhaithe", "chód dearbhaithe", "cód slándála", "chód slándála", "cod slandala", "cód logála isteach",
    "chód logála isteach", "cód aonuaire", "chód aonuaire", "pasfhocal aonuaire", "is é do chód ná",
    // Welsh, the mutated forms too ("dy god", "fy nghod")
    "cod dilysu", "god dilysu", "nghod dilysu", "cod cadarnhau", "god cadarnhau", "cod diogelwch", "god diogelwch",
    "cod mewngofnodi", "god mewngofnodi", "cod untro", "cyfrinair untro", "eich cod yw", "dy god yw",
    // Basque: stems, for "kodea", "kodearen", ...
    "egiaztapen-kode", "egiaztapen kode", "egiaztatze-kode", "egiaztatze kode", "berrespen-kode", "berrespen kode",
    "segurtasun-kode", "segurtasun kode", "saio-hasierako kode", "saioa hasteko kode", "sarbide-kode", "sarbide kode",
    "behin erabiltzeko kode", "behin erabiltzeko pasahitz", "zure kodea",
    // Galician (its other labels are the Spanish and Portuguese ones), with and without accents
    "código de seguranza", "codigo de seguranza", "codigo de verificacion", "codigo de confirmacion",
    "código dun só uso", "contrasinal dun só uso", "teu código é",
    // Mongolian, in Cyrillic and in the Latin letters of text messages
    "баталгаажуулах код", "баталгаажуулалтын код", "нэг удаагийн код", "нэг удаагийн нууц код",
    "нэг удаагийн нууц үг", "аюулгүй байдлын код", "нэвтрэх код", "таны код", "batalgaajuulah kod",
    "neg udaagiin kod", "neg udaagiin nuuts kod",
    // Kyrgyz: stems, for "коду", "кодуңуз"
    "ырастоо код", "тастыктоо код", "текшерүү код", "коопсуздук код", "кирүү код", "верификация коду",
    "бир жолку код", "бир жолку сырсөз", "сиздин кодуңуз",
    // Tajik, with and without its own letters
    "рамзи тасдиқ", "коди тасдиқ", "рамзи тасдик", "коди тасдик", "рамзи амниятӣ", "коди амниятӣ", "рамзи амнияти",
    "рамзи воридшавӣ", "коди воридшавӣ", "рамзи воридшави", "рамзи яккарата", "коди яккарата", "пароли яккарата",
    "рамзи шумо", "коди шумо",
    // Turkmen: stems, for "kody", "koduňyz"
    "tassyklama kod", "barlag kod", "howpsuzlyk kod", "giriş kod", "giris kod", "bir gezeklik kod",
    "bir gezeklik parol", "siziň koduňyz", "sizin kodunyz",
    // Uyghur: stems, for "كودى", "كودىڭىز"
    "دەلىللەش كود", "جەزملەش كود", "تەستىقلاش كود", "بىخەتەرلىك كود", "كىرىش كود", "بىر قېتىملىق كود",
    "بىر قېتىملىق پارول", "سىزنىڭ كودىڭىز",
    // Tatar: stems, for "коды", "кодыгыз"
    "раслау код", "тикшерү код", "куркынычсызлык код", "керү код", "бер тапкырлык код", "бер тапкырлык серсүз",
    "бер тапкырлык пароль", "сезнең кодыгыз",
    // Haitian Creole, with and without accents
    "kòd verifikasyon", "kod verifikasyon", "kòd konfimasyon", "kod konfimasyon", "kòd sekirite", "kod sekirite",
    "kòd koneksyon", "kod koneksyon", "kòd yon sèl fwa", "modpas yon sèl fwa", "kòd ou se", "kod ou se",
});

// Words that call a number an order, invoice, tracking or reference number.
inline constexpr auto kOrderKeywords = std::to_array<std::string_view>({
    // Chinese and English
    "订单号", "订单编号", "订单", "发票号", "运单号", "訂單號", "訂單編號", "訂單", "發票號", "運單號", "追蹤號碼",
    "order number", "order id", "order #",
    "invoice number", "invoice id", "invoice:", "tracking number", "receipt number", "reference number",
    // German, French, Spanish, Italian, Portuguese, Dutch
    "bestellnummer", "auftragsnummer", "rechnungsnummer", "sendungsnummer", "numéro de commande",
    "numéro de facture", "numéro de suivi", "número de pedido", "número de factura", "número de seguimiento",
    "numero d'ordine", "numero ordine", "numero di ordine", "número do pedido", "número da encomenda",
    "bestelnummer", "ordernummer", "factuurnummer",
    // Russian, Japanese, Korean
    "номер заказа", "номер счета", "номер счёта", "注文番号", "請求書番号", "追跡番号", "주문번호", "주문 번호",
    "송장번호",
    // Turkish (the codes of an order, a parcel, a booking)
    "sipariş numarasi", "sipariş no", "sipariş kodu", "fatura numarasi", "fatura no", "takip numarasi",
    "takip kodu", "kargo kodu", "rezervasyon kodu", "referans kodu",
    // Czech, Slovak, Hungarian, Finnish, Romanian, Greek, Ukrainian
    "číslo objednávky", "číslo faktury", "číslo faktúry", "číslo zásilky", "číslo zásielky", "sledovací číslo",
    "sledovacie číslo", "rendelésszám", "rendelési szám", "rendelés száma", "számlaszám", "nyomkövetési szám",
    "tilausnumero", "laskun numero", "laskunumero", "seurantanumero", "viitenumero", "număr de comandă",
    "numărul de comandă", "numărul comenzii", "număr comandă", "număr factură", "numărul facturii",
    "număr de urmărire", "αριθμός παραγγελίας", "αριθμό παραγγελίας", "αριθμός τιμολογίου", "αριθμός αποστολής",
    "αριθμός παρακολούθησης", "номер замовлення", "номер рахунку", "номер відправлення", "номер накладної",
    // Indonesian, Malay, Vietnamese, Arabic, Hebrew, Hindi, Thai
    "nomor pesanan", "no. pesanan", "id pesanan", "nomor faktur", "nomor invoice", "nomor resi", "nombor pesanan",
    "nombor invois", "nombor penjejakan", "mã đơn hàng", "số đơn hàng", "mã vận đơn", "số hóa đơn", "mã hóa đơn",
    "رقم الطلب", "رقم الفاتورة", "رقم التتبع", "رقم الشحنة", "מספר הזמנה", "מספר ההזמנה", "מספר חשבונית",
    "מספר מעקב", "ऑर्डर नंबर", "ऑर्डर संख्या", "ऑर्डर आईडी", "इनवॉइस नंबर", "ट्रैकिंग नंबर", "หมายเลขคำสั่งซื้อ",
    "เลขที่คำสั่งซื้อ", "หมายเลขพัสดุ", "เลขพัสดุ", "เลขที่ใบแจ้งหนี้", "หมายเลขติดตาม",
    // Danish, Norwegian, Swedish, Polish
    "ordrenummer", "fakturanummer", "forsendelsesnummer", "sporingsnummer", "sendingsnummer", "beställningsnummer",
    "spårningsnummer", "numer zamówienia", "numer faktury", "numer przesyłki", "numer śledzenia",
    // Persian
    "شماره سفارش", "کد سفارش", "شماره فاکتور", "شماره پیگیری", "کد پیگیری", "کد رهگیری", "شماره مرسوله",
    // Urdu
    "آرڈر نمبر", "آرڈر آئی ڈی", "انوائس نمبر", "ٹریکنگ نمبر",
    // Bengali
    "অর্ডার নম্বর", "অর্ডার নং", "অর্ডার আইডি", "ইনভয়েস নম্বর", "ইনভ\u09dfেস নম্বর", "চালান নম্বর", "ট্র্যাকিং নম্বর",
    // Punjabi
    "ਆਰਡਰ ਨੰਬਰ", "ਆਰਡਰ ਆਈਡੀ", "ਇਨਵੌਇਸ ਨੰਬਰ", "ਟਰੈਕਿੰਗ ਨੰਬਰ",
    // Marathi, Nepali
    "ऑर्डर क्रमांक", "बीजक क्रमांक", "इनव्हॉइस क्रमांक", "ट्रॅकिंग क्रमांक", "अर्डर नम्बर", "अर्डर नं", "बिल नम्बर",
    "इनभ्वाइस नम्बर", "ट्र्याकिङ नम्बर",
    // Telugu
    "ఆర్డర్ నంబర్", "ఆర్డర్ ఐడి", "ఇన్\u200cవాయిస్ నంబర్", "ఇన్వాయిస్ నంబర్", "ట్రాకింగ్ నంబర్",
    // Tamil
    "ஆர்டர் எண்", "ஆர்டர் ஐடி", "விலைப்பட்டியல் எண்", "இன்வாய்ஸ் எண்", "கண்காணிப்பு எண்",
    // Gujarati
    "ઓર્ડર નંબર", "ઑર્ડર નંબર", "ઇન્વૉઇસ નંબર", "ઇન્વોઇસ નંબર", "ટ્રેકિંગ નંબર",
    // Kannada
    "ಆರ್ಡರ್ ಸಂಖ್ಯೆ", "ಆರ್ಡರ್ ಐಡಿ", "ಇನ್\u200cವಾಯ್ಸ್ ಸಂಖ್ಯೆ", "ಇನ್ವಾಯ್ಸ್ ಸಂಖ್ಯೆ", "ಟ್ರ್ಯಾಕಿಂಗ್ ಸಂಖ್ಯೆ",
    // Malayalam
    "ഓർഡർ നമ്പർ", "ഓർഡർ ഐഡി", "ഇൻവോയ്സ് നമ്പർ", "ട്രാക്കിംഗ് നമ്പർ",
    // Sinhala
    "ඇණවුම් අංකය", "ඉන්වොයිස් අංකය", "බිල්පත් අංකය", "ලුහුබැඳීමේ අංකය",
    // Swahili
    "nambari ya agizo", "namba ya agizo", "nambari ya oda", "namba ya oda", "nambari ya ankara", "namba ya ankara",
    "nambari ya ufuatiliaji", "namba ya ufuatiliaji",
    // Hausa
    "lambar oda", "lambar daftari", "lambar rasit", "lambar bin diddigi",
    // Yoruba
    "nọmba aṣẹ", "nọ́mbà àṣẹ", "nọmba ibere", "nọmba iwe-owo", "nọmba ipasẹ",
    // Amharic
    "የትዕዛዝ ቁጥር", "የትእዛዝ ቁጥር", "የክፍያ መጠየቂያ ቁጥር", "የደረሰኝ ቁጥር", "የመከታተያ ቁጥር",
    // Filipino
    "numero ng order", "numero ng invoice", "numero ng pagsubaybay",
    // Burmese
    "အော်ဒါနံပါတ်", "အော်ဒါ နံပါတ်", "မှာယူမှုနံပါတ်", "ငွေတောင်းခံလွှာနံပါတ်", "ပြေစာနံပါတ်", "ခြေရာခံနံပါတ်",
    // Khmer
    "លេខបញ្ជាទិញ", "លេខការបញ្ជាទិញ", "លេខវិក្កយបត្រ", "លេខវិក័យប័ត្រ", "លេខតាមដាន",
    // Lao
    "ເລກທີຄຳສັ່ງຊື້", "ໝາຍເລກຄຳສັ່ງຊື້", "ເລກຄຳສັ່ງຊື້", "ເລກທີໃບແຈ້ງໜີ້", "ເລກພັດສະດຸ", "ໝາຍເລກຕິດຕາມ", "ເລກຕິດຕາມ",
    // Serbian (Cyrillic)
    "број поруџбине", "број наруџбине", "број фактуре", "број за праћење", "број пошиљке",
    // Serbian (Latin), Croatian, Bosnian, with and without diacritics
    "broj porudžbine", "broj narudžbine", "broj narudžbe", "broj fakture", "broj računa", "broj za praćenje",
    "broj pošiljke", "broj porudzbine", "broj narudzbine", "broj narudzbe", "broj posiljke", "broj za pracenje",
    // Bulgarian
    "номер на поръчка", "номер на фактура", "номер за проследяване", "номер на пратка",
    // Slovenian
    "številka naročila", "številka računa", "številka za sledenje", "številka pošiljke", "sledilna številka",
    // Lithuanian
    "užsakymo numeris", "užsakymo nr", "sąskaitos numeris", "sąskaitos faktūros numeris", "sąskaitos faktūros nr",
    "siuntos numeris", "sekimo numeris",
    // Latvian
    "pasūtījuma numurs", "pasūtījuma nr", "rēķina numurs", "rēķina nr", "sūtījuma numurs", "izsekošanas numurs",
    // Estonian
    "tellimuse number", "tellimuse nr", "arve number", "arve nr", "saadetise number", "jälgimisnumber",
    // Georgian
    "შეკვეთის ნომერი", "ინვოისის ნომერი", "ამანათის ნომერი", "გზავნილის ნომერი",
    // Armenian
    "պատվերի համար", "հաշիվ-ապրանքագրի համար", "ինվոյսի համար", "հետևման համար", "հետեւման համար", "առաքման համար",
    // Azerbaijani
    "sifariş nömrəsi", "sifariş kodu", "sifariş no", "faktura nömrəsi", "qaimə nömrəsi", "izləmə nömrəsi",
    "izləmə kodu", "bağlama nömrəsi",
    // Kazakh
    "тапсырыс нөмірі", "шот нөмірі", "шот-фактура нөмірі", "жөнелтілім нөмірі", "трек нөмірі", "бақылау нөмірі",
    // Uzbek
    "buyurtma raqami", "hisob-faktura raqami", "kuzatuv raqami", "trek raqami", "буюртма рақами",
    "ҳисоб-фактура рақами", "кузатув рақами",
    // Catalan
    "número de comanda", "número de seguiment", "número d'enviament", "número d’enviament",
    // Odia
    "ଅର୍ଡର ନମ୍ବର", "ଅର୍ଡର ଆଇଡି", "ଇନଭଏସ ନମ୍ବର", "ଟ୍ରାକିଂ ନମ୍ବର",
    // Assamese
    "অৰ্ডাৰ নম্বৰ", "অৰ্ডাৰ নং", "চালান নম্বৰ", "ট্ৰেকিং নম্বৰ",
    // Sindhi
    "آرڊر نمبر", "ٽريڪنگ نمبر",
    // Pashto
    "آرډر شمېره", "آرډر شمیره", "آرډر نمبر", "فرمایش شمېره", "فرمایش شمیره", "رسید شمېره", "رسید شمیره",
    "تعقیب شمېره", "تعقیب شمیره",
    // Kurdish (Kurmanji, Sorani)
    "hejmara siparîşê", "hejmara siparişê", "hejmara siparise", "hejmara fermanê", "hejmara fatûreyê",
    "hejmara fatureye", "hejmara şopandinê", "hejmara sopandine", "ژمارەی داواکاری", "ژمارەی فەرمایش",
    "ژمارەی پسوولە", "ژمارەی وەسڵ", "ژمارەی بەدواداچوون",
    // Somali
    "lambarka dalabka", "nambarka dalabka", "lambarka biilka", "lambarka qaansheegta", "lambarka raadraaca",
    // Oromo
    "lakkoofsa ajajaa", "lakkoofsa ajaja", "lakk. ajajaa", "lakkoofsa nagahee", "lakkoofsa hordoffii",
    // Tigrinya
    "ቁጽሪ ትእዛዝ", "ትእዛዝ ቁጽሪ", "ቁጽሪ ፋክቱር", "ቁጽሪ ቅብሊት", "ቁጽሪ ምክትታል",
    // Zulu, Xhosa
    "inombolo ye-oda", "inombolo yeoda", "inombolo yoda", "inombolo yeodolo", "inombolo ye-odolo",
    "inombolo ye-invoyisi", "inombolo yokulandelela",
    // Afrikaans
    "bestellingnommer", "bestellingsnommer", "bestelnommer", "faktuurnommer", "opsporingsnommer", "naspoornommer",
    "volgnommer",
    // Igbo
    "nọmba ịtụ", "nomba itu", "nọmba nsochi", "nomba nsochi", "nọmba akwụkwọ ọnụahịa",
    // Shona
    "nhamba yeodha", "nhamba ye-odha", "nhamba yeoda", "nhamba yeinvoice", "nhamba yekutevera",
    // Kinyarwanda
    "nomero ya komande", "nimero ya komande", "numero ya komande", "nimero ya fagitire", "nomero ya fagitire",
    "nimero yo gukurikirana", "nomero yo gukurikirana",
    // Malagasy
    "laharan'ny baiko", "laharan’ny baiko", "laharana baiko", "nomeraon'ny baiko", "laharan'ny faktiora",
    "laharan’ny faktiora", "laharana fanaraha-maso",
    // Javanese, Sundanese
    "nomer pesenan", "nomer pesanan", "nomer invoice", "nomer resi",
    // Cebuano
    "numero sa order", "numero sa invoice", "numero sa pagsubay",
    // Albanian
    "numri i porosisë", "numri i porosise", "nr. i porosisë", "numri i faturës", "numri i fatures",
    "numri i gjurmimit", "numri i ndjekjes",
    // Macedonian
    "број на нарачка", "број на нарачката", "број на фактура", "број на фактурата", "број за следење",
    "број на пратка", "број на пратката",
    // Belarusian
    "нумар заказу", "нумар замовы", "нумар рахунку", "нумар адпраўлення", "нумар адсочвання", "трэк-нумар",
    // Icelandic
    "pöntunarnúmer", "pontunarnumer", "reikningsnúmer", "sendingarnúmer", "rakningarnúmer",
    // Irish
    "uimhir ordaithe", "uimhir an ordaithe", "uimhir sonraisc", "uimhir an tsonraisc", "uimhir rianaithe",
    "uimhir rianúcháin",
    // Welsh
    "rhif archeb", "rhif yr archeb", "rhif anfoneb", "rhif yr anfoneb", "rhif tracio", "rhif olrhain",
    // Basque
    "eskaera-zenbaki", "eskaera zenbaki", "eskaeraren zenbaki", "faktura-zenbaki", "faktura zenbaki",
    "fakturaren zenbaki", "jarraipen-zenbaki", "jarraipen zenbaki", "bidalketa-zenbaki",
    // Galician
    "número de encarga", "número da encarga", "numero de encarga", "número de seguimento",
    // Mongolian
    "захиалгын дугаар", "нэхэмжлэхийн дугаар", "илгээмжийн дугаар", "zahialgyn dugaar",
    // Kyrgyz
    "буйрутма номери", "заказ номери", "эсеп-фактура номери", "трек номери", "көзөмөлдөө номери",
    // Tajik
    "рақами фармоиш", "раками фармоиш", "рақами супориш", "рақами ҳисобнома", "рақами пайгирӣ", "рақами пайгири",
    // Turkmen
    "sargyt belgisi", "sargyt nomeri", "sargydyň belgisi", "faktura belgisi", "hasap-faktura belgisi",
    "yzarlama belgisi", "yzarlama nomeri",
    // Uyghur
    "زاكاز نومۇرى", "بۇيرۇتما نومۇرى", "فاكتۇرا نومۇرى", "ئىز قوغلاش نومۇرى",
    // Tatar
    "заказ номеры", "счет-фактура номеры", "күзәтү номеры",
    // Haitian Creole
    "nimewo kòmand", "nimewo komand", "nimewo fakti", "nimewo swivi",
});

// Words that hold a code keyword but name a promotion, postal, customer
// or invitation code: a code keyword that starts inside one of them, or
// inside an order keyword, labels nothing ("indirim kodunuz", "takip
// kodunuz").
inline constexpr auto kNotCodeWords = std::to_array<std::string_view>({
    "indirim kodu", "promosyon kodu", "kupon kodu", "hediye kodu", "kampanya kodu", "posta kodu",
    "müşteri kodu", "davet kodu", "ürün kodu",
    // Azerbaijani
    "endirim kodu", "promo kodu", "poçt kodu", "hədiyyə kodu",
});

// What may stand between a code and a keyword that follows it.
inline constexpr auto kLinkPhrases = std::to_array<std::string_view>({
    "是", "为", "is a", "is the", "您的", "你的", "is your", "是您的", "是你的", "就是您的",
    "ist ihr", "ist dein", "est votre", "est ton", "es tu", "es su", "è il tuo", "é o seu", "é seu", "is je",
    "is uw", "ваш", "— ваш", "sizin", "je váš", "je", "az", "a", "on", "este", "είναι ο", "είναι", "adalah", "ialah",
    "là", "هو", "הוא", "आपका", "คือ",
    // Urdu, Bengali, Punjabi, Marathi, Nepali, Telugu, Tamil, Gujarati, Kannada, Malayalam, Sinhala, Swahili, Hausa,
    // Amharic, Filipino, Khmer, Lao, Serbian (Cyrillic), Serbian (Latin), Croatian, Bulgarian, Slovenian, Lithuanian,
    // Latvian, Estonian, Georgian, Armenian, Kazakh, Uzbek, Catalan
    "آپ کا", "আপনার", "হল আপনার", "হলো আপনার", "ਤੁਹਾਡਾ", "तुमचा", "हा तुमचा", "तपाईंको", "మీ", "உங்கள்",
    "என்பது உங்கள்", "તમારો", "એ તમારો", "ನಿಮ್ಮ", "ಇದು ನಿಮ್ಮ", "നിങ്ങളുടെ", "ആണ് നിങ്ങളുടെ", "ඔබගේ", "ඔබේ", "ni",
    "ita ce", "shi ne", "የእርስዎ", "ang iyong", "ay ang iyong", "គឺ", "គឺជា", "គឺជាលេខ", "ຄື", "је ваш", "je vaš",
    "е вашият", "je vaša", "yra jūsų", "ir jūsu", "ir", "on teie", "on sinu", "არის თქვენი", "თქვენი", "ձեր", "сіздің",
    "— сіздің", "sizning", "— sizning", "és el teu", "és el vostre",
});

// What may stand between two codes of a list (the first is nothing at all).
inline constexpr std::array<std::string_view, 8> kConnectors = {"", "/", "or", "或", "and", "和", "或者", "或是"};

// Never accepted as codes (compared in ASCII lower case).
inline constexpr std::array<std::string_view, 8> kCodeStopWords = {"please", "verify", "login", "valid",
                                                                   "email",  "code",   "your",  "this"};

inline constexpr std::array<std::string_view, 7> kForwardPrefixes = {"fwd:",  "fw:",   "re:",  "转发:",
                                                                     "回复:", "转发：", "回复："};

inline constexpr std::array<std::string_view, 4> kConditionalWords = {"如果", "若", "if ", "when "};
inline constexpr std::array<std::string_view, 4> kExpiredStatements = {"验证码已过期", "验证码已失效",
                                                                       "code has expired", "code is expired"};
// What says how long a code stays valid, in the languages of the code
// keywords: "有效", "valid for", "gültig", "válido", "действител", ...
inline constexpr auto kValidityMarkers = std::to_array<std::string_view>({
    "有效", "valid for", "expires in", "expires at",
    // German, French, Spanish, Italian, Portuguese, Dutch, the Nordic languages, Polish
    "gültig", "verfällt", "läuft", "valable", "valide", "expire", "válido", "válida", "caduca", "vence", "expira",
    "valido", "valida", "scade tra", "scadrà", "geldig", "verloopt", "gyldig", "giltig", "udløber", "utløper",
    "går ut", "ważn", "wygasa", "wygaśnie",
    // Russian, Japanese, Korean
    "действител", "действует", "истекает", "有効", "유효", "만료",
    // Turkish, Czech, Slovak, Hungarian, Finnish, Romanian, Greek, Ukrainian
    "geçerli", "sona er", "platn", "platí", "vyprší", "érvényes", "lejár", "voimassa", "vanhenee", "valabil",
    "expiră", "ισχύ", "έγκυρ", "λήγει", "дійсн", "діє", "спливає",
    // Indonesian, Malay, Vietnamese, Arabic, Hebrew, Hindi, Thai
    "berlaku", "kedaluwarsa", "kadaluarsa", "sah selama", "sah untuk", "tamat tempoh", "hiệu lực", "hết hạn",
    "صالح", "صلاحية", "ينتهي", "تنتهي", "בתוקף", "תקף", "יפוג", "मान्य", "वैध", "समाप्त", "ใช้ได้", "อายุ",
    // The later languages that write the number before its unit: Persian, Urdu, Sindhi, Pashto, Sorani, Uyghur
    "معتبر", "اعتبار", "درست ہے", "کارآمد", "ڪارآمد", "بۆ ماوەی", "کارایە", "ئىناۋەتلىك",
    // Bengali, Assamese, Punjabi, Odia, Telugu, Tamil, Gujarati, Kannada, Malayalam (Marathi, Nepali as Hindi)
    "বৈধ", "ਵੈਧ", "ବୈଧ", "చెల్లుబాటు", "செல்லுபடி", "માન્ય", "ಮಾನ್ಯ", "സാധു",
    // Amharic, Tigrinya, Burmese, Khmer, Lao, Filipino, Malagasy, Haitian Creole, Javanese, Sundanese
    "ያገለግላል", "የሚያገለግል", "ይሰርሕ", "သက်တမ်း", "សុពលភាព", "ໃຊ້ໄດ້", "may bisa", "manan-kery", "valab", "laku", "lumaku",
    // Serbian, Croatian, Bosnian, Macedonian, Bulgarian, Belarusian, Slovenian, the Baltic languages, Estonian
    "vrijedi", "važi", "vazi", "ističe", "istječe", "istice", "важи", "валид", "изтича", "дзейнічае", "сапраўдн",
    "velja", "veljavn", "galioja", "derīg", "kehtib", "kehtiv",
    // Georgian, Armenian, Azerbaijani, Kazakh, Uzbek, Kyrgyz, Tatar, Turkmen, Mongolian, Tajik
    "მოქმედებს", "ძალაშია", "վավեր", "etibarl", "жарамды", "amal qiladi", "амал қилади", "жарактуу", "гамәлдә",
    "hereket edýär", "hereket edyar", "хүчинтэй", "эътибор",
    // Albanian, Icelandic, Irish, Welsh, Basque, Catalan, Kurmanji
    "vlefsh", "vlen për", "skadon", "gildir", "gildur", "bailí", "ddilys", "dilys am", "balio du", "baliozko",
    "vàlid", "derbasdar"});

// Time units that, without a number, leave a stated validity unreadable
// ("minut" stands for minuten, minutos, minuti, minuty, minuter ...).
inline constexpr auto kBareTimeUnits = std::to_array<std::string_view>({
    "分钟", "秒", "minute", "second", "minut", "minuut", "sekund", "sekúnd", "segund", "secund", "sekunt", "sekunn",
    "perc", "dakika", "saniye", "menit", "minit", "detik", "phút", "giây", "минут", "секунд", "хвилин", "λεπτ",
    "분", "초", "دقائق", "دقيقة", "ثوان", "ثانية", "דקות", "דקה", "שניות", "मिनट", "सेकंड", "นาที",
    // The later languages' minutes that are read wherever they stand (an ASCII unit is read only as listed, so
    // its endings would need listing too)
    "分鐘", "دقیقه", "منٹ", "منٽ", "خولەک", "مىنۇت", "মিনিট", "ਮਿੰਟ", "ମିନିଟ", "मिनिट", "मिनेट", "నిమిష", "நிமிட",
    "મિનિટ", "ನಿಮಿಷ", "മിനിറ്റ", "ደቂቃ", "ደቓይቕ", "မိနစ်", "នាទី", "ນາທີ", "хвілін", "мүнөт", "дақиқа", "minūt",
    "mínút", "nóiméad", "წუთ", "րոպե", "dəqiqə", "deqîqe"});

struct DurationUnit {
  std::string_view name;
  std::uint64_t seconds;
};

// Units and their length in seconds. An ASCII unit followed by a letter is
// not read ("min" in "minutes" counts under "minutes"), nor is any unit that
// begins a longer one at the same place ("分" of "分钟", "día" of "días").
inline constexpr auto kDurationUnits = std::to_array<DurationUnit>({
    {"分钟", 60}, {"minutes", 60}, {"minute", 60}, {"mins", 60}, {"min", 60},
    {"seconds", 1}, {"second", 1}, {"secs", 1}, {"sec", 1}, {"秒", 1},
    {"小时", 3600}, {"hours", 3600}, {"hour", 3600}, {"hrs", 3600}, {"hr", 3600},
    {"天", 86400}, {"days", 86400}, {"day", 86400},
    // Minutes in the other languages of the code keywords
    {"minuten", 60}, {"minutos", 60}, {"minuto", 60}, {"minuti", 60}, {"minuut", 60}, {"minutter", 60},
    {"minuter", 60}, {"minuty", 60}, {"minutu", 60}, {"minut", 60}, {"minút", 60}, {"minuuttia", 60},
    {"minuutin", 60}, {"minuutti", 60}, {"percig", 60}, {"percen", 60}, {"perc", 60}, {"dakika", 60}, {"dk", 60},
    {"menit", 60}, {"minit", 60}, {"phút", 60}, {"минут", 60}, {"хвилин", 60}, {"λεπτ", 60}, {"分", 60},
    {"분", 60}, {"دقائق", 60}, {"دقيقة", 60}, {"דקות", 60}, {"דקה", 60}, {"मिनट", 60}, {"นาที", 60},
    // Seconds
    {"sekunden", 1}, {"sekunde", 1}, {"secondes", 1}, {"seconde", 1}, {"segundos", 1}, {"segundo", 1},
    {"secondi", 1}, {"secondo", 1}, {"seconden", 1}, {"sekunder", 1}, {"sekundy", 1}, {"sekund", 1},
    {"sekúnd", 1}, {"sekuntia", 1}, {"sekunnin", 1}, {"sekunti", 1}, {"másodperc", 1}, {"saniye", 1},
    {"secunde", 1}, {"secundă", 1}, {"detik", 1}, {"giây", 1}, {"секунд", 1}, {"δευτερόλεπτ", 1}, {"초", 1},
    {"ثانية", 1}, {"ثوان", 1}, {"שניות", 1}, {"सेकंड", 1}, {"วินาที", 1},
    // Hours
    {"stunden", 3600}, {"stunde", 3600}, {"heures", 3600}, {"heure", 3600}, {"horas", 3600}, {"hora", 3600},
    {"ore", 3600}, {"ora", 3600}, {"uur", 3600}, {"uren", 3600}, {"timer", 3600}, {"timmar", 3600},
    {"timme", 3600}, {"godzin", 3600}, {"godziny", 3600}, {"hodin", 3600}, {"hodiny", 3600}, {"hodinu", 3600},
    {"hodín", 3600}, {"óra", 3600}, {"óráig", 3600}, {"tuntia", 3600}, {"tunnin", 3600}, {"tunti", 3600},
    {"jam", 3600}, {"giờ", 3600}, {"час", 3600}, {"годин", 3600}, {"ώρ", 3600}, {"時間", 3600}, {"시간", 3600},
    {"ساعة", 3600}, {"ساعات", 3600}, {"שעות", 3600}, {"שעה", 3600}, {"घंटे", 3600}, {"घंटा", 3600},
    {"ชั่วโมง", 3600},
    // Days
    {"tagen", 86400}, {"tage", 86400}, {"tag", 86400}, {"jours", 86400}, {"jour", 86400}, {"días", 86400},
    {"día", 86400}, {"dias", 86400}, {"dia", 86400}, {"giorni", 86400}, {"giorno", 86400}, {"dagen", 86400},
    {"dage", 86400}, {"dager", 86400}, {"dagar", 86400}, {"dag", 86400}, {"dni", 86400}, {"dzień", 86400},
    {"dní", 86400}, {"dny", 86400}, {"deň", 86400}, {"napig", 86400}, {"nap", 86400}, {"päivää", 86400},
    {"päivän", 86400}, {"zile", 86400}, {"gün", 86400}, {"hari", 86400}, {"ngày", 86400}, {"дней", 86400},
    {"дня", 86400}, {"день", 86400}, {"днів", 86400}, {"ημέρ", 86400}, {"أيام", 86400}, {"يوم", 86400},
    {"ימים", 86400}, {"दिन", 86400}, {"วัน", 86400},
    // Minutes and seconds in the languages of the later code keywords
    {"minuta", 60}, {"minutave", 60}, {"minutah", 60}, {"minutit", 60}, {"minutiks", 60}, {"minuts", 60},
    {"minutuz", 60}, {"minutuko", 60}, {"minutuan", 60}, {"minutlap", 60}, {"minudyň", 60}, {"minuč", 60},
    {"minūt", 60}, {"mínút", 60}, {"nóiméad", 60}, {"nóiméid", 60}, {"noimead", 60}, {"munudau", 60}, {"munud", 60},
    {"minitra", 60}, {"deqîqe", 60}, {"deqiqeyan", 60}, {"deqiqe", 60}, {"dəqiqə", 60}, {"daqiqa", 60},
    {"дақиқа", 60}, {"дакика", 60}, {"хвілін", 60}, {"мүнөт", 60}, {"دقیق", 60}, {"منٹ", 60}, {"منٽ", 60},
    {"خولەک", 60}, {"مىنۇت", 60}, {"মিনিট", 60}, {"ਮਿੰਟ", 60}, {"ମିନିଟ", 60}, {"मिनिट", 60}, {"मिनेट", 60},
    {"నిమిష", 60}, {"நிமிட", 60}, {"મિનિટ", 60}, {"ನಿಮಿಷ", 60}, {"മിനിറ്റ", 60}, {"ደቂቃ", 60}, {"ደቓይቕ", 60},
    {"ደቒቕ", 60}, {"မိနစ်", 60}, {"នាទី", 60}, {"ນາທີ", 60}, {"წუთ", 60}, {"րոպե", 60}, {"分鐘", 60}, {"sekundi", 1},
    {"sekunda", 1}, {"sekundit", 1}, {"sekundiks", 1}, {"sekundes", 1}, {"sekundah", 1}, {"sekundyň", 1},
    {"sekunt", 1}, {"segundoz", 1}, {"ວິນາທີ", 1}, {"វិនាទី", 1},
});

// Real account or business notices, which are never mere promotions or
// verification mails.
inline constexpr std::array<std::string_view, 61> kSubstantiveNoticeKeywords = {
    "申请通过", "申请已通过", "审核已通过", "申请已获批", "申请被拒绝", "申请获批", "申请被拒", "申请拒绝",
    "审核通过", "审核未通过", "账户停用", "账号停用", "账户已停用", "账户被停用", "账号被停用", "账号已停用",
    "账户受限", "账户已激活", "账号已激活", "账户验证成功", "邮箱验证成功", "验证已完成", "验证通过", "注册成功",
    "功能已停用", "服务已停用", "安全警报", "安全提醒", "异常登录", "密码已更改", "即将到期", "续费失败", "付款失败",
    "支付失败", "application approved", "application rejected", "has been approved", "has been rejected",
    "account has been suspended", "account is suspended", "account has been disabled", "account is disabled",
    "账户已被停用", "申请未通过", "审核失败", "安全通知", "服务到期", "subscription will expire",
    "account suspended", "account disabled", "security alert", "unusual sign-in", "password changed",
    "payment failed", "subscription expires", "account activated", "verification completed", "email verified",
    "registration approved", "account approved", "account rejected"};

// The notice keywords that only head a notice, naming its kind and not
// what happened ("Security alert: ..."): one counts by what its sentence
// says beside it (notice.h).
inline constexpr std::array<std::string_view, 4> kNoticeHeadings = {"安全警报", "安全提醒", "安全通知",
                                                                    "security alert"};

// What a code mail, or a summary of one, says of its code besides the
// code: keep it to yourself, nobody will ask for it, it is valid so long,
// what to do with it or when it was not asked for. In Chinese and English,
// the languages of a summary; matched in lower case.
inline constexpr auto kCodeAdvicePhrases = std::to_array<std::string_view>({
    // Chinese
    "切勿", "请勿", "勿将", "勿向", "勿把", "不要将", "不要把", "不要向", "不要告诉", "不要泄露", "不要转发",
    "不要分享", "泄露", "泄漏", "透露", "转发", "转告", "告诉他人", "告知他人", "告诉任何人", "告诉别人",
    "提供给他人", "交给他人", "索取", "索要", "不会向您", "不会向你", "不会要求您", "妥善保管", "保管好",
    "注意保密", "请保密", "内有效", "有效期", "有效时间", "忽略", "如非本人", "若非本人", "非本人操作",
    "不是本人操作", "如果不是您本人", "如果不是你本人", "尽快使用",
    // English
    "never share", "not share", "n't share", "never forward", "not forward", "n't forward", "never give",
    "not give", "n't give", "never tell", "not tell", "n't tell", "never disclose", "not disclose", "n't disclose",
    "never reveal", "not reveal", "n't reveal", "never ask", "not ask", "n't ask", "ask you for it", "ask for it",
    "no one will", "nobody will", "keep it", "keep this", "confidential", "it expires", "it will expire",
    "valid for", "valid until", "ignore", "did not request", "didn't request", "not requested", "if this was",
    "if it was", "if you did not", "if you didn't", "use it", "use this", "enter it", "enter this",
});

// The word for a code, as a whole word, in the languages of the code
// keywords written with letters apart ("your code is", "il codice è", "tu
// código"): a clause that names it speaks of the code.
inline constexpr auto kCodeWords = std::to_array<std::string_view>({
    "code", "codes", "código", "códigos", "codice", "codici", "kod", "kodu", "kode", "koden", "koodi", "kód",
    "kódot", "kodas", "kodi", "κωδικός", "κωδικό", "код", "кода", "коду", "passcode", "otp",
});

inline constexpr std::array<std::string_view, 11> kPromotionNegations = {
    "不是营销", "并非营销", "非营销", "不是推广", "not a marketing", "not marketing", "not promotional",
    "not a promotional", "非推广", "非促销", "不是促销"};

inline constexpr std::array<std::string_view, 7> kPromotionPhrases = {
    "营销邮件", "推广邮件", "促销邮件", "营销通知", "产品功能宣传与可选使用邀请", "marketing email",
    "promotional email"};

inline constexpr std::array<std::string_view, 4> kCodeRequestPhrases = {
    "要求使用验证码", "使用提供的验证码验证", "验证码完成验证", "one-time verification code"};

// The first code keyword of the list that occurs in `text` (folded for the
// search) other than inside an order keyword or a word of kNotCodeWords, as
// the text writes it; a slice of `text`.
std::optional<std::string_view> code_keyword(std::string_view text);

}  // namespace tovu::domain::mail_policy

#endif  // TOVU_DOMAIN_MAIL_POLICY_KEYWORDS_H_
