// Japanese.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

// Gathers the Japanese words and phrases used to classify mail and bundles them into one constant,
// kJapanese, tagged "ja". The tables sit in an unnamed namespace, so their names can repeat in
// another language's source without clashing at link time. Data flows one way: a phrase goes into
// a table, and the initializer at the end hands that table to a named field. Nothing runs at
// startup, because the tables are constexpr and the bundle is constinit. A table that the closing
// initializer does not name has no effect.
constexpr std::string_view kCodeWords[] = {"コード"};
// These words, set before コード, name some other sort of code: クーポンコード is a coupon code, エラーコード an
// error code. バー and qr are here because バーコード and QRコード also end in コード. The Latin entry is lower
// case, and string_view compares exact bytes, so "QR" does not equal it.
constexpr std::string_view kKindWords[] = {"クーポン", "割引",   "プロモーション", "プロモ", "キャンペーン", "追跡",
                                           "郵便",     "お客様", "会員",           "招待",   "紹介",         "ギフト",
                                           "商品",     "予約",   "エラー",         "注文",   "問い合わせ",   "問合せ",
                                           "優待",     "特典",   "バー",           "qr"};
// Short and long forms overlap: 電話 lies inside 電話番号 and お電話, and 携帯 inside 携帯電話. A substring
// search in table order meets 電話 first, even in text that says 電話番号.
constexpr std::string_view kNumberWords[] = {"電話", "電話番号", "お電話", "携帯", "携帯電話", "フリーダイヤル"};
// These are single-character particles, as in 認証コードは123456. They turn up throughout ordinary
// Japanese, so they say something only next to a code word.
constexpr std::string_view kCodeLinks[] = {"は", "が"};
// ワンタイムパスワード and 認証番号 do not contain コード, so kCodeWords cannot stand in for them.
constexpr std::string_view kCodeKeywords[] = {
    "認証コード",           "確認コード",       "検証コード", "セキュリティコード",
    "ワンタイムパスワード", "ワンタイムコード", "認証番号"};
// The ending 番号 decides nothing alone: 認証番号 is a code keyword, 電話番号 a phone word, 暗証番号 a secret
// label and 参照番号 a reference label. Keep the whole compound in each entry.
constexpr std::string_view kOrderKeywords[] = {"注文番号", "請求書番号", "追跡番号"};
// 有効 means valid in 10分間有効, but the notice phrase 2段階認証が有効になりました uses it for "enabled".
constexpr std::string_view kValidityMarkers[] = {"有効"};
// The second value is the unit's length in seconds: 10分 is 10 * 60 = 600 and 2時間 is 2 * 3600 =
// 7200.
constexpr DurationUnit kDurationUnits[] = {{"分", 60}, {"時間", 3600}};
constexpr std::string_view kSafetyHeadings[] = {"セキュリティ警告", "セキュリティ通知", "セキュリティに関する注意"};
// 心当たりがない場合 contains 場合, which is also listed in kEventConditions.
constexpr std::string_view kAdvicePhrases[] = {"本人の場合", "心当たりがない場合", "無視してください"};
// Many entries stop before the verb ending, so one stem fits several forms: リクエストされ begins both
// リクエストされました and リクエストされた. お申し込み and お申込み are separate entries because the extra し makes them
// different strings.
constexpr std::string_view kRequestPhrases[] = {"お申し込みを受け付け",
                                                "お申込みを受け付け",
                                                "申し込みを受け付け",
                                                "のお申し込み",
                                                "リクエストされ",
                                                "リクエストを受け付け",
                                                "ご依頼",
                                                "ログインするには",
                                                "ログインするため",
                                                "ログインのため",
                                                "再設定するには",
                                                "再設定のため",
                                                "確認するため",
                                                "登録を完了",
                                                "認証を完了",
                                                "手続きを完了",
                                                "続行するには",
                                                "ご登録いただき",
                                                "確認をお願い",
                                                "このメールアドレスで"};
// ありがとう is also the start of the longer ありがとうございます.
constexpr std::string_view kGreetings[] = {"こんにちは", "ようこそ", "ありがとう"};
constexpr std::string_view kSignOffs[] = {"敬具", "よろしくお願いいたします", "よろしくお願いします"};
constexpr std::string_view kFooterPhrases[] = {"無断転載", "返信しないで", "返信できません",
                                               "送信専用", "自動送信",     "配信停止"};
constexpr std::string_view kReferenceLabels[] = {"参照番号", "お問い合わせ番号"};
constexpr std::string_view kTeamWords[] = {"チーム"};
// Phrases that report something that has already happened to an account. Particle and voice change
// the bytes, so パスワードが変更されました and パスワードを変更しました both need an entry. The same goes for 2段階 and 二段階.
// Some entries contain a shorter one, as 不正なログイン試行 contains 不正なログイン.
constexpr std::string_view kNoticeKeywords[] = {"ログインがありました",
                                                "ログインされました",
                                                "サインインがありました",
                                                "サインインされました",
                                                "ログインを検出",
                                                "サインインを検出",
                                                "不審なログイン",
                                                "不正なログイン",
                                                "普段と異なるログイン",
                                                "いつもと異なる環境からのログイン",
                                                "異常なログイン",
                                                "不審なサインイン",
                                                "ログイン試行をブロック",
                                                "ログインの試行をブロック",
                                                "ログインをブロックしました",
                                                "不正なログイン試行",
                                                "ログイン試行がありました",
                                                "新しいデバイスが追加",
                                                "新しい端末が登録",
                                                "デバイスが追加されました",
                                                "パスワードが変更されました",
                                                "パスワードを変更しました",
                                                "パスワード変更のお知らせ",
                                                "パスワードがリセットされました",
                                                "パスワードの再設定が完了",
                                                "パスワードの変更が完了",
                                                "パスワード変更完了",
                                                "メールアドレスが変更されました",
                                                "メールアドレスの変更が完了",
                                                "メールアドレス変更のお知らせ",
                                                "メールアドレスを変更しました",
                                                "電話番号が追加されました",
                                                "電話番号が登録されました",
                                                "電話番号が変更されました",
                                                "電話番号の変更が完了",
                                                "2段階認証が無効",
                                                "二段階認証が無効",
                                                "2要素認証が無効",
                                                "二要素認証が無効",
                                                "2段階認証を無効に",
                                                "2段階認証が解除",
                                                "二段階認証が解除",
                                                "2段階認証が有効になりました",
                                                "二段階認証が有効になりました",
                                                "セキュリティキーが追加",
                                                "セキュリティキーが登録",
                                                "パスキーが追加",
                                                "パスキーが登録されました",
                                                "アカウントが停止",
                                                "アカウントを停止しました",
                                                "アカウントがロックされました",
                                                "アカウントをロックしました",
                                                "アカウントが凍結",
                                                "アカウントを凍結しました",
                                                "アカウントが無効",
                                                "アカウントが一時停止",
                                                "利用を停止しました",
                                                "2段階認証が削除",
    "へのアクセスが許可されました",
    "アクセス権が付与されました"};

// Values are characters, not integers, so leading zeros survive: 〇七一 maps to "071". Zero has two
// spellings, 〇 and 零. There is no entry for 十, so this is digit-by-digit reading, not number
// parsing. The same characters occur in ordinary words, such as 一 in 一時パスワード and 二 in 二段階認証.
constexpr DigitWord kDigitWords[] = {{"〇", '0'}, {"零", '0'}, {"一", '1'}, {"二", '2'}, {"三", '3'}, {"四", '4'},
    {"五", '5'}, {"六", '6'}, {"七", '7'}, {"八", '8'}, {"九", '9'}};

// 仮パスワード and 一時パスワード both end in パスワード, which is an event subject below, so the prefix is what
// marks them as temporary secrets.
constexpr std::string_view kSecretLabels[] = {"暗証番号", "仮パスワード", "一時パスワード"};

// Subjects and verbs are kept apart so that they combine: パスワード with 変更されました covers パスワードが変更されました,
// whatever particle or words stand between them. Both numeral spellings are listed here too.
constexpr std::string_view kEventSubjects[] = {"パスワード", "メールアドレス", "電話番号", "携帯電話番号", "二段階認証", "2段階認証", "二要素認証",
                                               "2要素認証", "セキュリティキー", "パスキー"};
constexpr std::string_view kEventVerbs[] = {"変更されました", "変更されています", "リセットされました", "再設定されました", "更新されました", "削除されました",
                                            "追加されました", "解除されました", "無効になりました", "無効化されました", "オフになりました"};
// These words make an event hypothetical or still to come. もしパスワードが変更されましたら contains a subject and
// a verb from the tables above, yet reports no change.
constexpr std::string_view kEventConditions[] = {"もし", "場合", "次第", "後に"};

constexpr std::string_view kCurrencyWords[] = {"円"};

// 返金 and 払い戻し are two words for a refund; 拒否 is a refusal.
constexpr std::string_view kPaymentEvents[] = {"返金", "払い戻し", "拒否"};

// A question can contain a complete event phrase: パスワードが変更されましたか differs from the notice only by
// the final か.
constexpr std::string_view kQuestionWords[] = {"ましたか", "ですか", "ますか", "でしたか"};

}  // namespace

// Designated initializers must follow the member order of LanguageWords, not the order of the
// tables above, so secret_labels comes right after order_keywords although its table is defined
// much later. A field left out, such as link_phrases, gets its default. The arrays have static
// storage, so they live as long as the program.
constinit const LanguageWords kJapanese{.tag = "ja",
                                        .code_words = kCodeWords,
                                        .kind_words = kKindWords,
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
                                        .event_verbs = kEventVerbs,
                                        .event_conditions = kEventConditions,
                                        .question_words = kQuestionWords,
                                        .safety_headings = kSafetyHeadings,
                                        .advice_phrases = kAdvicePhrases,
                                        .request_phrases = kRequestPhrases,
                                        .greetings = kGreetings,
                                        .sign_offs = kSignOffs,
                                        .footer_phrases = kFooterPhrases,
                                        .reference_labels = kReferenceLabels,
                                        .team_words = kTeamWords,
                                        .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
