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

}  // namespace

constinit const LanguageWords kJapanese{"ja", kCodeWords, {}, kKindWords, kCodeLinks};

}  // namespace tovu::domain::mail_policy::languages
