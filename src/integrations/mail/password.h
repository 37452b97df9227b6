// The password or authorization code a mail source logs in with.
//
// With the process-wide environment store, the variable named by the
// configuration's `secret_env` counts when it holds more than blanks (the
// launch environment first, then .env; the value is returned untrimmed).
// Otherwise a "reference" configuration fails ("邮箱引用的环境变量尚未配置；
// 请检查 .env 或启动环境") and any other reads the managed secret
// "mail:<credential id or source id>" ("IMAP password or authorization code
// is not configured" when it has none).
#ifndef TOVU_INTEGRATIONS_MAIL_PASSWORD_H_
#define TOVU_INTEGRATIONS_MAIL_PASSWORD_H_

#include <string>
#include <string_view>

#include "base/error.h"
#include "domain/model/jobs/mail_config.h"

namespace tovu::integrations::mail {

inline constexpr std::string_view kReferenceMissing = "邮箱引用的环境变量尚未配置；请检查 .env 或启动环境";
inline constexpr std::string_view kPasswordMissing = "IMAP password or authorization code is not configured";

Result<std::string> password(const domain::model::jobs::MailConfig& config);

}  // namespace tovu::integrations::mail

#endif  // TOVU_INTEGRATIONS_MAIL_PASSWORD_H_
