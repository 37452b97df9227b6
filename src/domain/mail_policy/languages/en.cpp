// English.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

// Gives the mail policy its English vocabulary, from the words around a code to notices, advice,
// greetings, footers and promotions. The arrays are plain constant data in an unnamed namespace,
// which lets other language files reuse the same array names without a clash. kEnglish collects
// them under the tag "en", and an array has no effect until it is named there. Entries are lower
// case, so they fit text that has been lowered first. Some phrases stand in two lists on purpose
// of meaning, and a change to one may concern the other.
constexpr std::string_view kCodeWords[] = {"code", "passcode", "otp"};
// In English the kind comes before the noun, as in "discount code" or "zip code". Inflections and
// spellings are separate entries (promotion and promotional, color and colour), and a short one
// such as "bar" also begins "barely", so the list suits whole-word comparison.
constexpr std::string_view kKindWords[] = {
    "order",     "discount",    "promo",    "promotion",  "promotional", "coupon",  "voucher",  "gift",    "referral",
    "invite",    "invitation",  "tracking", "postal",     "post",        "zip",     "area",     "country", "bar",
    "qr",        "source",      "product",  "item",       "offer",       "booking", "customer", "member",  "membership",
    "reference", "reservation", "error",    "tax",        "vat",         "color",   "colour",   "dress",   "pickup",
    "parcel",    "shipment",    "delivery", "redemption", "redeem",      "sale",    "welcome",  "loyalty", "reward",
    "rewards",   "ticket",      "event",    "door",       "gate",        "alarm",   "wifi",     "sku",     "course",
    "class",     "status",      "response", "style", "invoice", "receipt", "billing", "transaction"};
// Words that introduce digits to dial or quote, as in "call 555 0100".
constexpr std::string_view kNumberWords[] = {"phone", "telephone", "tel", "mobile", "cell", "fax", "call", "number"};
// Single words that can stand between the label and its value. "your code will be 482913" has two
// of them in a row, "will" and "be".
constexpr std::string_view kCodeLinks[] = {"is", "was", "will", "be", "reads"};
// Hyphenated and spaced spellings are separate entries because "sign-in code" does not contain
// "sign in code". The spaces around " otp " are part of the entry: without them it would also be
// found inside a word such as "hotpot".
constexpr std::string_view kCodeKeywords[] = {"verification code", "security code",     "login code",
                                              "sign-in code",      "sign in code",      "authentication code",
                                              "auth code",         "one-time code",     "one time code",
                                              "one-time password", "one time password", " otp "};
// The colon in "invoice:" and the sign in "order #" keep the bare nouns from matching in running
// text.
constexpr std::string_view kOrderKeywords[] = {
    "order number", "order id",        "order #",        "invoice number",  "invoice id",
    "invoice:",     "tracking number", "receipt number", "reference number"};
// Here the value comes first, as in "482913 is your code", the reverse of the order that
// kCodeLinks serves.
constexpr std::string_view kLinkPhrases[] = {"is a", "is the", "is your"};
constexpr std::string_view kValidityMarkers[] = {"valid for", "expires in", "expires at"};
// The singular is also the start of the plural, so "minute" can be found in "minutes".
constexpr std::string_view kBareTimeUnits[] = {"minute", "second"};
// Seconds per unit: "15 minutes" is 15 × 60 = 900, "2 hrs" is 2 × 3600 = 7200. Within a unit the
// longer spelling stands before its own prefix, so a scan that takes the first fit reads "minutes"
// whole and doesn't stop at "min" with "utes" left over. Keep that order when adding a spelling.
constexpr DurationUnit kDurationUnits[] = {
    {"minutes", 60}, {"minute", 60},  {"mins", 60},   {"min", 60},   {"seconds", 1}, {"second", 1},   {"secs", 1},
    {"sec", 1},      {"hours", 3600}, {"hour", 3600}, {"hrs", 3600}, {"hr", 3600},   {"days", 86400}, {"day", 86400}};
// The trailing space matters: "if" alone is also found inside "verification" and "gift".
constexpr std::string_view kConditionalWords[] = {"if ", "when "};
// "If your code has expired, ask for a new one" contains the first phrase without saying that the
// code has expired; the words in kConditionalWords mark that difference.
constexpr std::string_view kExpiredStatements[] = {"code has expired", "code is expired"};
// Phrases are contiguous, so "account has been suspended" does not cover "account suspended" and
// both are listed. "has been approved" names no subject and so fits an application, a request or
// an account alike.
constexpr std::string_view kNoticeKeywords[] = {"application approved",
                                                "application rejected",
                                                "has been approved",
                                                "has been rejected",
                                                "account has been suspended",
                                                "account is suspended",
                                                "account has been disabled",
                                                "account is disabled",
                                                "subscription will expire",
                                                "account suspended",
                                                "account disabled",
                                                "security alert",
                                                "unusual sign-in",
                                                "password changed",
                                                "payment failed",
                                                "subscription expires",
                                                "account activated",
                                                "verification completed",
                                                "email verified",
                                                "registration approved",
                                                "account approved",
                                                "account rejected"};
// Also an entry of kNoticeKeywords.
constexpr std::string_view kNoticeHeadings[] = {"security alert"};
// These title general advice. "security alert" is kept out of this list because it stands for an
// event, in the two notice lists above.
constexpr std::string_view kSafetyHeadings[] = {"security notice", "security warning", "security reminder",
                                                "security tip", "safety tip"};
// Fragments start at the negation, so "not share" fits both "do not share" and "should not share",
// and "n't share" fits "don't share" and "shouldn't share". The apostrophe is the plain ASCII one,
// so a curly one has to be folded before it can match. "valid for" is a validity marker as well.
constexpr std::string_view kAdvicePhrases[] = {
    "never share",    "not share",    "n't share",      "never forward",   "not forward",    "n't forward",
    "never give",     "not give",     "n't give",       "never tell",      "not tell",       "n't tell",
    "never disclose", "not disclose", "n't disclose",   "never reveal",    "not reveal",     "n't reveal",
    "never ask",      "not ask",      "n't ask",        "ask you for it",  "ask for it",     "no one will",
    "nobody will",    "keep it",      "keep this",      "confidential",    "it expires",     "it will expire",
    "valid for",      "valid until",  "ignore",         "did not request", "didn't request", "not requested",
    "if this was",    "if it was",    "if you did not", "if you didn't",   "use it",         "use this",
    "enter it",       "enter this"};
// The past tense separates a request from a disclaimer: "you requested a code" contains "requested
// a", while "if you did not request a code" does not.
constexpr std::string_view kRequestPhrases[] = {
    "you asked",      "you requested",     "you have requested", "you've requested", "was requested",
    "request to",     "requested a",       "requested to",       "requested for",    "received a request",
    "request for",    "to sign in",        "to log in",          "to login",         "to sign up",
    "to reset",       "to verify",         "to confirm",         "to continue",      "to finish signing",
    "to complete",    "to change your password"};
// Short entries occur inside ordinary words, "hi" in "this" and "hey" in "they", so they mean a
// greeting only at a word boundary. "welcome" is also a kind word, for "welcome code".
constexpr std::string_view kGreetings[] = {"dear",         "hello",          "hi",           "hey",
                                           "good morning", "good afternoon", "good evening", "greetings",
                                           "welcome",      "thank you",      "thanks"};
// Full forms are listed beside their last word, so a line can be compared from its start: "kind
// regards" does not begin with "regards".
constexpr std::string_view kSignOffs[] = {"best regards", "kind regards", "warm regards",    "regards",
                                          "best wishes",  "sincerely",    "yours sincerely", "yours faithfully",
                                          "yours truly",  "cheers"};
// "©" is not ASCII and takes two bytes in UTF-8, so lengths here count bytes, not characters.
constexpr std::string_view kFooterPhrases[] = {"©",
                                               "copyright",
                                               "all rights reserved",
                                               "unsubscribe",
                                               "do not reply",
                                               "don't reply",
                                               "do not respond",
                                               "automated message",
                                               "automatically generated",
                                               "sent automatically",
                                               "privacy policy",
                                               "this email was sent to",
                                               "you are receiving this",
                                               "you received this email"};
constexpr std::string_view kReferenceLabels[] = {"ref", "reference"};
constexpr std::string_view kTeamWords[] = {"team"};
// "this is not a marketing email" also contains "marketing email" from kPromotionPhrases, so a hit
// here has to outweigh a hit there.
constexpr std::string_view kPromotionNegations[] = {"not a marketing", "not marketing", "not promotional",
                                                    "not a promotional"};
constexpr std::string_view kPromotionPhrases[] = {"marketing email", "promotional email"};
// Contains "verification code", so text with this phrase also holds an entry of kCodeKeywords.
constexpr std::string_view kCodeRequestPhrases[] = {"one-time verification code"};
// The colon is needed: "re" without it also begins "reset" and "receipt".
constexpr std::string_view kForwardPrefixes[] = {"fwd:", "fw:", "re:"};

}  // namespace

// Designated initialisers must follow the member order of LanguageWords, whatever the order of the
// arrays above. Members not named here, such as .event_verbs and .digit_words, keep their default
// value.
constinit const LanguageWords kEnglish{.tag = "en",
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
                                       .conditional_words = kConditionalWords,
                                       .expired_statements = kExpiredStatements,
                                       .notice_keywords = kNoticeKeywords,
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
                                       .forward_prefixes = kForwardPrefixes};

}  // namespace tovu::domain::mail_policy::languages
