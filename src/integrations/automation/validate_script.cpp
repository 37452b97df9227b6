/*
 * Checks a rule's program, arguments and time limit in turn, and returns the first failure's text.
 */
#include "integrations/automation/validate_script.h"

#include <sys/stat.h>

#include <string>

namespace tovu::integrations::automation {

Result<void> validate_script(const domain::model::jobs::AutomationRule& rule) {
  if (!rule.executable.starts_with('/')) return fail("请选择脚本或填写完整路径");
  // Read only after stat() has succeeded, since a failed call returns before the mode tests.
  struct stat st {};
  // A path with a NUL byte cannot be examined either.
  if (rule.executable.find('\0') != std::string::npos ||
      ::stat(rule.executable.c_str(), &st) != 0) {
    return fail("找不到所选脚本，请重新选择");
  }
  if (!S_ISREG(st.st_mode)) return fail("请选择文件，不能选择文件夹");
  // One execute bit is enough, whether owner, group or other: mode 0744 passes, 0644 does not.
  if ((st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0) {
    return fail("所选文件没有执行权限，请先为脚本添加执行权限");
  }
  if (rule.args.size() > kMaxArguments) return fail("脚本参数过多或过长");
  for (const std::string& arg : rule.args) {
    if (arg.size() > kMaxArgumentBytes) return fail("脚本参数过多或过长");
  }
  if (rule.timeout_seconds < 1 || rule.timeout_seconds > 120) {
    return fail("执行时限应为 1–120 秒");
  }
  return {};
}

}  // namespace tovu::integrations::automation
