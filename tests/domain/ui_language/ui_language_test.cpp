/*
 * Pins the built-in Chinese to English catalog and the function that looks texts up in it. The
 * Chinese text itself is the key: translate() swaps it for the English one when the language is
 * "en", keeps it otherwise, and then fills numbered placeholders from the arguments. A text the
 * catalog lacks goes through the same filling, which lets the placeholder tests use made-up
 * strings. The last test calls translate() from several threads at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "domain/ui_language/catalog.h"
#include "domain/ui_language/translate.h"

namespace tovu::domain::ui_language {
namespace {

TEST(Catalog, HoldsThePanelTexts) {
  struct Row {
    const char* chinese;
    const char* english;
  };
  // A second copy of the catalog, kept by hand. A changed wording has to be changed here too, and
  // a Chinese text must match to the character, full-width punctuation included, because it is the
  // lookup key.
  const Row rows[] = {
      {"跳过", "Skip"},
      {"已处理", "Handled"},
      {"稍后提醒我", "Remind me later"},
      {"5 分钟后", "In 5 minutes"},
      {"10 分钟后", "In 10 minutes"},
      {"30 分钟后", "In 30 minutes"},
      {"自定义", "Custom"},
      {"确定", "Confirm"},
      {"取消", "Cancel"},
      {"复制", "Copy"},
      {"重试复制", "Retry copy"},
      {"关闭", "Close"},
      {"关闭验证码提醒", "Dismiss verification-code notification"},
      {"验证码", "Verification code"},
      {"复制验证码", "Copy verification code"},
      {"已复制到剪贴板", "Copied to clipboard"},
      {"复制失败，请重试", "Copy failed. Try again"},
      {"来自 {0} · 验证码", "From {0} · Verification code"},
      {"邮件", "Email"},
      {"身份验证", "Identity verification"},
      {"登录或身份验证", "Login or identity verification"},
      {"还有 {0} 条新提醒", "More notifications: {0}"},
      {"选择要运行的脚本或程序", "Choose a script or program to run"},
      {"选择", "Choose"},
      {"手动播报", "Manual playback"},
      {"身份档案格式不兼容，请移除后重新录入", "Incompatible identity-profile format. Remove it and enroll again"},
      {"身份档案数据异常，请重新录入", "Identity-profile data is invalid. Enroll again"},
      {"人脸特征无效，请重新录入", "Invalid face features. Enroll again"},
      {"未获取到人脸特征，请检查摄像头画面", "No face features captured. Check the camera preview"},
      {"身份角度样本数量无效", "Invalid number of identity angles"},
      {"旧身份档案尚未迁移；请显式迁移一次或重新录入", "Legacy identity has not been migrated. Explicitly migrate it once or enroll again"},
      {"身份档案暂不可读", "Identity profile unreadable"},
      {"身份服务暂时不可用，请重试", "Identity service unavailable. Please retry"},
      {"身份操作正在进行", "An identity operation is in progress"},
      {"未知的身份操作", "Unknown identity action"},
      {"身份操作正在进行，请稍后", "An identity operation is in progress. Please wait"},
      {"请先录入本人身份，再补充角度", "Enroll your identity before adding an angle"},
      {"已存在身份档案，请先移除后再重新录入", "An identity profile already exists. Remove it before enrolling again"},
      {"已保存 5 组角度样本，暂不再添加；如需重建档案，请移除后重新录入", "Five angles are already saved. Remove the profile and enroll again to rebuild it"},
      {"缺少人脸模型文件：{0}", "Face model file missing: {0}"},
      {"人脸模型路径无效", "Invalid face model path"},
      {"身份档案已被移除，请重新录入", "Identity profile removed. Enroll again"},
      {"尚未获得摄像头权限，请先在系统设置中授权", "Camera permission is missing. Allow access in System Settings first"},
      {"摄像头正被其他应用使用，请关闭占用它的应用后重试", "Another app is using the camera. Close it and retry"},
      {"未发现可用摄像头，请连接设备后刷新列表", "No usable camera found. Connect a device and refresh"},
      {"摄像头无法启动，请检查设备连接或更换摄像头", "The camera could not start. Check the connection or select another camera"},
      {"摄像头采样超时，请检查预览画面后重试", "Camera capture timed out. Check the preview and retry"},
      {"摄像头任务无法在当前线程执行，请重试", "The camera task cannot run on this thread. Please retry"},
      {"电脑已锁屏或休眠，摄像头操作已停止", "Screen locked or computer asleep. Camera operation stopped"},
      {"所选摄像头已断开，请重新选择；不会自动切换到其他设备", "The selected camera disconnected. Choose it again; TOVU will not switch devices automatically"},
      {"摄像头暂时不可用，请稍后重试", "Camera temporarily unavailable. Please retry later"},
      {"人脸在画面中太小，请稍微靠近摄像头", "Your face is too small in the image. Move a little closer"},
      {"人脸未完整入镜，请调整坐姿，让额头到下巴都在画面中", "Your full face is not visible. Adjust your position so forehead through chin are in frame"},
      {"当前角度遮住了过多五官，请让双眼和鼻子保持可见", "This angle hides too much of your face. Keep both eyes and your nose visible"},
      {"五官信息过暗或对比度过低，请适当补光", "Facial details are too dark or low-contrast. Improve the lighting"},
      {"部分画面质量不足，请保持当前姿势后重试", "Some frames have insufficient quality. Hold your position and retry"},
      {"请先录入本人身份，再进行核验", "Enroll your identity before verifying"},
      {"采样中检测到多个人脸，请确保只有你一人在镜头前后重试", "Multiple faces detected during capture. Make sure only you are in view and retry"},
      {"人脸模型处理失败，请检查模型文件后重试", "Face model processing failed. Check the model files and retry"},
      {"已采集 {0} 帧，{1} 帧检测到人脸，{2} 帧可用于比对", "Captured {0} frames; faces found in {1}; usable for comparison: {2}"},
      {"{0}，至少需要 3 帧。{1}。", "{0}; at least 3 frames are required. {1}."},
      {"请先检查预览。可用日常坐姿录入，低位摄像头无需搬到正前方；如果五官太暗或未完整入镜，请补光或微调角度", "Check the preview first. Enroll from your normal sitting position; a low camera need not be moved in front of you. Improve lighting or adjust the angle if facial details are dark or cropped"},
      {"{0}，但最后的画面未检测到可用人脸，请保持当前姿势直到采样结束。", "{0}, but the last frame had no usable face. Hold your position until capture finishes."},
      {"{0}，但样本差异较大。每次保持一个角度，左右或仰拍角度请分次补充。", "{0}, but samples differ too much. Hold one angle at a time; add side or low angles separately."},
      {"{0}，但未能稳定匹配本人。补充角度时请从已有角度逐步调整；身份匹配标准不会自动降低。", "{0}, but identity matching was inconsistent. Add angles gradually from a saved angle; matching standards are not lowered automatically."},
      {"{0}。身份样本已保存，当前共 {1} 组角度；未保存照片。", "{0}. Identity saved with {1} angles; no photos were saved."},
      {"{0}，身份核验通过。", "{0}. Identity verified."},
  };
  // No arguments are passed, so rows with {0} or {1} come back with the placeholders still in them
  // and can be compared as written.
  for (const Row& row : rows) {
    EXPECT_EQ(english_text(row.chinese), row.english) << row.chinese;
    EXPECT_EQ(translate("en", row.chinese), row.english);
    EXPECT_EQ(translate("zh", row.chinese), row.chinese);
  }
  // The loop only proves that the listed rows exist. Comparing the counts also catches an entry
  // that was added to the catalog without a row here.
  EXPECT_EQ(catalog_size(), std::size(rows));
}

// The language is compared as a whole and with its case, so "EN", "en-US" and an empty language
// keep the Chinese text. With "en", a text that is not in the catalog is returned unchanged rather
// than as an error or an empty string.
TEST(Translate, OnlyExactlyEnSelectsEnglish) {
  struct Case {
    const char* language;
    const char* chinese;
    const char* result;
  };
  const Case cases[] = {
      {"en", "确定", "Confirm"},
      {"zh", "确定", "确定"},
      {"EN", "确定", "确定"},
      {"en-US", "确定", "确定"},
      {"", "确定", "确定"},
      {"en", "延后 10 分钟", "延后 10 分钟"},
      {"en", "没有这一条", "没有这一条"},
      {"en", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(translate(c.language, c.chinese), c.result) << c.language << " " << c.chinese;
  }
}

// Filling does not depend on the language: the Chinese text gets its "3" as well. The English
// wording may move the placeholder, as here from the middle to the end, because it is found by
// number and not by place. Without arguments {0} stays visible.
TEST(Translate, FillsTheCatalogsPlaceholders) {
  EXPECT_EQ(translate("zh", "还有 {0} 条新提醒", {"3"}), "还有 3 条新提醒");
  EXPECT_EQ(translate("en", "还有 {0} 条新提醒", {"3"}), "More notifications: 3");
  EXPECT_EQ(translate("en", "还有 {0} 条新提醒"), "More notifications: {0}");
  EXPECT_EQ(translate("en", "来自 {0} · 验证码", {"银行"}), "From 银行 · Verification code");
}

TEST(Translate, PlaceholderForms) {
  struct Case {
    const char* text;
    const char* result;  // with the arguments "a" and "b"
  };
  // What stands between the braces is read as a decimal index, with leading zeros and one plus
  // sign allowed, so {01} and {+1} both mean argument 1. Spaces, a minus sign, a second plus or no
  // digits leave the text alone. So does an index with no argument: {2} is the first one past "a"
  // and "b", 18446744073709551615 is the largest 64-bit value, and the number after it no longer
  // fits. In "{{0}}" the first brace is plain text, {0} becomes "a" and the last brace stays,
  // giving "{a}".
  const Case cases[] = {
      {"{0}{1}", "ab"},
      {"{01}", "b"},
      {"{+1}", "b"},
      {"{00000000000000000000000000}", "a"},
      {"{1 }", "{1 }"},
      {"{ 1}", "{ 1}"},
      {"{x}", "{x}"},
      {"{}", "{}"},
      {"{+}", "{+}"},
      {"{-}", "{-}"},
      {"{-0}", "{-0}"},
      {"{++1}", "{++1}"},
      {"{2}", "{2}"},
      {"{18446744073709551615}", "{18446744073709551615}"},
      {"{18446744073709551616}", "{18446744073709551616}"},
      {"{0", "{0"},
      {"x{", "x{"},
      {"{{0}}", "{a}"},
      {"}{1}{", "}b{"},
      {"前{0}后{1}", "前a后b"},
      {"{0}{0}", "aa"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(translate("en", c.text, {"a", "b"}), c.result) << c.text;
  }
  // The text is filled in a single pass. {0} turns into the argument "{1}", which must not then be
  // read as a placeholder and become "z". Otherwise a sender's name containing braces could pull
  // in another argument.
  EXPECT_EQ(translate("en", "{0}", {"{1}", "z"}), "{1}");  // arguments are not filled again
}

TEST(Catalog, IsBuiltOnceForConcurrentFirstUse) {
  std::vector<std::thread> threads;
  // Sized before any thread starts, so that no thread's slot moves while it is being written.
  std::vector<std::string> results(8);
  for (std::size_t i = 0; i < results.size(); ++i) {
    // `i` is captured by value because the loop goes on changing it while the thread runs. Each
    // thread writes only its own slot, so the results need no lock.
    threads.emplace_back([&results, i] { results[i] = translate("en", "取消"); });
  }
  // Joining first makes the threads' writes visible here and ends their use of `results`.
  for (std::thread& thread : threads) thread.join();
  for (const std::string& result : results) EXPECT_EQ(result, "Cancel");
}

}  // namespace
}  // namespace tovu::domain::ui_language
