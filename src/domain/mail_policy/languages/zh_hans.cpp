// Chinese, simplified.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"码", "碼"};
constexpr std::string_view kKindWords[] = {"优惠", "折扣", "兑换", "邀请", "推荐", "追踪", "跟踪", "快递", "运单",
                                           "物流", "邮政", "邮编", "条形", "条",   "二维", "券",   "提货", "取件",
                                           "取货", "礼品", "礼券", "商品", "产品", "订单", "会员", "客户", "推广",
                                           "号",   "编",   "错误", "状态", "识别", "序列", "两"};
constexpr std::string_view kCodeLinks[] = {"是", "为", "為"};

}  // namespace

constinit const LanguageWords kChineseSimplified{"zh-Hans", kCodeWords, {}, kKindWords, kCodeLinks};

}  // namespace tovu::domain::mail_policy::languages
