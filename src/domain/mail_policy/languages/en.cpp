// English.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"code", "passcode", "otp"};
constexpr std::string_view kKindWords[] = {
    "order",     "discount",    "promo",    "promotion",  "promotional", "coupon",  "voucher",  "gift",    "referral",
    "invite",    "invitation",  "tracking", "postal",     "post",        "zip",     "area",     "country", "bar",
    "qr",        "source",      "product",  "item",       "offer",       "booking", "customer", "member",  "membership",
    "reference", "reservation", "error",    "tax",        "vat",         "color",   "colour",   "dress",   "pickup",
    "parcel",    "shipment",    "delivery", "redemption", "redeem",      "sale",    "welcome",  "loyalty", "reward",
    "rewards",   "ticket",      "event",    "door",       "gate",        "alarm",   "wifi",     "sku",     "course",
    "class",     "status",      "response", "style", "invoice", "receipt", "billing", "transaction"};
constexpr std::string_view kCodeLinks[] = {"is", "was", "will", "be", "reads"};

}  // namespace

constinit const LanguageWords kEnglish{"en", kCodeWords, {}, kKindWords, kCodeLinks};

}  // namespace tovu::domain::mail_policy::languages
