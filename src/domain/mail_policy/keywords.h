// The fixed word lists of the mail rules, and the two tests that are plain
// keyword searches.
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
// an order keyword or one of kNotCodeWords. The folding keeps the accents
// Greek capitals drop.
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
    "รหัสotp"});

// Words that call a number an order, invoice, tracking or reference number.
inline constexpr auto kOrderKeywords = std::to_array<std::string_view>({
    // Chinese and English
    "订单号", "订单编号", "订单", "发票号", "运单号", "order number", "order id", "order #",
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
    "เลขที่คำสั่งซื้อ", "หมายเลขพัสดุ", "เลขพัสดุ", "เลขที่ใบแจ้งหนี้", "หมายเลขติดตาม"});

// Words that hold a code keyword but name a promotion, postal, customer or
// invitation code: a code keyword that starts inside one of them, or inside
// an order keyword, labels nothing ("indirim kodunuz", "takip kodunuz").
inline constexpr auto kNotCodeWords = std::to_array<std::string_view>({
    "indirim kodu", "promosyon kodu", "kupon kodu", "hediye kodu", "kampanya kodu", "posta kodu",
    "müşteri kodu", "davet kodu", "ürün kodu"});

// What may stand between a code and a keyword that follows it.
inline constexpr auto kLinkPhrases = std::to_array<std::string_view>({
    "是", "为", "is a", "is the", "您的", "你的", "is your", "是您的", "是你的", "就是您的",
    "ist ihr", "ist dein", "est votre", "est ton", "es tu", "es su", "è il tuo", "é o seu", "é seu", "is je",
    "is uw", "ваш", "— ваш", "sizin", "je váš", "je", "az", "a", "on", "este", "είναι ο", "είναι", "adalah", "ialah",
    "là", "هو", "הוא", "आपका", "คือ"});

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
    "صالح", "صلاحية", "ينتهي", "تنتهي", "בתוקף", "תקף", "יפוג", "मान्य", "वैध", "समाप्त", "ใช้ได้", "อายุ"});

// Time units that, without a number, leave a stated validity unreadable
// ("minut" stands for minuten, minutos, minuti, minuty, minuter ...).
inline constexpr auto kBareTimeUnits = std::to_array<std::string_view>({
    "分钟", "秒", "minute", "second", "minut", "minuut", "sekund", "sekúnd", "segund", "secund", "sekunt", "sekunn",
    "perc", "dakika", "saniye", "menit", "minit", "detik", "phút", "giây", "минут", "секунд", "хвилин", "λεπτ",
    "분", "초", "دقائق", "دقيقة", "ثوان", "ثانية", "דקות", "דקה", "שניות", "मिनट", "सेकंड", "นาที"});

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
});

// Real account or business notices, which are never mere promotions or
// verification mails.
inline constexpr std::array<std::string_view, 60> kSubstantiveNoticeKeywords = {
    "申请通过", "申请已通过", "审核已通过", "申请已获批", "申请被拒绝", "申请获批", "申请被拒", "申请拒绝",
    "审核通过", "审核未通过", "账户停用", "账号停用", "账户已停用", "账户被停用", "账号被停用", "账号已停用",
    "账户受限", "账户已激活", "账号已激活", "账户验证成功", "邮箱验证成功", "验证已完成", "验证通过", "注册成功",
    "功能已停用", "服务已停用", "安全警报", "异常登录", "密码已更改", "即将到期", "续费失败", "付款失败",
    "支付失败", "application approved", "application rejected", "has been approved", "has been rejected",
    "account has been suspended", "account is suspended", "account has been disabled", "account is disabled",
    "账户已被停用", "申请未通过", "审核失败", "安全通知", "服务到期", "subscription will expire",
    "account suspended", "account disabled", "security alert", "unusual sign-in", "password changed",
    "payment failed", "subscription expires", "account activated", "verification completed", "email verified",
    "registration approved", "account approved", "account rejected"};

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

// Whether the fully lower-cased text holds a substantive-notice keyword.
bool has_substantive_notice(std::string_view text);

// Whether `lowered` (already lower-cased) holds a substantive-notice keyword.
bool has_substantive_notice_lowered(std::string_view lowered);

}  // namespace tovu::domain::mail_policy

#endif  // TOVU_DOMAIN_MAIL_POLICY_KEYWORDS_H_
