/*
 * Writes small OBJ and MTL texts into a test folder, hands the OBJ's path to ImportObj and checks
 * what comes back. A refused import returns false with a reason and leaves scene, materials and
 * textures empty; an accepted one fills them. The refusals run as a table, each row in a folder of
 * its own, while the fixture's Import serves the tests that need one set of files.
 */
#include "render3d/ObjImport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "render3d/DbScene.h"
#include "tests/TestFolder.h"
#include "tests/render3d/CurrentFolder.h"

namespace {

const std::string kTriangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";

class ObjImport : public ::testing::Test {
 protected:
  // Writes the files, then imports the first one named.
  bool Import(const std::map<std::string, std::string>& files, const std::string& obj = "scene.obj") {
    for (const auto& [name, content] : files) m_folder.Write(name, content);
    error.clear();
    return ImportObj((m_folder / obj).string(), scene, textures, error);
  }
  std::string Path(const std::string& name) const { return (m_folder / name).string(); }

  CDbScene scene;
  std::vector<CObjTexture> textures;
  std::string error;

 private:
  TestFolder m_folder{"objimport"};
};

// Each file is refused with a reason, never read past its data, skipped or
// left to replace something silently.
TEST_F(ObjImport, RefusesWhatItCannotReadWholly) {
  struct Case {
    std::map<std::string, std::string> files;
    // Only a part of the message, looked up with find, so that the path of the test folder need
    // not be spelled out.
    std::string error;
    const char* why;
  };
  // The texts with a NUL byte are built with an explicit length, 9 and 11 bytes, because a string
  // made from a plain literal would end at that byte and lose the rest of the line.
  const Case cases[] = {
      {{{"scene.obj", kTriangle + "f / 2 3\n"}}, "line 4: a face corner without a position: /",
       "an empty position would be index -1"},
      {{{"scene.obj", kTriangle + "f 1//1/1 2 3\n"}}, "more than three indices", "a fourth index"},
      {{{"scene.obj", kTriangle + "f 1 2 3x\n"}}, "\"3x\" is not an index", "a number with more after it"},
      {{{"scene.obj", "v 0 0 0\nv 1 x 0\nv 0 1 0\nv 1 1 0\nf 1 2 3\n"}},
       "line 2: a \"v\" line that cannot be read", "a skipped vertex would shift every later index"},
      {{{"scene.obj", "vn 0 0\n"}}, "a \"vn\" line that cannot be read", "a normal short of a number"},
      {{{"scene.obj", "vt x\n"}}, "a \"vt\" line that cannot be read", "a texture coordinate that is no number"},
      {{{"scene.obj", "vt 0.5 y\n"}}, "a \"vt\" line that cannot be read", "a second coordinate that is no number"},
      {{{"scene.obj", "mtllib /dev/zero\n"}}, "line 1: /dev/zero: outside the folder of the OBJ file",
       "a device would be read forever"},
      {{{"scene.obj", "mtllib ../up.mtl\n"}}, "../up.mtl: outside the folder", "a library above the folder"},
      {{{"scene.obj", "mtllib sub/../../up.mtl\n"}}, "outside the folder", "a way round through a subfolder"},
      {{{"scene.obj", "mtllib\n"}}, "a file name is missing", "a statement without its file"},
      {{{"scene.obj", "mtllib sub\n"}, {"sub/x", ""}}, "sub: not a readable file", "a folder"},
      {{{"scene.obj", "mtllib m.mtl\n"}, {"m.mtl", "newmtl A\nmap_Kd /etc/passwd\n"}},
       "m.mtl, line 2: /etc/passwd: outside the folder", "a picture anywhere on the machine"},
      {{{"scene.obj", "mtllib m.mtl\n"}, {"m.mtl", "newmtl A\nmap_Kd ../../..\n"}}, "outside the folder",
       "a picture named by a way up"},
      {{{"scene.obj", "mtllib m.mtl\n"}, {"m.mtl", "newmtl A\nmap_Kd notes.txt\n"}, {"notes.txt", "x"}},
       "notes.txt: not a TGA or PNG picture", "a file of another kind"},
      {{{"scene.obj", "mtllib m.mtl\n"}, {"m.mtl", "newmtl A\nmap_Kd a/t.png\nnewmtl B\nmap_Kd b/t.png\n"}},
       "/a/t.png and ", "two pictures of one name"},
      {{{"scene.obj", "mtllib m.mtl\n"}, {"m.mtl", "newmtl A\nmap_Kd t.png\nnewmtl B\nmap_Kd t.tga\n"}},
       "would both be the texture t.tga", "a PNG and a TGA picture of one name"},
      {{{"scene.obj", "mtllib m.mtl\n"}, {"m.mtl", "newmtl A\nmap_Kd a/t.png\nnewmtl B\nmap_Kd b/t.png\n"}},
       "/b/t.png would both be the texture t.tga", "two pictures of one name, the second named"},
      {{{"scene.obj", "mtllib m.mtl n.mtl\n"}, {"m.mtl", "newmtl A\n"}, {"n.mtl", "newmtl A\nKd 1 0 0\n"}},
       "n.mtl, line 1: a second material named A", "two libraries' materials of one name"},
      {{{"scene.obj", "o A\n" + kTriangle + "f 1 2 3\no B\nf 1 2 3\no A\nf 3 2 1\n"}}, "a second object named A",
       "two objects of one name"},
      // The scene file keeps a name up to its first NUL byte, and the
      // engine's file names ignore case.
      {{{"scene.obj", "o Same\n" + kTriangle + "f 1 2 3\n" + std::string("o Same\0x\n", 9) + "f 3 2 1\n"}},
       "a second object named Same", "two objects of one name up to a NUL byte"},
      {{{"scene.obj", "mtllib m.mtl\n"}, {"m.mtl", "newmtl A\n" + std::string("newmtl A\0x\n", 11)}},
       "a second material named A", "two materials of one name up to a NUL byte"},
      {{{"scene.obj", "mtllib m.mtl\n"}, {"m.mtl", "newmtl A\nmap_Kd t.png\nnewmtl B\nmap_Kd T.PNG\n"}},
       "T.PNG would both be the texture", "two pictures whose names differ only in case"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // A new folder for each row, so that an m.mtl left by an earlier row cannot satisfy or spoil
    // this one.
    TestFolder folder{"objimport-case"};
    for (const auto& [name, content] : c.files) folder.Write(name, content);
    std::string reason;
    EXPECT_FALSE(ImportObj((folder / "scene.obj").string(), scene, textures, reason));
    EXPECT_NE(reason.find(c.error), std::string::npos) << reason;
    // Several rows fail only after a good material or object has been read, so this also shows
    // that nothing read before the error is handed out. The scene is shared by the rows and stays
    // empty only if each of them keeps to that.
    EXPECT_TRUE(scene.meshes.empty() && scene.materials.empty() && textures.empty());
  }
}

// Opening a pipe for reading waits for a writer that never comes.
TEST_F(ObjImport, RefusesALibraryThatIsAPipe) {
  // The pipe has to exist before Import names it. Mode 0600 lets the owner read it, so the refusal
  // comes from its kind and not from its permissions.
  ASSERT_EQ(::mkfifo(Path("pipe.mtl").c_str(), 0600), 0);
  EXPECT_FALSE(Import({{"scene.obj", "mtllib pipe.mtl\n" + kTriangle + "f 1 2 3\n"}}));
  EXPECT_NE(error.find("pipe.mtl: not a readable file"), std::string::npos) << error;
}

TEST_F(ObjImport, ReadsWhatAuthorsWrite) {
  ASSERT_TRUE(Import({{"scene.obj",
                       "\xEF\xBB\xBFmtllib m.mtl n.mtl\nmtllib m.mtl\nmtllib ./sub/../m.mtl\n" + kTriangle +
                           "vt 0.25\nvt 0.5 0.75\nusemtl A\nf 1/1 2/2 3/1\n"},
                      {"m.mtl",
                       "\xEF\xBB\xBFnewmtl A\nKd 1 0 0\nmap_Kd -s 2 2 1 tex/Wood.PNG\n"
                       "newmtl B\nmap_Kd tex/./Wood.PNG\n"},
                      {"n.mtl", "newmtl C\nmap_Kd tex/../stone.tga\n"}}))
      << error;
  EXPECT_EQ(scene.materials.at("A").colours[1], CColor(0xFFFF0000)) << "the first material after a byte order mark";
  // The folder is dropped and the extension becomes .tga, so tex/Wood.PNG gives Wood.tga. This is
  // why t.png and t.tga clash in the refusals.
  EXPECT_EQ(scene.materials.at("A").textureName, "Wood.tga") << "the file after a map's options";
  EXPECT_EQ(scene.materials.at("B").textureName, "Wood.tga");
  EXPECT_EQ(scene.materials.at("C").textureName, "stone.tga");
  ASSERT_EQ(textures.size(), 2u) << "each picture once, however many materials name it";
  EXPECT_EQ(textures[0].sourcePath, Path("tex/Wood.PNG"));
  EXPECT_TRUE(textures[0].png);
  EXPECT_EQ(textures[1].sourcePath, Path("stone.tga"));
  EXPECT_FALSE(textures[1].png);
  // Without an "o" line the mesh takes the name of the file, scene.obj without its extension.
  const CDbMesh& mesh = scene.meshes.at("scene");
  // The corners 1/1, 2/2 and 3/1 give one coordinate per vertex. V is turned over on the way: 0.75
  // becomes 1 - 0.75 = 0.25, and a missing v becomes 1 - 0 = 1.
  ASSERT_EQ(mesh.texCoords1.size(), 3u);
  EXPECT_EQ(mesh.texCoords1[0].u, 0.25f);
  EXPECT_EQ(mesh.texCoords1[0].v, 1.0f) << "a coordinate without v takes 0, from the picture's bottom";
  EXPECT_EQ(mesh.texCoords1[1].v, 0.25f);
}

// A scene imported from a folder named by a relative path, and by one that
// ends in a separator, finds its pictures inside that folder.
TEST_F(ObjImport, TheObjFileFolderMayBeNamedAnyWay) {
  ASSERT_TRUE(Import({{"d/scene.obj", "mtllib m.mtl\n" + kTriangle + "f 1 2 3\n"},
                      {"d/m.mtl", "newmtl A\nmap_Kd t.png\n"}},
                     "d/scene.obj"))
      << error;
  const CurrentFolder inside(Path("d"));
  for (const char* path : {"scene.obj", "./scene.obj", "../d/scene.obj", ".//scene.obj"}) {
    std::string reason;
    EXPECT_TRUE(ImportObj(path, scene, textures, reason)) << path << ": " << reason;
    // Still one picture after each round: an import replaces what the last one left in scene and
    // textures, or material A would be met twice and the list would grow.
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_EQ(textures[0].sourcePath, Path("d/t.png")) << path;
  }
}

}  // namespace
