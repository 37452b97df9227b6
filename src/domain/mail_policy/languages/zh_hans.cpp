// Chinese, simplified.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

// A Han character gets no exemption in holds_code_word, so "码" counts there only with no letter or
// digit beside it. In "验证码" a letter precedes it, and that word is recognised through
// kCodeKeywords instead.
constexpr std::string_view kCodeWords[] = {"码", "碼"};
// Kinds are written without the code word: "优惠" is the kind in "优惠码". holds_code_word skips a code
// word that kind_beside_word finds a kind next to. One-character entries reach furthest, as "号"
// does in "号码".
constexpr std::string_view kKindWords[] = {"优惠", "折扣", "兑换", "邀请", "推荐", "追踪", "跟踪", "快递", "运单",
                                           "物流", "邮政", "邮编", "条形", "条",   "二维", "券",   "提货", "取件",
                                           "取货", "礼品", "礼券", "商品", "产品", "订单", "会员", "客户", "推广",
                                           "号",   "编",   "错误", "状态", "识别", "序列", "两",   "预订"};
constexpr std::string_view kNumberWords[] = {"电话",     "手机", "手机号", "手机号码", "联系电话", "客服电话", "热线",
                                             "服务热线", "传真", "致电",   "拨打",     "请致电",   "请拨打"};
constexpr std::string_view kCodeLinks[] = {"是", "为", "為"};
// The code keywords searched first, in this order (code_keyword gives the first that
// occurs), the traditional "驗證碼" among them.
constexpr std::string_view kCodeKeywords[] = {"验证码",   "校验码", "验证代码", "登录代码",
                                              "登入代码", "驗證碼", "动态密码", "一次性密码"};
// "订单" is the start of the two entries before it, so a search that stops at the first hit meets
// the longer names first.
constexpr std::string_view kOrderKeywords[] = {"订单号", "订单编号", "订单", "发票号", "运单号"};
constexpr std::string_view kLinkPhrases[] = {"是", "为", "您的", "你的", "是您的", "是你的", "就是您的"};
// Latin letters stand in lower case because the tables are read against folded text, where "PIN码"
// has become "pin码".
constexpr std::string_view kSecretLabels[] = {"pin码", "临时密码"};
constexpr std::string_view kValidityMarkers[] = {"有效"};
constexpr std::string_view kBareTimeUnits[] = {"分钟", "秒"};
// Each unit carries its length in seconds: "10分钟" is 10 × 60 = 600, "2小时" is 2 × 3600 = 7200.
constexpr DurationUnit kDurationUnits[] = {{"分钟", 60}, {"秒", 1}, {"小时", 3600}, {"天", 86400}};
// ordered_events finds nothing in a clause that holds one of these anywhere. For the fixed notice
// phrases only the opening counts: "如果密码已被重置" tells no event, because opens_with_condition sees
// "如果" at its start and no advice phrase in the clause.
constexpr std::string_view kConditionalWords[] = {"如果", "若"};
constexpr std::string_view kExpiredStatements[] = {"验证码已过期", "验证码已失效"};
// Each hit is only a candidate: event_words drops it under an opening condition or where it
// overlaps a request phrase. Entries may contain one another, as "已在新设备上登录" contains "新设备上登录",
// since event_beside_code blanks by position and blanking twice changes nothing. Entries without a
// subject, such as "已被临时冻结", match whatever the account is called.
constexpr std::string_view kNoticeKeywords[] = {
    "申请通过",       "申请已通过",         "审核已通过",       "申请已获批",     "申请被拒绝",
    "申请获批",       "申请被拒",           "申请拒绝",         "审核通过",       "审核未通过",
    "账户停用",       "账号停用",           "账户已停用",       "账户被停用",     "账号被停用",
    "账号已停用",     "账户受限",           "账户已激活",       "账号已激活",     "账户验证成功",
    "邮箱验证成功",   "验证已完成",         "验证通过",         "注册成功",       "功能已停用",
    "服务已停用",     "安全警报",           "安全提醒",         "异常登录",       "密码已更改",
    "即将到期",       "续费失败",           "付款失败",         "支付失败",       "账户已被停用",
    "申请未通过",     "审核失败",           "安全通知",         "服务到期",       "异地登录提醒",
    "新设备登录提醒", "已在新设备上登录",   "在新设备上登录了", "有新设备登录",   "新设备登录了",
    "登录了您的账户", "登录了您的账号",     "登录了你的账户",   "登录了你的账号", "在新设备上进行了登录",
    "检测到新的登录", "可疑登录",           "登录尝试已被阻止", "阻止了一次登录", "多次登录失败",
    "已添加新设备",   "新设备已添加",       "添加了新设备",     "密码已修改",     "密码已重置",
    "密码已变更",     "密码已被修改",       "密码已被更改",     "密码已被重置",   "密码修改成功",
    "密码重置成功",   "邮箱已更改",         "邮箱已修改",       "邮箱已变更",     "邮箱地址已更改",
    "邮箱地址已修改", "电子邮件地址已更改", "绑定邮箱已更换",   "手机号已更改",   "手机号码已更改",
    "手机号已变更",   "手机号码已变更",     "新增了手机号",     "添加了手机号",   "已添加手机号",
    "已绑定新手机号", "两步验证已关闭",     "已关闭两步验证",   "双重验证已关闭", "已关闭双重验证",
    "二次验证已关闭", "两步验证已停用",     "已停用两步验证",   "安全密钥已添加", "已添加安全密钥",
    "通行密钥已添加", "已添加通行密钥",     "账户已被锁定",     "账号已被锁定",   "账户已锁定",
    "账号已锁定",     "账户已被冻结",       "账号已被冻结",     "账户被冻结",     "账号被冻结",
    "账户已冻结",     "账号已冻结",         "账号已被封禁",     "账户已被封禁",   "账号已被暂停",
    "账户已被暂停",
    "新设备上登录",
    "已被临时冻结",
    "已被暂时冻结",
    "已被临时锁定",
    "已被暂时锁定",
    "已获得访问您账号的权限",
    "已获得访问您账户的权限",
    "获得了访问您账号的权限",
    "已授权访问您的账号"};
// These three are in kNoticeKeywords too, and need both places. The keyword makes the sentence a
// notice, while without_headings removes the words so that they don't count as content. "安全提醒"
// alone on a line therefore leaves nothing, and notice_in carries the notice over to the next
// sentence.
constexpr std::string_view kNoticeHeadings[] = {"安全警报", "安全提醒", "安全通知"};
// Removed from a clause like the notice headings, but not among kNoticeKeywords above, so these
// entries don't start a notice by themselves.
constexpr std::string_view kSafetyHeadings[] = {"安全警告", "安全提示"};
// Any overlap with one of these cancels an event. In "验证通过后即可完成注册" the notice keyword "验证通过"
// covers bytes 0 to 12 and "验证通过后" bytes 0 to 15, so no event is left.
constexpr std::string_view kRequestPhrases[] = {
    "您正在申请", "正在申请", "申请重置", "申请了",   "的请求",     "请求登录",
    "用于登录",   "用于验证", "以完成",   "完成验证", "进行验证",   "为了保障",
    "为保障",     "为确认",   "为了确认", "验证您的", "验证通过后", "使用此电子邮件地址"};
// One of these anywhere in a clause makes says_more answer false, so a short entry such as "转发"
// has a wide effect. They also lift an opening condition: "如果不是您本人您的密码已被重置" opens with "如果" yet
// still tells the reset, since that condition concerns only the reader.
constexpr std::string_view kAdvicePhrases[] = {
    "切勿",       "请勿",         "勿将",        "勿向",       "勿把",         "不要将",         "不要把",
    "不要向",     "不要告诉",     "不要泄露",    "不要转发",   "不要分享",     "泄露",           "泄漏",
    "透露",       "转发",         "转告",        "告诉他人",   "告知他人",     "告诉任何人",     "告诉别人",
    "提供给他人", "交给他人",     "索取",        "索要",       "不会向您",     "不会向你",       "不会要求您",
    "妥善保管",   "保管好",       "注意保密",    "请保密",     "内有效",       "有效期",         "有效时间",
    "忽略",       "如非本人",     "若非本人",    "非本人操作", "不是本人操作", "如果不是您本人", "如果不是你本人",
    "尽快使用",   "如果是您本人", "如果是你本人"};
constexpr std::string_view kGreetings[] = {"您好", "你好", "尊敬的", "亲爱的", "欢迎", "感谢", "谢谢"};
constexpr std::string_view kSignOffs[] = {"此致", "敬礼", "祝好", "顺祝", "谨启"};
constexpr std::string_view kFooterPhrases[] = {"版权所有", "退订", "请勿回复", "请勿直接回复", "自动发送", "自动发出"};
constexpr std::string_view kReferenceLabels[] = {"参考号", "参考编号"};
constexpr std::string_view kTeamWords[] = {"团队"};
constexpr std::string_view kPromotionNegations[] = {"不是营销", "并非营销", "非营销",  "不是推广",
                                                    "非推广",   "非促销",   "不是促销"};
constexpr std::string_view kPromotionPhrases[] = {"营销邮件", "推广邮件", "促销邮件", "营销通知",
                                                  "产品功能宣传与可选使用邀请"};
constexpr std::string_view kCodeRequestPhrases[] = {"要求使用验证码", "使用提供的验证码验证", "验证码完成验证"};
// The ASCII colon and the full-width one differ in bytes, so each prefix is listed with both.
constexpr std::string_view kForwardPrefixes[] = {"转发:", "回复:", "转发：", "回复："};

// Zero, one and two have two words each; "幺" is one as read out in a string of digits. "幺三五" thus
// spells 135.
constexpr DigitWord kDigitWords[] = {{"零", '0'}, {"〇", '0'}, {"一", '1'}, {"幺", '1'}, {"二", '2'}, {"两", '2'},
    {"三", '3'}, {"四", '4'}, {"五", '5'}, {"六", '6'}, {"七", '7'}, {"八", '8'}, {"九", '9'}};

// These catch events that words in between keep from matching a fixed phrase. In "您的密码今天已被修改" the
// subject is at bytes 6 to 12, "已" at 18 and the verb at 24 to 30; the span of 24 bytes is within
// the limit of 120, which is 40 Han characters.
constexpr std::string_view kEventSubjects[] = {"密码", "邮箱地址", "电子邮箱", "绑定邮箱", "手机号",
                                               "手机号码", "两步验证", "双重验证", "安全密钥",
    "辅助邮箱",
    "备用邮箱",
    "辅助手机"};
// As this list isn't empty, ordered_events demands an auxiliary before the verb. The instruction
// "修改密码" therefore tells no event; with an empty list, subject and verb alone would be enough.
constexpr std::string_view kEventAuxiliaries[] = {"已经", "已", "被"};
constexpr std::string_view kEventVerbs[] = {"修改", "更改", "重置", "变更", "更新", "更换", "解绑",
                                            "移除", "删除", "关闭", "添加"};
// Only a negation before the verb denies it. In "密码已修改无需操作" the verb starts at byte 9 and "无" at
// byte 15, so the change still counts.
constexpr std::string_view kEventNegations[] = {"不", "没", "未", "无"};
// One of these before a verb makes ordered_events skip this language for the clause, and
// tells_conditioned_event answer true. In "验证之后您的密码将被更新", "之后" starts at byte 6 and "更新" at byte
// 30.
constexpr std::string_view kEventConditions[] = {"之后", "以后", "之前", "一旦", "如果", "若"};
// Blanked before events are looked for, so "如果是您本人操作您的密码已被重置" loses its first 24 bytes, "如果" among
// them, and the reset counts.
constexpr std::string_view kReaderConditions[] = {"如果是您本人操作", "如果是你本人操作", "如果您看到这封邮件",
                                                   "如果你看到这封邮件", "如果您收到这封邮件", "如果您收到此邮件"};
// join_at takes the longest match, so "并且" wins over "并" in any order. After "如果是您本人操作", "并且"
// leaves "如果" standing and blanks bytes 6 to 30, so the event that follows stays conditioned.
constexpr std::string_view kConditionJoins[] = {"并且", "而且", "且", "并"};

constexpr std::string_view kCurrencyWords[] = {"元", "人民币"};

// Looked for anywhere in the clause, but asks_question consults them only when a question mark and
// an exclamation mark stand together: "密码修改了吗?!" asks because of "吗".
constexpr std::string_view kQuestionWords[] = {"吗", "是否", "嘛"};

constexpr std::string_view kPaymentEvents[] = {"退款", "退回", "退还", "拒付", "被拒"};

}  // namespace

// The event lists are read one table at a time, so a subject given here pairs only with the
// auxiliaries and verbs given here.
constinit const LanguageWords kChineseSimplified{.tag = "zh-Hans",
                                                 .code_words = kCodeWords,
                                                 .kind_words = kKindWords,
                                                 .number_words = kNumberWords,
                                                 .code_links = kCodeLinks,
                                                 .code_keywords = kCodeKeywords,
                                                 .order_keywords = kOrderKeywords,
                                                 .link_phrases = kLinkPhrases,
                                                 .secret_labels = kSecretLabels,
                                                 .validity_markers = kValidityMarkers,
                                                 .bare_time_units = kBareTimeUnits,
                                                 .duration_units = kDurationUnits,
                                                 .currency_words = kCurrencyWords,
                                                 .payment_events = kPaymentEvents,
                                                 .conditional_words = kConditionalWords,
                                                 .expired_statements = kExpiredStatements,
                                                 .notice_keywords = kNoticeKeywords,
                                                 .event_subjects = kEventSubjects,
                                                 .event_auxiliaries = kEventAuxiliaries,
                                                 .event_verbs = kEventVerbs,
                                                 .event_negations = kEventNegations,
                                                 .event_conditions = kEventConditions,
                                                 .reader_conditions = kReaderConditions,
                                                 .condition_joins = kConditionJoins,
                                                 .question_words = kQuestionWords,
                                                 .notice_headings = kNoticeHeadings,
                                                 .safety_headings = kSafetyHeadings,
                                                 .advice_phrases = kAdvicePhrases,
                                                 .request_phrases = kRequestPhrases,
                                                 .greetings = kGreetings,
                                                 .sign_offs = kSignOffs,
                                                 .footer_phrases = kFooterPhrases,
                                                 .reference_labels = kReferenceLabels,
                                                 .team_words = kTeamWords,
                                                 .promotion_negations = kPromotionNegations,
                                                 .promotion_phrases = kPromotionPhrases,
                                                 .code_request_phrases = kCodeRequestPhrases,
                                                 .forward_prefixes = kForwardPrefixes,
                                                 .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
