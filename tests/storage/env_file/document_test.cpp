/*
 * Checks the text layer below the store: reading a document into variables, finding the comment
 * after a value, and replacing or removing one variable's definition. Most tests are tables that
 * pair input bytes with the exact result. Rewritten documents are read back by the parser, so the
 * writer and the reader are checked against each other. The last test repeats this on generated
 * documents and works out the expected text line by line with its own small model.
 */
#include "storage/env_file/document.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace tovu::storage::env_file {
namespace {

// Syntax errors share this one text, which gives no position and quotes nothing, because the
// document may hold credentials.
constexpr std::string_view kSyntax = ".env 语法无效；内容已隐藏，请检查引号和换行";
constexpr std::string_view kBadName = "受管理变量名无效";
constexpr std::string_view kBadValue = "凭据过长或含不支持的控制字符";

// The brackets make empty values and white space at the edges visible. Entries follow the map's
// order by name and not the order in the document.
std::string render(const Variables& variables) {
  std::string out;
  for (const auto& [name, value] : variables) out += name + "=[" + value + "]";
  return out;
}

// A failed parse becomes a string too, so a table row reports an unexpected refusal in the same
// comparison as a wrong value.
std::string read_out(std::string_view document, const Variables& launch = {}) {
  auto variables = parse_document(document, launch);
  return variables ? render(*variables) : "error: " + variables.error().message;
}

struct ReadCase {
  std::string_view document;
  std::string_view variables;  // as render writes them
};

TEST(EnvDocument, ReadsTheDefinitionsOfValidDocuments) {
  // Duplicates have two rules. The result keeps the first definition, while a reference sees the
  // latest one above it, so `A=1`, `A=2`, `B=$A` reads as A 1 and B 2. Because an underscore ends
  // a bare name, a variable with an underscore in its name has to be referred to with braces.
  const ReadCase cases[] = {
      {"", ""},
      {"A=1", "A=[1]"},
      {"A=1\n", "A=[1]"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF" "A=1\n", "A=[1]"},
      {"# comment\n  # indented 'quote\n\n   \nA=1\n", "A=[1]"},
      {"A=1\r\nB=2\r\n", "A=[1]B=[2]"},
      {"A=1\r", "A=[1\r]"},  // only a CR before an LF is dropped
      {"export A=1\n", "A=[1]"},
      {"export\tA=1\n", "A=[1]"},
      {"export=1\n", "export=[1]"},
      {"exportA=1\n", "exportA=[1]"},
      {"  A  =  1  \n", "A=[1]"},
      {"A.b_C9=x\n_u=y\n", "A.b_C9=[x]_u=[y]"},
      {"A=\n", "A=[]"},
      {"A=#x\n", "A=[]"},
      {"A= # c\n", "A=[]"},
      {"A=\xC2\xA0x\n", "A=[x]"},  // Unicode white space after `=`
      {"A=a#b\n", "A=[a#b]"},
      {"A=a #b\n", "A=[a]"},
      {"A=a \t # it's \"q\nB=2\n", "A=[a]B=[2]"},
      {"A='a b # $c \\ '\n", "A=[a b # $c \\ ]"},
      {"A=\"a b # 'x' \\\"q\\\" \\$ \\\\ \\n.\"\n", "A=[a b # 'x' \"q\" $ \\ \n.]"},
      {"A='line1\nline2'\n", "A=[line1\nline2]"},
      {"A=\"l1\r\nl2\"\r\n", "A=[l1\r\nl2]"},
      {"A=\"x\ny\" # after\n", "A=[x\ny]"},
      {"A='x'y\"z\"\n", "A=[xyz]"},
      {"A=a\\ b\n", "A=[a b]"},
      {"A=ab\\\nB=2\n", "A=[ab]B=[2]"},  // a backslash at the end of a line is dropped
      {"A=1\nA=2\n", "A=[1]"},
      {"A=x\nB=$A\n", "A=[x]B=[x]"},
      {"A=x\nB=${A}y\n", "A=[x]B=[xy]"},
      {"A=1\nB=$A_x\n", "A=[1]B=[1_x]"},  // an underscore ends a bare name
      {"A=1\nA=2\nB=$A\n", "A=[1]B=[2]"},  // the latest earlier definition
      {"B=$A\nA=1\n", "A=[1]B=[]"},
      {"A=1\nB='$A'\n", "A=[1]B=[$A]"},
      {"A=1\nB=\"${A}\"\n", "A=[1]B=[1]"},
      {"A=1\nB=\\$A\n", "A=[1]B=[$A]"},
      {"B=$\n", "B=[]"},
      {"B=a$ b\n", "B=[a b]"},  // the character after a reference is taken as it stands
      {"B=${}x\n", "B=[x]"},
  };
  // PrintToString escapes line feeds and control bytes, which keeps a failing document readable on
  // one line.
  for (const ReadCase& c : cases) {
    EXPECT_EQ(read_out(c.document), c.variables) << "document: " << testing::PrintToString(std::string(c.document));
  }
}

TEST(EnvDocument, ReferencesReadTheLaunchEnvironmentFirst) {
  const Variables launch{{"HOME", "/home/u"}, {"EMPTY", ""}};
  EXPECT_EQ(read_out("B=$HOME/x\n", launch), "B=[/home/u/x]");
  // The launch environment decides only what a reference yields. The document's own definition of
  // `HOME` is still returned as `doc`.
  EXPECT_EQ(read_out("HOME=doc\nB=${HOME}\n", launch), "B=[/home/u]HOME=[doc]");
  // An empty launch value still counts as set and hides `doc`. The outer brackets come from
  // `render`, the inner ones from the document.
  EXPECT_EQ(read_out("EMPTY=doc\nB=[$EMPTY]\n", launch), "B=[[]]EMPTY=[doc]");
  // Unexpanded reading keeps every reference as written.
  auto kept = parse_document_unexpanded("A=1\nB=$A-${HOME}\n");
  ASSERT_TRUE(kept);
  // Both spellings come back in the braced form, so `$A` reads as `${A}`.
  EXPECT_EQ(render(*kept), "A=[1]B=[${A}-${HOME}]");
}

TEST(EnvDocument, RefusesInvalidDocumentsWithoutShowingThem) {
  // One bad line refuses the whole document: in the last row `A=1` and `C=3` are valid, yet
  // neither is returned. A missing final line feed is no error in itself, since `A=1` alone is
  // accepted by the reading test.
  const std::string_view cases[] = {
      "A\n",
      "A B=1\n",
      "1A=1\n",
      "-A=1\n",
      ".A=1\n",
      "export\n",
      "export A\n",
      "A=\"x\n",
      "A='x\nB=1\n",
      "A=x y\n",
      "A=\"x\ny\" z\n",
      "A=\\q\n",
      "A=\"\\t\"\n",
      "A=${B\n",
      "A=\"$B\"\n",  // the quote ends the name and the section stays open
      "A=1 ",        // the last line without LF ends with white space,
      "A=1\n\t",
      "A=1\\",       // after a backslash,
      "A='1",        // or inside quotes
      "A=1\nB\nC=3\n",
  };
  for (const std::string_view document : cases) {
    auto variables = parse_document(document, {});
    ASSERT_FALSE(variables) << testing::PrintToString(std::string(document));
    EXPECT_EQ(variables.error().message, kSyntax);
  }
}

TEST(EnvDocument, TrailingCommentStartsAtAHashAfterWhiteSpaceOutsideQuotes) {
  EXPECT_EQ(trailing_comment("A=1 # note\r\n"), "# note");
  EXPECT_EQ(trailing_comment("A=\"x # y\" #z\n"), "#z");
  // Inside single quotes a backslash is an ordinary character, so the quote after it closes the
  // section and `#z` is a comment.
  EXPECT_EQ(trailing_comment("A='x # \\' #z\n"), "#z");
  // Inside double quotes the backslash escapes the quote. The section stays open and the hash
  // belongs to the value.
  EXPECT_EQ(trailing_comment("A=\"a\\\" #b\"\n"), std::nullopt);
  EXPECT_EQ(trailing_comment("A=x#y\n"), std::nullopt);
  // The escaped space is part of the value and does not count as the white space that a comment
  // needs before its hash.
  EXPECT_EQ(trailing_comment("A=x\\ #y\n"), std::nullopt);
  EXPECT_EQ(trailing_comment("A=1\n"), std::nullopt);
}

struct RewriteCase {
  std::string_view document;
  // `std::nullopt` asks for removal, which differs from an empty string.
  std::optional<std::string> value;
  std::string_view rewritten;
};

TEST(EnvDocument, RewritesTheDefiningLinesOnly) {
  // With three definitions, the first line takes the new value, the second shrinks to its comment
  // and the third disappears. A rewritten line ends in a plain LF even where it had CRLF, while
  // other lines keep their endings. A last line without LF gets one only when a definition has to
  // be appended after it, so removing an absent variable leaves `X=1` untouched.
  const RewriteCase cases[] = {
      {"", "v", "TOVU_A=\"v\"\n"},
      {"X=1", "v", "X=1\nTOVU_A=\"v\"\n"},
      {"# head\r\nTOVU_A=old # keep\r\nX=1\r\n", "v", "# head\r\nTOVU_A=\"v\" # keep\nX=1\r\n"},
      {"export TOVU_A=old\n", "v", "TOVU_A=\"v\"\n"},
      {"  TOVU_A = old\n", "v", "TOVU_A=\"v\"\n"},
      {"TOVU_A=1\nTOVU_A=2 # second\nX=1\nTOVU_A=3\n", "v", "TOVU_A=\"v\"\n# second\nX=1\n"},
      {"TOVU_A=\"l1\nl2\" #c\nX=1\n", "v", "TOVU_A=\"v\" #c\nX=1\n"},
      {"TOVU_A=\"x #y\"\n", "v", "TOVU_A=\"v\"\n"},
      {"TOVU_AB=1\nX=TOVU_A=2\n# TOVU_A=3\n", "v", "TOVU_AB=1\nX=TOVU_A=2\n# TOVU_A=3\nTOVU_A=\"v\"\n"},
      {"", "a\"b$c\\d\ne\tf\rg", "TOVU_A=\"a\\\"b\\$c\\\\d\\ne\tf\rg\"\n"},
      {"TOVU_A=1 # c\nX=1\n", std::nullopt, "# c\nX=1\n"},
      {"X=1\nTOVU_A=1\nY=2\nTOVU_A=2\n", std::nullopt, "X=1\nY=2\n"},
      {"X=1", std::nullopt, "X=1"},
  };
  for (const RewriteCase& c : cases) {
    auto rewritten = replace_variable(c.document, "TOVU_A", c.value);
    ASSERT_TRUE(rewritten) << rewritten.error().message;
    EXPECT_EQ(*rewritten, c.rewritten) << testing::PrintToString(std::string(c.document));
    auto read = parse_document(*rewritten, {});
    ASSERT_TRUE(read);
    const auto found = read->find("TOVU_A");
    // A variable that is not found maps to `std::nullopt`, so one comparison covers both setting
    // and removal.
    EXPECT_EQ(found == read->end() ? std::nullopt : std::optional<std::string>(found->second), c.value);
  }
}

TEST(EnvDocument, RewriteRefusesBadNamesValuesAndDocuments) {
  for (const std::string_view name : {"", "TOVU", "tovu_A", "TOVU_A-B", "TOVU_\xC3\x84", "TOVU_A.B", "XTOVU_A"}) {
    auto rewritten = replace_variable("", name, std::string("v"));
    ASSERT_FALSE(rewritten) << name;
    EXPECT_EQ(rewritten.error().message, kBadName);
  }
  // The bare prefix is the shortest name that passes; the same name without its underscore is
  // refused above.
  EXPECT_EQ(replace_variable("", "TOVU_", std::string("v")).value(), "TOVU_=\"v\"\n");

  EXPECT_TRUE(replace_variable("", "TOVU_A", std::string(kValueLimit, 'x')));
  // The values are one character over the limit, four control characters (BEL, U+0085, DEL and
  // NUL) and a byte that is not valid UTF-8. The NUL case passes its length because the
  // constructor would otherwise stop at the NUL and yield a plain `a`.
  for (const std::string& value : {std::string(kValueLimit + 1, 'x'), std::string("a\x07"), std::string("a\xC2\x85"),
                                   std::string("a\x7F"), std::string("a\x00", 2), std::string("a\xFF")}) {
    auto rewritten = replace_variable("", "TOVU_A", value);
    ASSERT_FALSE(rewritten);
    EXPECT_EQ(rewritten.error().message, kBadValue);
  }

  // The open quote belongs to another variable, but a definition appended after it would fall
  // inside the quoted section, so the rewrite is refused.
  auto unclosed = replace_variable("X=\"open\n", "TOVU_A", std::string("v"));
  ASSERT_FALSE(unclosed);
  EXPECT_EQ(unclosed.error().message, kSyntax);

  // With `TOVU_A=""` and its LF appended the document is exactly 1 MiB.
  const std::string large = "X=\"" + std::string(kDocumentLimit - 15, 'x') + "\"\n";
  // `X="` and the closing quote with its LF add 5 bytes to the filler, giving the limit minus 10.
  // `TOVU_A=""` with LF is exactly those 10 bytes. The value `abc` then needs 3 more and is
  // refused.
  EXPECT_EQ(replace_variable(large, "TOVU_A", std::string("")).value().size(), kDocumentLimit);
  auto too_large = replace_variable(large, "TOVU_A", std::string("abc"));
  ASSERT_FALSE(too_large);
  EXPECT_EQ(too_large.error().message, ".env 超出 1 MiB 限制；未保存");
}

// A line of a generated document: its text, whether it defines TOVU_T, and
// its trailing comment.
struct Fragment {
  // Includes the line ending, and may span two lines when a quoted value contains a line feed. The
  // views point at string literals, so copies of a fragment stay valid.
  std::string_view text;
  bool defines = false;
  std::optional<std::string_view> comment;
};

// Documents built from random lines keep every line that does not define
// the variable byte for byte; the first definition takes the new value and
// keeps its comment, later ones keep only their comment.
TEST(EnvDocument, RewriteRoundTripsOnGeneratedDocuments) {
  const auto other = [](std::string_view text) { return Fragment{text, false, std::nullopt}; };
  // Several lines come close to a match, such as `TOVU_TT` and `TOVU_T_X`, or carry quotes and
  // hashes where they mean nothing. None refers to `TOVU_T`: its new value would alter what such a
  // line reads as and break the final comparison.
  const Fragment others[] = {
      other("# comment 'with quote\n"), other("\n"), other("   \n"), other("\r\n"), other("OTHER=plain\n"),
      other("export OTHER2='single # not a comment'\r\n"), other("M=\"multi\nline\"\n"),
      other("N=x # trailing \"q\n"), other("TOVU_TT=longer-name\n"), other("  # indented\n"),
      other("P=${OTHER}-$M\n"), other("TOVU_T_X='x'\n"),
  };
  const Fragment definitions[] = {
      {"TOVU_T=one\n", true, std::nullopt},
      {"export TOVU_T=two # c2\n", true, "# c2"},
      {"  TOVU_T = 'three' #c3\r\n", true, "#c3"},
      {"TOVU_T=\"fo\nur\"\n", true, std::nullopt},
  };
  // Strings and not single chars, so that a multi-byte character is added whole. Half of one would
  // be invalid UTF-8 and the value would be refused.
  const std::vector<std::string> alphabet = {"a", "Z", "0", " ", "#", "\"", "'", "$", "\\", "\n", "\t",
                                             "\r", "=", "{", "}", "\xC3\xA9", "\xE4\xB8\xAD"};
  // The fixed seed makes a failing round repeatable. The standard fixes this generator's sequence,
  // and the plain remainders below avoid distributions, whose results differ between libraries.
  std::mt19937 random(20240611);
  for (int round = 0; round < 400; ++round) {
    std::vector<Fragment> lines;
    const int count = static_cast<int>(random() % 8);
    for (int i = 0; i < count; ++i) {
      lines.push_back(random() % 3 == 0 ? definitions[random() % std::size(definitions)]
                                        : others[random() % std::size(others)]);
    }
    const bool last_without_lf = random() % 4 == 0;
    std::optional<std::string> value;
    // About one round in five leaves the value unset and so tests removal.
    if (random() % 5 != 0) {
      value.emplace();
      const int length = static_cast<int>(random() % 12);
      for (int i = 0; i < length; ++i) *value += alphabet[random() % alphabet.size()];
    }

    std::string document;
    std::string expected;
    bool defined = false;
    for (const Fragment& line : lines) {
      document += line.text;
      if (!line.defines) {
        expected += line.text;
        continue;
      }
      if (!defined && value) {
        // The encoding of the value is borrowed from the function under test, so the expected text
        // checks only the layout. Whether the encoding is right is settled below by reading the
        // value back.
        auto only = replace_variable("", "TOVU_T", value);  // the definition line alone
        ASSERT_TRUE(only);
        std::string definition = *only;
        // Drops the LF so that the comment can follow on the same line. With the value `v`, `
        // TOVU_T = 'three' #c3` becomes `TOVU_T="v" #c3`.
        definition.pop_back();
        expected += definition + (line.comment ? " " + std::string(*line.comment) : "") + "\n";
      } else if (line.comment) {
        expected += std::string(*line.comment) + "\n";
      }
      defined = true;
    }
    if (last_without_lf) {
      document += "Z=end";
      expected += "Z=end";
    }
    if (!defined && value) {
      // An unfinished last line has to be closed first: `Z=end` becomes `Z=end`, LF, `TOVU_T="v"`,
      // LF.
      if (!expected.empty() && !expected.ends_with('\n')) expected += '\n';
      auto only = replace_variable("", "TOVU_T", value);
      expected += *only;
    }

    auto rewritten = replace_variable(document, "TOVU_T", value);
    ASSERT_TRUE(rewritten) << rewritten.error().message << " in " << testing::PrintToString(document);
    EXPECT_EQ(*rewritten, expected) << testing::PrintToString(document);
    auto before = parse_document(document, {});
    auto after = parse_document(*rewritten, {});
    ASSERT_TRUE(before && after);
    const auto found = after->find("TOVU_T");
    ASSERT_EQ(found != after->end(), value.has_value());
    if (value) {
      EXPECT_EQ(found->second, *value);
    }
    // With the target taken out of both maps, the rest must be equal, so a rewrite may not alter
    // how another variable is read.
    before->erase("TOVU_T");
    after->erase("TOVU_T");
    EXPECT_EQ(*before, *after);
  }
}

}  // namespace
}  // namespace tovu::storage::env_file
