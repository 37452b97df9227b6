// The face embedding over real OpenCV and the tests' own models: what each
// frame gives, the checks of the one face in their order, the model cache
// and the reason buffer.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TovuNative/face.h"
#include "support/face_models.h"

namespace {

namespace fs = std::filesystem;
using namespace tovu::testing;

// Gathers everything one call can write, so a test can compare the outputs with their values from
// before the call.
struct Embedded {
  int result = 0;
  std::array<float, 4> quality{};
  std::array<float, 128> embedding{};
  std::string reason;
};

Embedded embed(const std::vector<std::uint8_t>& frame, const fs::path& detector, const fs::path& recognizer,
          int width = kFaceFrameWidth, int height = kFaceFrameHeight) {
  Embedded run;
  // Marks that the call has to overwrite. 7 cannot occur in an embedding of length 1, whose
  // components lie between -1 and 1, so a 7 left in place proves that nothing was written.
  run.quality.fill(-1);
  run.embedding.fill(7);
  std::array<char, 1024> reason{};
  run.result = tovu_face_embedding(frame.data(), width, height, detector.c_str(), recognizer.c_str(),
                                   run.embedding.data(), run.quality.data(), reason.data(), reason.size());
  run.reason = reason.data();
  return run;
}

Embedded embed(const std::vector<std::uint8_t>& frame) {
  return embed(frame, face_models().detector, face_models().recognizer);
}

double norm(const std::array<float, 128>& values) {
  double squares = 0;
  // Each value is widened to double before squaring, which keeps float rounding out of the 1e-5
  // tolerance.
  for (float v : values) squares += static_cast<double>(v) * v;
  return std::sqrt(squares);
}

TEST(FaceEmbedding, EachFrameGivesItsResultAndQuality) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> frame;
    int result;
    std::string reason;
    float how;    // quality[2]
    float faces;  // quality[3]
  };
  // quality[2] is 0 for a face used as given, 1 for an enhanced one and 2 for one found on a
  // turned copy. The kSmallFace frame breaks three rules at once and must report only "too_small",
  // which pins that check as the first.
  const std::vector<Case> cases = {
      {"no face anywhere", face_frame(kNoCode, kTeal), 1, "", 0, 0},
      {"two faces", face_frame(kTwoFaces, kOwner), 2, "", 0, 2},
      {"one face", face_frame(kOneFace, kOwner), 0, "", 0, 1},
      {"found only turned", face_frame(kNoCode, kOwner), 0, "", 2, 1},
      {"47 pixels wide, cut off, eyes close", face_frame(kSmallFace, kOwner), 3, "too_small", 0, 1},
      {"a quarter outside", face_frame(kCutOffFace, kOwner), 3, "cropped_face", 0, 1},
      {"eyes 8 apart", face_frame(kCloseEyes, kOwner), 3, "extreme_pose", 0, 1},
      {"no contrast", face_frame(kOneFace, kOwner, true), 3, "too_dark", 0, 1},
      {"dim", face_frame(kOneFace, kDim), 0, "", 1, 1},
  };
  for (const Case& c : cases) {
    const Embedded run = embed(c.frame);
    EXPECT_EQ(run.result, c.result) << c.name << ": " << run.reason;
    EXPECT_EQ(run.reason, c.reason) << c.name;
    EXPECT_EQ(run.quality[2], c.how) << c.name;
    EXPECT_EQ(run.quality[3], c.faces) << c.name;
    // The score is given whenever exactly one face was found, even if a later check rejects it.
    // With none or two there is no single score to give, and it is 0.
    if (c.faces == 1) {
      EXPECT_GT(run.quality[0], 0.65f) << c.name;  // the score
    } else {
      EXPECT_EQ(run.quality[0], 0.0f) << c.name;
    }
    if (c.result == 0) {
      EXPECT_NEAR(norm(run.embedding), 1.0, 1e-5) << c.name;
    } else {
      EXPECT_EQ(run.embedding[0], 7) << c.name << ": written without a result 0";
    }
  }
}

TEST(FaceEmbedding, TheCropsBrightnessIsMeasuredAndOnlyAFaceAsGivenIsEnhanced) {
  const Embedded plain = embed(face_frame(kOneFace, kOwner));
  EXPECT_GT(plain.quality[1], 65);
  const Embedded dark = embed(face_frame(kOneFace, kOwner, true));
  // The frame without contrast has one flat colour, so its brightness is that colour's luma: 59.8
  // + 35.22 + 6.84 = 101.86. It is still refused as "too_dark", although 101.86 lies well above
  // 65: the refusal comes from the missing contrast.
  EXPECT_NEAR(dark.quality[1], 0.299 * 200 + 0.587 * 60 + 0.114 * 60, 1.5);

  const Embedded dim = embed(face_frame(kOneFace, kDim));
  EXPECT_GT(dim.quality[1], 10);
  // The brightness reported stays under 65 even though the face counts as enhanced.
  EXPECT_LT(dim.quality[1], 65);
  EXPECT_EQ(dim.quality[2], 1);

  // A dim face found on a turned copy keeps 2 and its crop as it was.
  const Embedded turned = embed(face_frame(kNoCode, {5, 5, 75}));
  ASSERT_EQ(turned.result, 0) << turned.reason;
  EXPECT_LT(turned.quality[1], 65);
  EXPECT_EQ(turned.quality[2], 2);
}

TEST(FaceEmbedding, OwnerAndStrangerAreFarApart) {
  const Embedded owner = embed(face_frame(kOneFace, kOwner));
  const Embedded stranger = embed(face_frame(kOneFace, kStranger));
  ASSERT_EQ(owner.result, 0);
  ASSERT_EQ(stranger.result, 0);
  double similarity = 0;
  // Both embeddings have length 1, so this sum is the cosine of the angle between them. Below 0
  // they are more than 90 degrees apart.
  for (std::size_t i = 0; i < 128; ++i) similarity += owner.embedding[i] * stranger.embedding[i];
  EXPECT_LT(similarity, 0.0);
}

TEST(FaceEmbedding, ModelsAreReloadedTogetherWhenEitherPathChanges) {
  const FaceModels& models = face_models();
  // A copy under its own name, so its content can be swapped without touching the models that the
  // other tests share.
  const fs::path detector = models.dir / "swapped-detector.onnx";
  fs::copy_file(models.detector, detector, fs::copy_options::overwrite_existing);
  const auto frame = face_frame(kOneFace, kOwner);
  const Embedded first = embed(frame, detector, models.recognizer);
  ASSERT_EQ(first.result, 0);

  // Same paths: the loaded detector stays even though its file changed.
  fs::copy_file(models.detector_none, detector, fs::copy_options::overwrite_existing);
  // The file now holds a detector that finds no face, so a result of 0 can only come from the
  // model already in memory.
  EXPECT_EQ(embed(frame, detector, models.recognizer).result, 0);
  // Only the recogniser's path changes, and the detector is read again too.
  EXPECT_EQ(embed(frame, detector, models.recognizer_flip).result, 1);

  // Back on the shared detector, so a face is found again. The flipped recogniser turns the sign
  // of the embedding, which shows that it is the one in use.
  const Embedded flipped = embed(frame, models.detector, models.recognizer_flip);
  ASSERT_EQ(flipped.result, 0);
  EXPECT_NEAR(flipped.embedding[0], -first.embedding[0], 1e-5);
}

TEST(FaceEmbedding, FailuresAnswerMinusOneWithTheirText) {
  const FaceModels& models = face_models();
  const auto frame = face_frame(kOneFace, kOwner);
  const fs::path garbage = models.dir / "not-a-model.onnx";
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // loaded as a model.
  std::ofstream(garbage) << "not a model";

  Embedded run = embed(frame, garbage, models.recognizer);
  EXPECT_EQ(run.result, -1);
  // Only the word "OpenCV" is looked for, because the rest of the text comes from the library.
  EXPECT_NE(run.reason.find("OpenCV"), std::string::npos) << run.reason;
  EXPECT_EQ(run.embedding[0], 7);

  run = embed(frame, models.detector, models.recognizer_short);
  EXPECT_EQ(run.result, -1);
  EXPECT_EQ(run.reason, "Unexpected SFace embedding dimensions");

  // One width over the limit and one height of zero. The frame passed does not have these sizes,
  // so the check has to come before any pixel is read.
  for (const auto& [width, height] : {std::pair{1921, 100}, std::pair{100, 0}}) {
    run = embed(frame, models.detector, models.recognizer, width, height);
    EXPECT_EQ(run.result, -1);
    EXPECT_EQ(run.reason, "Invalid camera frame dimensions");
    // Zeros and not the -1 set by embed: quality is cleared even when the dimensions are refused.
    EXPECT_EQ(run.quality, (std::array<float, 4>{}));
  }
  std::array<float, 128> embedding{};
  // With no frame and neither quality nor reason to write to, the return value alone must carry
  // the failure.
  EXPECT_EQ(tovu_face_embedding(nullptr, 10, 10, "d", "r", embedding.data(), nullptr, nullptr, 0), -1);
}

TEST(FaceEmbedding, TheReasonFitsItsBuffer) {
  const auto frame = face_frame(kCutOffFace, kOwner);
  const std::string detector = face_models().detector.string();
  const std::string recognizer = face_models().recognizer.string();
  std::array<float, 128> embedding{};
  struct Case {
    int capacity;
    std::string written;  // the buffer afterwards, '#' untouched
  };
  // The capacity includes the terminator. 0 writes nothing, 1 only the terminator, and 5 holds
  // "crop", the first four letters of "cropped_face", plus the terminator. Strings with a zero
  // byte inside are pieced together because a plain literal would end there.
  for (const Case& c : {Case{0, "########"}, Case{1, std::string(1, '\0') + "#######"},
                        Case{5, std::string("crop") + '\0' + "###"}}) {
    // The buffer is longer than every capacity tried, so a write beyond the stated capacity would
    // replace a '#'.
    std::string buffer(8, '#');
    EXPECT_EQ(tovu_face_embedding(frame.data(), kFaceFrameWidth, kFaceFrameHeight, detector.c_str(),
                                  recognizer.c_str(), embedding.data(), nullptr, buffer.data(), c.capacity),
              3);
    EXPECT_EQ(buffer, c.written) << c.capacity;
  }
  // A null buffer is skipped whatever capacity is given, and the result is still 3.
  EXPECT_EQ(tovu_face_embedding(frame.data(), kFaceFrameWidth, kFaceFrameHeight, detector.c_str(),
                                recognizer.c_str(), embedding.data(), nullptr, nullptr, 64),
            3);
}

}  // namespace
