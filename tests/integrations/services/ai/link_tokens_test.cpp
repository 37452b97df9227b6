/*
 * Checks how links and mail addresses are cut out of running text, and how a translated mail is
 * held to them. A translation may reword its fields but must carry the same links and addresses as
 * the original. The last test pins the shared prompt texts and the choice between the two language
 * instructions.
 */
#include "integrations/services/ai/link_tokens.h"

#include <gtest/gtest.h>

#include "integrations/services/ai/prompts.h"

namespace tovu::integrations::services {
namespace {

using domain::model::jobs::MailPresentation;

TEST(LinkTokens, FindsLinksAndAddressesAsTheTextWritesThem) {
  struct Case {
    const char* text;
    LinkTokens expected;
  };
  // Closing punctuation is dropped, and so is a bracket that opened before the link, but a bracket
  // pair inside the link stays. Within angle brackets the final dot is kept. The Chinese full stop
  // and comma end a link, while the enumeration comma does not. An address needs no dot after the
  // @.
  const Case cases[] = {
      {"See https://a.example/x.", {"https://a.example/x"}},
      {"Docs https://w.example/wiki/A_(b) now", {"https://w.example/wiki/A_(b)"}},
      {"(see https://a.example/x)", {"https://a.example/x"}},
      {"<https://a.example/x.>", {"https://a.example/x."}},
      {"HTTPS://A.example/Up", {"HTTPS://A.example/Up"}},
      {"链接https://a.example/x。然后", {"https://a.example/x"}},
      {"https://a.example/x，再见", {"https://a.example/x"}},
      {"https://a.example/x、y", {"https://a.example/x、y"}},
      {"http://a.example/1 and https://b.example/2;", {"http://a.example/1", "https://b.example/2"}},
      {"mail first.last+tag@example.com.", {"first.last+tag@example.com"}},
      {"user@localhost", {"user@localhost"}},
      {"no links here", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(link_tokens(c.text), c.expected) << c.text;
  EXPECT_EQ(link_tokens("@ nothing@ @x"), LinkTokens{}) << "an @ with an empty side yields nothing";
}

TEST(MailPresentation, KeepsFieldsLimitsAndLinks) {
  const MailPresentation good{"e1", "标题", "张三 <z@example.com>", "请看 https://a.example/x"};
  EXPECT_TRUE(validate_mail_presentation(good, "Title", "Zhang <z@example.com>", "See https://a.example/x"));
  MailPresentation shortened = good;
  // Losing only the path is enough: the token differs from the one in the source text.
  shortened.body = "请看 https://a.example";
  EXPECT_EQ(validate_mail_presentation(shortened, "Title", "Zhang <z@example.com>", "See https://a.example/x")
                .error()
                .message,
            "邮件译文修改了链接或邮箱地址");
  MailPresentation no_sender = good;
  no_sender.sender = " ";
  EXPECT_EQ(validate_mail_presentation(no_sender, "Title", "Zhang <z@example.com>", "See https://a.example/x")
                .error()
                .message,
            "邮件译文缺少标题、发件人或正文");
  // A blank field is accepted when the source field is blank as well, here the sender and the
  // body.
  MailPresentation blank_sender{"e1", "标题", "", ""};
  EXPECT_TRUE(validate_mail_presentation(blank_sender, "Title", "  ", ""));
  MailPresentation long_title{"e1", std::string(1001, 'a'), "", ""};
  EXPECT_FALSE(validate_mail_presentation(long_title, "Title", "", ""));
  // Removing one character leaves 1000, the longest title accepted.
  long_title.title.pop_back();
  EXPECT_TRUE(validate_mail_presentation(long_title, "Title", "", ""));
}

TEST(SharedPrompts, HaveTheirFixedLengths) {
  // The sizes are bytes, so each Chinese character in a prompt counts as three. An edit to a
  // prompt has to update its number here. The leading blank of the translation prompt is part of
  // its 773.
  EXPECT_EQ(prompts::kEnglishOutput.size(), 738u);
  EXPECT_EQ(prompts::kChineseOutput.size(), 747u);
  EXPECT_EQ(prompts::kSpokenSummaryRules.size(), 1179u);
  EXPECT_EQ(prompts::kPresentationTranslation.size(), 773u);
  EXPECT_TRUE(prompts::kEnglishOutput.starts_with("The output language is English."));
  EXPECT_TRUE(prompts::kChineseOutput.starts_with("The output language is Chinese (中文)."));
  EXPECT_TRUE(prompts::kSpokenSummaryRules.starts_with("Write concise natural speech, not an audit report."));
  EXPECT_TRUE(prompts::kPresentationTranslation.starts_with(" Translate ALL presentation prose into the target language,"));
  EXPECT_EQ(prompts::output_language_instruction("en"), prompts::kEnglishOutput);
  // Languages other than en fall to the Chinese instruction, even one that is neither.
  EXPECT_EQ(prompts::output_language_instruction("ja"), prompts::kChineseOutput);
}

}  // namespace
}  // namespace tovu::integrations::services
