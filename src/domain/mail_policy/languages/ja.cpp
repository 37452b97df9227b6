// Japanese.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"コード"};
constexpr std::string_view kKindWords[] = {"クーポン", "割引",   "プロモーション", "プロモ", "キャンペーン", "追跡",
                                           "郵便",     "お客様", "会員",           "招待",   "紹介",         "ギフト",
                                           "商品",     "予約",   "エラー",         "注文",   "問い合わせ",   "問合せ",
                                           "優待",     "特典",   "バー",           "qr"};
constexpr std::string_view kCodeLinks[] = {"は", "が"};
constexpr std::string_view kCodeKeywords[] = {
    "認証コード",           "確認コード",       "検証コード", "セキュリティコード",
    "ワンタイムパスワード", "ワンタイムコード", "認証番号"};
constexpr std::string_view kOrderKeywords[] = {"注文番号", "請求書番号", "追跡番号"};
constexpr std::string_view kValidityMarkers[] = {"有効"};
constexpr DurationUnit kDurationUnits[] = {{"分", 60}, {"時間", 3600}};
constexpr std::string_view kSafetyHeadings[] = {"セキュリティ警告", "セキュリティ通知", "セキュリティに関する注意"};
constexpr std::string_view kGreetings[] = {"こんにちは", "ようこそ", "ありがとう"};
constexpr std::string_view kSignOffs[] = {"敬具", "よろしくお願いいたします", "よろしくお願いします"};
constexpr std::string_view kFooterPhrases[] = {"無断転載", "返信しないで", "返信できません",
                                               "送信専用", "自動送信",     "配信停止"};
constexpr std::string_view kReferenceLabels[] = {"参照番号", "お問い合わせ番号"};
constexpr std::string_view kTeamWords[] = {"チーム"};

}  // namespace

constinit const LanguageWords kJapanese{.tag = "ja",
                                        .code_words = kCodeWords,
                                        .kind_words = kKindWords,
                                        .code_links = kCodeLinks,
                                        .code_keywords = kCodeKeywords,
                                        .order_keywords = kOrderKeywords,
                                        .validity_markers = kValidityMarkers,
                                        .duration_units = kDurationUnits,
                                        .safety_headings = kSafetyHeadings,
                                        .greetings = kGreetings,
                                        .sign_offs = kSignOffs,
                                        .footer_phrases = kFooterPhrases,
                                        .reference_labels = kReferenceLabels,
                                        .team_words = kTeamWords};

}  // namespace tovu::domain::mail_policy::languages
