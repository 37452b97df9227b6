// The quality tests of decoded mail bodies.
#include <gtest/gtest.h>

#include <string>

#include "domain/mail_policy/body.h"

namespace {

namespace body = tovu::domain::mail_policy::body;

// Each escape is three bytes long, so 20 of them make the 60 bytes named in the table.
std::string escapes(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += "=E4";
  return out;
}

// The two answers are not opposites: a note or a placeholder alone is neither usable nor suspect.
// Suspicion needs both a count and a share of escapes. Eight escapes are 24 bytes, which passes
// among 64 bytes but not among 44, and seven pass even when they are the whole text.
TEST(BodyUsable, PlaceholdersNotesAndUndecodedText) {
  struct Case {
    const char* name;
    std::string text;
    bool usable;
    bool suspect;
  } cases[] = {
      {"ordinary text", "Hello, the meeting moved to 3pm.", true, false},
      {"one escape", "Price =3D 10 dollars, see you then", true, false},
      {"truncation note alone", "[Body excerpt truncated.]", false, false},
      {"note around blanks", " [Body excerpt truncated.]\n[Body excerpt truncated.] ", false, false},
      {"text with the note", "Hello\n[Body excerpt truncated.]", true, false},
      {"no readable body", std::string(body::kNoReadableBody), false, false},
      {"undecodable body", std::string(body::kUndecodableBody), false, false},
      {"short", "ok", true, false},
      {"20 escapes in 60 bytes", escapes(20), false, true},
      {"8 escapes in a long text", escapes(8) + std::string(40, 'a'), true, false},
      {"8 escapes in a short text", escapes(8) + std::string(20, 'a'), false, true},
      {"7 escapes", escapes(7), true, false},
  };
  for (const Case& c : cases) {
    // Adds the case name to a failure of either check below.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(body::body_usable(c.text), c.usable);
    EXPECT_EQ(body::suspect_encoded_body(c.text), c.suspect);
  }
}

}  // namespace
