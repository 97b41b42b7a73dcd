/*
 * Checks the error codes and French messages of DXInfo where no DirectX is found. An object has to
 * accept the caller's version text in Init before its queries do any work, and each query checked
 * here leaves a code that GetErrorCode, GetLastError and GetErrorText report. BoxRecorder stands
 * in for the user when a message box comes up.
 */
#include "video/DXInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system/MessageBox.h"
#include "tests/TestFolder.h"
#include "video/YvmPlayer.h"

namespace {

struct Box {
  std::string text, caption;
};

// Records the boxes shown while it lives.
class BoxRecorder {
 public:
  // The responder keeps a pointer to this object, so the recorder must stay where it was built
  // until its destructor removes the responder. The texts arrive as views and are copied into
  // strings to outlast the call.
  BoxRecorder() {
    plat::SetMessageBoxResponder([this](std::string_view text, std::string_view caption, plat::MessageButtons) {
      boxes.push_back({std::string(text), std::string(caption)});
      return plat::MessageAnswer::Ok;
    });
  }
  ~BoxRecorder() { plat::SetMessageBoxResponder({}); }
  std::vector<Box> boxes;
};

std::string TextOf(const DXInfo& info) {
  char text[128];
  info.GetErrorText(text);
  return text;
}

// The two version texts differ only in their last digit, which is enough for Init to refuse. The
// refused object then behaves as if Init had not been called: queries give 0 and Shutdown fails.
TEST(DXInfo, AnotherVersionTextShowsTheBoxAndLeavesTheObjectUninitialised) {
  BoxRecorder recorder;
  DXInfo info;
  EXPECT_FALSE(info.Init("Vesk DXInfo v1.0.0.2"));
  ASSERT_EQ(recorder.boxes.size(), 1u);
  EXPECT_EQ(recorder.boxes[0].caption, "Vesk DXInfo v1.0.0.1");
  EXPECT_EQ(recorder.boxes[0].text,
            "Erreur : La library Vesk DxInfo est une version Vesk DXInfo v1.0.0.1 alors que le .h est une version "
            "Vesk DXInfo v1.0.0.2");
  EXPECT_EQ(info.GetDirectXVersion(), 0);
  EXPECT_EQ(info.GetErrorCode(), DXInfo::kErrorNotInitialised);
  EXPECT_EQ(TextOf(info), "L'objet n'est pas initialisé.");
  EXPECT_FALSE(info.Shutdown());
}

TEST(DXInfo, ErrorStateAfterConstructionAndAfterAQuery) {
  DXInfo info;
  // Starts as true so that the false below must have been written by the call.
  bool set = true;
  EXPECT_EQ(info.GetLastError(&set), DXInfo::kErrorNotSet);
  EXPECT_FALSE(set);
  EXPECT_EQ(TextOf(info), "Le code d'erreur n'a pas encore été initialisé.");
  ASSERT_TRUE(info.Init(DXInfo::kVersionText));
  // Finding no DirectX is an answer and not a failure: the version is 0 and the error code is
  // kErrorNone.
  EXPECT_EQ(info.GetDirectXVersion(), 0) << "no DirectX here";
  EXPECT_EQ(info.GetLastError(&set), DXInfo::kErrorNone);
  EXPECT_TRUE(set);
  EXPECT_EQ(TextOf(info), "La derniere fonction à reussi.");
  info.SetError(-1, 0);
  EXPECT_EQ(TextOf(info), "Code d'erreur inconnu !");
  EXPECT_TRUE(info.Shutdown());
  EXPECT_EQ(info.GetErrorCode(), DXInfo::kErrorNone);
}

TEST(DXInfo, VersionQueriesFindNoLibrary) {
  DXInfo info;
  char out[64] = "";
  EXPECT_FALSE(info.GetComponentVersion(114, out));
  EXPECT_EQ(info.GetErrorCode(), DXInfo::kErrorNotInitialised);
  ASSERT_TRUE(info.Init(DXInfo::kVersionText));
  struct Case {
    int id;
    char* out;
    int code;
  };
  // 99 and 128 lie next to 100 and 127, which have file names below. They end with the same code
  // as the valid 114, whose library is not found; only the null buffer is told apart.
  for (const Case& c : {Case{99, out, DXInfo::kErrorNoVersion}, Case{128, out, DXInfo::kErrorNoVersion},
                        Case{114, nullptr, DXInfo::kErrorBadArgument}, Case{114, out, DXInfo::kErrorNoVersion}}) {
    EXPECT_FALSE(info.GetComponentVersion(c.id, c.out)) << c.id;
    EXPECT_EQ(info.GetErrorCode(), c.code) << c.id;
  }
  EXPECT_STREQ(DXInfo::ComponentFile(100), "DDRAW.DLL");
  EXPECT_STREQ(DXInfo::ComponentFile(114), "DSOUND.DLL");
  EXPECT_STREQ(DXInfo::ComponentFile(127), "DX7VB.DLL");

  int major = 0, minor = 0, build = 0;
  EXPECT_FALSE(info.GetDllVersion("DSOUND.DLL", &major, &minor, nullptr));
  EXPECT_EQ(info.GetErrorCode(), DXInfo::kErrorBadArgument);
  // A bare file name needs the system directory, which cannot be determined here. The full path
  // further down gets past that step and fails on the empty file itself, with kErrorNoVersion.
  EXPECT_FALSE(info.GetDllVersion("DSOUND.DLL", &major, &minor, &build));
  EXPECT_EQ(info.GetErrorCode(), DXInfo::kErrorNoSystemDirectory);
  EXPECT_EQ(TextOf(info), "Le répertoire systéme de windows ne peut être déterminé.");
  TestFolder folder;
  const std::string file = (folder.Path() / "plain.dll").string();
  std::FILE* written = std::fopen(file.c_str(), "wb");
  ASSERT_NE(written, nullptr);
  std::fclose(written);
  EXPECT_FALSE(info.GetDllVersion(file.c_str(), &major, &minor, &build)) << "a file is no library";
  EXPECT_EQ(info.GetErrorCode(), DXInfo::kErrorNoVersion);
}

TEST(DXInfo, MoviesFindNoDirectX5) { EXPECT_FALSE(IsDirectX5OrLater()); }

}  // namespace
