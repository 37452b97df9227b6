// Opening external links: what is accepted, the normalised form handed to
// the opener, and the three refusal texts.
#include "platform/native/links.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/service_process.h"

namespace tovu::platform::native {
namespace {

TEST(ExternalLinks, OnlyWebAndMailLinksGoToTheOpenerInTheirNormalForm) {
  struct Case {
    const char* text;
    const char* outcome;  // the URL handed over, or the failure text
  };
  // The second row shows the normal form: scheme and host in lower case and the default port 80
  // dropped. Credentials are refused whether the link has a user or only a password. The bytes C2
  // 85 are the control character U+0085, refused like the line break. Text that is no URL gets a
  // message of its own.
  const Case cases[] = {
      {"https://example.com/a b", "https://example.com/a%20b"},
      {"HTTP://Example.COM:80/x", "http://example.com/x"},
      {"mailto:someone@example.com", "mailto:someone@example.com"},
      {"ftp://example.com/file", "仅支持网页与邮件链接"},
      {"javascript:alert(1)", "仅支持网页与邮件链接"},
      {"https://user@example.com/", "仅支持网页与邮件链接"},
      {"https://:secret@example.com/", "仅支持网页与邮件链接"},
      {"https://example.com/\nx", "仅支持网页与邮件链接"},
      {"https://example.com/\xc2\x85", "仅支持网页与邮件链接"},
      {"not a url", "链接地址无效"},
  };
  for (const Case& c : cases) {
    std::string handed;
    std::string program;
    // Replaces the real opener, so no browser starts and the program and URL can be examined.
    auto opened = open_external_link(c.text, [&](std::string_view p, const std::string& url) {
      program = p;
      handed = url;
      return true;
    });
    EXPECT_EQ(opened ? handed : opened.error().message, c.outcome) << c.text;
    if (opened) {
      EXPECT_EQ(program, "/usr/bin/xdg-open");
    }
  }
  // An accepted link whose opener cannot be started gives the third message.
  auto refused = open_external_link("https://example.com/", [](std::string_view, const std::string&) { return false; });
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message, "无法打开默认浏览器");
}

TEST(ExternalLinks, TheOpenerRunsDetachedWithTheUrlAsItsOnlyArgument) {
  testing::ShortTempDir dir;
  const auto script = dir.path() / "opener";
  const auto out = dir.path() / "argv";
  {
    // The inner block closes the script before it is run.
    std::ofstream file(script);
    // The sleep leaves time to see that the caller did not wait. The script then prints the
    // argument count and each argument, every one followed by a bar.
    file << "#!/bin/sh\nsleep 0.2\nprintf '%s|' \"$#\" \"$@\" > " << out.string() << "\n";
  }
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  EXPECT_TRUE(launch_link_opener(script.string(), "https://example.com/a%20b?x=1;y"));
  EXPECT_FALSE(std::filesystem::exists(out));  // not waited for
  // The shell creates the file before printf fills it, so existence alone is not enough.
  ASSERT_TRUE(testing::eventually([&] { return std::filesystem::exists(out) && std::filesystem::file_size(out) > 0; }));
  // A count of 1 with "?" and ";" intact shows that the URL was not interpreted by a shell.
  EXPECT_EQ(testing::read_file(out), "1|https://example.com/a%20b?x=1;y|");
  // A program that cannot be started is still reported to the caller, although a started one is
  // not waited for.
  EXPECT_FALSE(launch_link_opener((dir.path() / "none").string(), "https://example.com/"));
}

}  // namespace
}  // namespace tovu::platform::native
