// Sentences, spoken parts, chunks and the chunk selection.
#include "domain/content/chunks.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace tovu::domain::content {
namespace {

using Texts = std::vector<std::string_view>;

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(Sentences, CutAtStopsButNotInsideNumbersOrLinks) {
  struct Case {
    std::string_view name;
    std::string_view text;
    Texts sentences;
  };
  const Case cases[] = {
      {"decimal point ends nothing", "Price 3.5 USD. Next", {"Price 3.5 USD.", " Next"}},
      {"stops inside a link", "See https://a.example/x?y=1!z and go. Done",
       {"See https://a.example/x?y=1!z and go.", " Done"}},
      {"mailto link", "Write mailto:a@b.c;d now; ok", {"Write mailto:a@b.c;d now;", " ok"}},
      {"white space only", " \n\t \n", {}},
      {"lone line feeds dropped", "a\n\n\nb", {"a\n", "b"}},
      {"CJK stops", "你好。再见！真的？是；好", {"你好。", "再见！", "真的？", "是；", "好"}},
      {"full stop at the end", "End.", {"End."}},
      {"comma and colon do not cut", "a, b: c、d", {"a, b: c、d"}},
      {"host name", "Visit example.com today", {"Visit example.com today"}},
  };
  for (const Case& c : cases) EXPECT_EQ(sentences(c.text), c.sentences) << c.name;
}

TEST(SpeechParts, PackWholeSentencesWithinTheBudget) {
  auto parts = speech_parts("One. Two. Three.", 9);
  ASSERT_TRUE(parts);
  EXPECT_EQ(*parts, (std::vector<std::string>{"One. Two.", " Three."}));
  // Sentences a line feed parted stay apart by a space; CJK stops need
  // none, and none is added at a part's start.
  auto lines = speech_parts("secure your account now.\nThanks,\nThe team.\n再见。\n好", 400);
  ASSERT_TRUE(lines);
  EXPECT_EQ(*lines, (std::vector<std::string>{"secure your account now. Thanks,\nThe team. 再见。好"}));
  auto apart = speech_parts("One.\n\nTwo.", 5);
  ASSERT_TRUE(apart);
  EXPECT_EQ(*apart, (std::vector<std::string>{"One.", "Two."}));
  // The space counts toward the budget: two sentences that fill it exactly
  // go into two parts rather than one a character over.
  auto full = speech_parts("One.\nTwo.", 8);
  ASSERT_TRUE(full);
  EXPECT_EQ(*full, (std::vector<std::string>{"One.", "Two."}));
  auto room = speech_parts("One.\nTwo.", 9);
  ASSERT_TRUE(room);
  EXPECT_EQ(*room, (std::vector<std::string>{"One. Two."}));

  EXPECT_EQ(speech_parts(" \n ", 400).error().message, kTooManySpeechParts);
  EXPECT_EQ(speech_parts(std::string(10'001, 'a'), 400).error().message, kSentenceTooLong);
  auto long_one = speech_parts(std::string(9'000, 'a'), 400);
  ASSERT_TRUE(long_one);
  EXPECT_EQ(long_one->size(), 1u);

  const std::string sentence = std::string(389, 'a') + "。";  // 390 characters
  EXPECT_EQ(speech_parts(repeat(sentence, 33), 400).error().message, kTooManySpeechParts);
  auto fits = speech_parts(repeat(sentence, 32), 400);
  ASSERT_TRUE(fits);
  EXPECT_EQ(fits->size(), 32u);
  auto english = speech_parts(repeat(sentence, 33), 1200);
  ASSERT_TRUE(english);
  EXPECT_EQ(english->size(), 11u);
  // Characters, not bytes: 400 Chinese characters are one part.
  auto chinese = speech_parts(repeat("好", 399) + "。", 400);
  ASSERT_TRUE(chinese);
  EXPECT_EQ(chinese->size(), 1u);
}

// Own ranges follow each other and cover the text; each window is the own
// range with up to 180 bytes either side.
void expect_tiling(std::string_view text, const std::vector<Chunk>& all) {
  std::uint64_t at = 0;
  for (const Chunk& chunk : all) {
    EXPECT_EQ(chunk.start, at);
    EXPECT_GT(chunk.end, chunk.start);
    EXPECT_LE(chunk.context_start, chunk.start);
    EXPECT_GE(chunk.context_end, chunk.end);
    EXPECT_LE(chunk.start - chunk.context_start, kChunkContextBytes);
    EXPECT_LE(chunk.context_end - chunk.end, kChunkContextBytes);
    EXPECT_EQ(chunk.text, text.substr(chunk.context_start, chunk.context_end - chunk.context_start));
    at = chunk.end;
  }
  EXPECT_EQ(at, text.size());
}

TEST(Chunks, CutAtALineFeedOnlyInTheLastThird) {
  std::string early(300, 'a');
  early[100] = '\n';
  auto cut = chunks(early, 256);
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_EQ(cut[0].end, 256u);
  std::string late(300, 'a');
  late[200] = '\n';
  cut = chunks(late, 256);
  EXPECT_EQ(cut[0].end, 201u);
  expect_tiling(late, cut);
  // A CJK stop is cut after its three bytes; an ASCII "." is no preferred cut.
  std::string cjk = std::string(200, 'a') + "。" + std::string(200, 'b');
  EXPECT_EQ(chunks(cjk, 256)[0].end, 203u);
  std::string dot = std::string(200, 'a') + "." + std::string(200, 'b');
  EXPECT_EQ(chunks(dot, 256)[0].end, 256u);
  EXPECT_TRUE(chunks("", 256).empty());
}

TEST(Chunks, NeverCutInsideALink) {
  const std::string link = "https://example.com/" + std::string(200, 'p');
  // The tentative end falls inside a link that starts after the chunk: the
  // chunk ends just before it.
  std::string text = std::string(150, 'a') + " " + link + " tail";
  auto cut = chunks(text, 256);
  EXPECT_EQ(cut[0].end, 151u);
  expect_tiling(text, cut);
  // A chunk that begins with the link ends at the first space after it.
  text = link + std::string(100, 'q') + " rest of the text";
  cut = chunks(text, 256);
  EXPECT_EQ(cut[0].end, link.size() + 100);
  expect_tiling(text, cut);
  // A Markdown link moves the cut to its "[".
  text = std::string(100, 'a') + " [label](<" + link + ">) tail";
  cut = chunks(text, 256);
  EXPECT_EQ(cut[0].end, 101u);
  // A chunk starting with an angle-bracket link takes the ">)" with it.
  text = "[x](<" + link + std::string(60, 'r') + ">) after";
  cut = chunks(text.substr(0), 256);
  EXPECT_EQ(cut[0].end, text.find(" after"));
  // Multi-byte separators: the word starts right after them.
  for (std::string_view space : {std::string_view("\u00A0"), std::string_view("\u3000")}) {
    text = std::string(150, 'a') + std::string(space) + link + " z";
    cut = chunks(text, 256);
    EXPECT_EQ(cut[0].end, 150 + space.size()) << space.size();
    expect_tiling(text, cut);
  }
}

TEST(Chunks, StayOnCharacterBoundariesAndTileTheText) {
  std::string text = repeat("中文字符", 300);  // 3,600 bytes, no stops
  auto cut = chunks(text, 512);
  expect_tiling(text, cut);
  for (const Chunk& chunk : cut) {
    EXPECT_EQ(chunk.end % 3, 0u);
    EXPECT_EQ(chunk.context_start % 3, 0u);
    EXPECT_EQ(chunk.context_end % 3, 0u);
  }
  EXPECT_EQ(cut.front().context_start, 0u);
  EXPECT_EQ(cut.back().context_end, text.size());
}

TEST(SelectedChunks, KeepHeadAndTail) {
  std::vector<Chunk> all(10);
  for (std::size_t i = 0; i < all.size(); ++i) all[i].start = i + 1;
  const auto starts = [](const std::vector<Chunk>& picked) {
    std::vector<std::uint64_t> out;
    for (const auto& c : picked) out.push_back(c.start);
    return out;
  };
  EXPECT_EQ(starts(selected_chunks(all, 5)), (std::vector<std::uint64_t>{1, 2, 8, 9, 10}));
  EXPECT_EQ(starts(selected_chunks(all, 1)), (std::vector<std::uint64_t>{10}));
  EXPECT_TRUE(selected_chunks(all, 0).empty());
  EXPECT_EQ(selected_chunks(all, 10).size(), 10u);
  EXPECT_EQ(selected_chunks(all, 64).size(), 10u);
}

}  // namespace
}  // namespace tovu::domain::content
