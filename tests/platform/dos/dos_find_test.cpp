/*
 * Tests how the emulated DOS layer maps a Linux directory onto 8.3 names. It covers the wildcard
 * matcher and the name checker, and find-first and find-next listings with their generated "~N"
 * aliases. It checks that each alias or Linux name resolves back to its own file, and that a
 * search keeps the directory as it was at find-first. Most tests run on OnScratchDrive, which sets
 * a machine as current and gives it an empty drive. The translated_drive fixture builds machines
 * with and without a FakeTranslator, then checks how mesh files are listed, opened and noted.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_file.h"
#include "platform/dos/dos_find.h"
#include "platform/machine/dos_names.h"
#include "platform/machine/dos_state.h"
#include "platform/machine/machine.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// The Linux path of the file the current machine's drive opens for `dos_name`.
std::optional<fs::path> resolve_dos_name(std::string_view dos_name) {
  std::optional<platform::DosFile> file = platform::current_machine().dos().resolve(dos_name);
  // An empty result means no file on the current drive answers to that name.
  if (!file) return std::nullopt;
  return file->path;
}

// A machine whose drive is a fresh temporary directory.
class OnScratchDrive : public ::testing::Test {
 protected:
  // Each file holds its own Linux name, so a test can tell which was opened.
  void make_file(const std::string& name) const { drive_.write(name, name); }
  fs::path on_drive(const std::string& name) const { return drive_.path() / name; }
  static std::string contents(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Collects names from findfirst, then findnext, until one returns nonzero. The default of zero
  // attributes lists plain files only.
  static std::vector<std::string> find_all(const char* pattern, uint8_t attributes = 0) {
    std::vector<std::string> names;
    platform::DosFindBlock block;
    for (int16_t r = platform::dos_findfirst(pattern, block, attributes); r == 0; r = platform::dos_findnext(block)) {
      names.emplace_back(block.name);
    }
    return names;
  }

 private:
  // machine_ is declared before scope_, so it exists before scope_ makes it current and is
  // destroyed after scope_ ends.
  platform::Machine machine_;
  platform::MachineScope scope_{machine_};
  testing_support::DriveDir drive_;
};
using dos_find = OnScratchDrive;

TEST(dos_wildcard, matches_by_fields_without_regard_to_case) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"*.3*", "TEAPOT.3D", true},   {"*.3*", "cube.3ds", true},   {"*.3*", "MODEL.3", true},
      {"*.3*", "A.TXT", false},      {"*.3*", "B.43", false},      {"*.3*", "NOEXT", false},
      {"*.3*", "X.D3", false},       {"???.3D", "AB.3D", true},    {"?.3D", "AB.3D", false},
      {"*", "NOEXT", true},          {"*", "A.B", false},          {"*.*", "NOEXT", true},
      {"A*B.3D", "ACC.3D", true},    {"B*.3D", "ACC.3D", false},   {"CUBE.3D", "cube.3d", true},
      {"CUBE.3D", "CUBE.3DS", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::dos_wildcard_match(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
  }
}

TEST(dos_names, valid_names_are_8_3_of_allowed_characters) {
  struct Case {
    const char* name;
    bool valid;
  };
  // The long punctuation name fails only on length: it has 16 characters before the dot. The same
  // characters pass when split 8.3. Spaces, "+", non-ASCII bytes, two dots, a leading dot and a
  // trailing dot all fail.
  const Case cases[] = {
      {"TEAPOT.3D", true},       {"teapot.3d", true},   {"ABCDEFGH.3DS", true}, {"A", true},
      {"$~!#%&'()-@^_`{}.3D", false},                   {"$~!#%&'(.)-@", true}, {"ABCDEFGHI.3D", false},
      {"A.3DSX", false},         {"A.B.3D", false},     {".3D", false},         {"A.", false},
      {"WITH SP.3D", false},     {"A+B.3D", false},     {"caf\xc3\xa9.3d", false}, {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::is_valid_dos_name(c.name), c.valid) << c.name;
}

TEST_F(dos_find, search_lists_plain_matching_files_sorted_under_their_dos_names) {
  for (const char* name : {"teapot.3d", "CUBE.3DS", "Cube.3d", "cube.3d", "a.txt", "b.43", ".hidden.3d",
                           "teapot_model.3d", "two.dots.3d", "with space.3d", "caf\xc3\xa9.3d"}) {
    make_file(name);
  }
  fs::create_directory(on_drive("X.3D"));
  fs::create_symlink("teapot.3d", on_drive("link.3d"));
  fs::create_symlink("missing", on_drive("dead.3d"));
  ASSERT_EQ(mkfifo(on_drive("pipe.3d").c_str(), 0600), 0);

  // Files kept out of the plain listing: .hidden.3d, the directory, the dead link, the pipe, and
  // a.txt and b.43, which don't match the pattern. The link to teapot.3d is listed. Of the case
  // pair, Cube.3d takes CUBE.3D and cube.3d gets an alias.
  EXPECT_EQ(find_all("*.3*"),
            (std::vector<std::string>{"CAF_~1.3D", "CUBE.3D", "CUBE.3DS", "CUBE~1.3D", "LINK.3D", "TEAPOT.3D",
                                      "TEAPOT~1.3D", "TWODOT~1.3D", "WITHSP~1.3D"}));
  // 13 is the 9 plain names plus the directory, the hidden file, the dead link and the pipe.
  EXPECT_EQ(find_all("*.3*", platform::kAttrDirectory | platform::kAttrHidden | platform::kAttrSystem).size(), 13u);
  EXPECT_EQ(find_all("X.3D", platform::kAttrDirectory), std::vector<std::string>{"X.3D"});
  // Asking for hidden files adds one name to the nine.
  EXPECT_EQ(find_all("*.3*", platform::kAttrHidden).size(), 10u);
}

TEST_F(dos_find, every_listed_name_opens_its_own_file) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"teapot_model.3d", "TEAPOT~1.3D"}, {"teapot_model2.3d", "TEAPOT~2.3D"}, {"Cube.3d", "CUBE.3D"},
      {"cube.3d", "CUBE~1.3D"},           {"two.dots.3d", "TWODOT~1.3D"},     {"model.3dmodel", "MODEL~1.3DM"},
      {"plain.3d", "PLAIN.3D"},           {"new\nline.3d ", "NEW_LI~1.3D"},
  };
  for (const auto& [linux_name, dos_name] : cases) make_file(linux_name);
  for (const auto& [linux_name, dos_name] : cases) {
    // Both the DOS name and "./" plus the Linux name must open the file.
    for (const std::string& asked : {dos_name, std::string("./") + linux_name}) {
      std::optional<fs::path> path = resolve_dos_name(asked);
      ASSERT_TRUE(path.has_value()) << asked;
      EXPECT_EQ(contents(*path), linux_name) << asked;
    }
  }
  std::optional<fs::path> lower_alias = resolve_dos_name("teapot~2.3d");
  ASSERT_TRUE(lower_alias.has_value());
  EXPECT_EQ(contents(*lower_alias), "teapot_model2.3d");
  std::vector<std::string> listed = find_all("*.3*");
  EXPECT_EQ(listed.size(), cases.size());
  for (const std::string& name : listed) EXPECT_TRUE(resolve_dos_name(name).has_value()) << name;
}

TEST_F(dos_find, names_that_cannot_be_found_resolve_to_nothing) {
  make_file("cube.3d");
  fs::create_directory(on_drive("sub"));
  make_file("sub/inner.3d");
  // CUBE~1.3D resolves to nothing because the one cube.3d is given the plain CUBE.3D. Paths into
  // subdirectories fail with either separator, and so does the bare name of a file that sits in
  // one.
  for (const char* name : {"", "nothing.3d", "CUBE~1.3D", "sub\\inner.3d", "sub/nothing.3d", "inner.3d"}) {
    EXPECT_FALSE(resolve_dos_name(name).has_value()) << name;
  }
}

// A host looks up the file it was given by its exact Linux name: two long
// names that differ only in case each find their own alias.
TEST_F(dos_find, a_linux_name_finds_its_own_entry_and_not_a_neighbour_in_another_case) {
  make_file("stanford-bunny_reconstructed_res2_v1.obj.3d");
  make_file("Stanford-Bunny_reconstructed_res2_v1.obj.3d");
  const platform::DosDirectory drive = platform::DosDirectory::read(on_drive("").string());
  for (const char* name : {"stanford-bunny_reconstructed_res2_v1.obj.3d", "Stanford-Bunny_reconstructed_res2_v1.obj.3d"}) {
    const platform::DosDirEntry* entry = drive.find_linux_name(name);
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_EQ(entry->linux_name, name);
    EXPECT_EQ(contents(drive.path_of(*entry)), name);
  }
  // A Linux-name lookup needs the exact case.
  EXPECT_EQ(drive.find_linux_name("STANFORD-BUNNY_RECONSTRUCTED_RES2_V1.OBJ.3D"), nullptr);
}

TEST_F(dos_find, aliases_skip_taken_names_and_stay_within_twelve_characters) {
  make_file("teapot~1.3d");
  // Eleven long names that share a prefix, so they need alias numbers with one and two digits.
  for (int i = 0; i < 11; ++i) make_file("longname_number_" + std::to_string(10 + i) + ".3d");
  // A 250-character name whose four-character extension is cut to 3QQ.
  make_file(std::string(250, 'z') + ".3" + std::string(3, 'q'));
  std::vector<std::string> listed = find_all("*.3*");
  ASSERT_EQ(listed.size(), 13u);
  // Names are sorted bytewise. 'A' comes before '~', so LONGNA~1 to ~9 sit at 0..8, and LONGN~10
  // and ~11 follow. The two-digit numbers shorten the prefix to keep the name to eight characters.
  EXPECT_EQ(listed[0], "LONGNA~1.3D");
  EXPECT_EQ(listed[9], "LONGN~10.3D");
  EXPECT_EQ(listed[10], "LONGN~11.3D");
  // teapot~1.3d is a valid 8.3 name, so it keeps that name, and no alias given to another file may
  // use it.
  EXPECT_EQ(listed[11], "TEAPOT~1.3D");
  EXPECT_EQ(listed[12], "ZZZZZZ~1.3QQ");
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()).size(), listed.size());
  for (const std::string& name : listed) EXPECT_LE(name.size(), platform::kDosNameChars) << name;
}

// The sweep's directory: a thousand long names that share their first six
// characters, every one aliased.  Each width of number takes a shorter
// prefix, and every name answers to its own entry.
TEST_F(dos_find, a_thousand_names_with_one_prefix_get_aliases_in_one_pass) {
  for (int i = 0; i < 1000; ++i) make_file("shared prefix model " + std::to_string(1000 + i) + ".3d");
  std::vector<std::string> listed = find_all("*.3*");
  ASSERT_EQ(listed.size(), 1000u);
  std::set<std::string> expected;
  for (int n = 1; n <= 1000; ++n) {
    std::string number = std::to_string(n);
    // The prefix shrinks as the number grows: 1..9 give SHARED~n, 10..99 SHARE~nn, 100..999
    // SHAR~nnn and 1000 SHA~1000. All are eight characters.
    expected.insert(std::string("SHARED").substr(0, 7 - number.size()) + "~" + number + ".3D");
  }
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), expected);
  platform::DosDirectory directory = platform::current_machine().dos().read_drive();
  for (const platform::DosDirEntry& entry : directory.entries()) {
    const platform::DosDirEntry* by_dos_name = directory.find(entry.dos_name);
    const platform::DosDirEntry* by_linux_name = directory.find(entry.linux_name);
    EXPECT_EQ(by_dos_name, &entry);
    EXPECT_EQ(by_linux_name, &entry) << entry.linux_name;
  }
  EXPECT_EQ(directory.find("SHARED~1.3D")->linux_name, "shared prefix model 1000.3d");
  // Aliases are numbered in Linux-name order: model 1000 gets ~1 and model 1999 gets ~1000.
  EXPECT_EQ(directory.find("sha~1000.3d")->linux_name, "shared prefix model 1999.3d");
}

// A search walks the directory as find-first read it: files made or removed
// while it runs neither appear nor move the aliases of the names to come.
TEST_F(dos_find, a_search_lists_the_directory_as_it_was_at_find_first) {
  for (const char* name : {"b long name.3d", "c long name.3d", "d.3d"}) make_file(name);
  platform::DosFindBlock block;
  ASSERT_EQ(platform::dos_findfirst("*.3*", block, 0), 0);
  std::vector<std::string> names = {block.name};
  // Both files are added after find-first. "a long name.3d" would sort first, but it must not
  // appear in this search.
  make_file("a long name.3d");
  make_file("e.3d");
  fs::remove(on_drive("c long name.3d"));
  while (platform::dos_findnext(block) == 0) names.emplace_back(block.name);
  EXPECT_EQ(names, (std::vector<std::string>{"BLONGN~1.3D", "CLONGN~1.3D", "D.3D"}));
  // A new search sees the changes.
  EXPECT_EQ(find_all("*.3*"), (std::vector<std::string>{"ALONGN~1.3D", "BLONGN~1.3D", "D.3D", "E.3D"}));
}

TEST_F(dos_find, search_ends_cleanly_and_refuses_bad_patterns) {
  platform::DosFindBlock block;
  // The drive is still empty at this point.
  EXPECT_EQ(platform::dos_findfirst("*.3*", block, 0), -1);
  make_file("only.3d");
  ASSERT_EQ(platform::dos_findfirst("*.3*", block, 0), 0);
  EXPECT_STREQ(block.name, "ONLY.3D");
  // 7 is the length of "only.3d", which is what the file holds.
  EXPECT_EQ(block.size, 7u);
  EXPECT_EQ(platform::dos_findnext(block), -1);
  EXPECT_EQ(platform::dos_findnext(block), -1);
  // The refused patterns: null, empty, one with a directory, one with a drive letter, and one with
  // a four-character extension.
  for (const char* pattern : {static_cast<const char*>(nullptr), "", "sub/*.3*", "C:*.3*", "ABCDEFGH.3DSX"}) {
    EXPECT_EQ(platform::dos_findfirst(pattern, block, 0), -1) << (pattern ? pattern : "null");
  }
}

// A directory of real model files, meshes and other files, on the drive of
// a machine with or without a translator.
class translated_drive : public ::testing::Test {
 protected:
  void SetUp() override {
    // Plain model files hold a number. Mesh files hold "mesh N", which the FakeTranslator is
    // expected to turn into N, or "solid x", which it refuses.
    const std::pair<const char*, const char*> files[] = {
        {"CUBE.3D", "5"},           {"model.3d", "6"},         {"cube.obj", "mesh 11"}, {"my house.obj", "mesh 12"},
        {"teapot.3ds", "mesh 13"},  {"Plain.mesh", "mesh 14"}, {"bad.obj", "solid x"},  {"notes.txt", "mesh 15"},
        {"sphere.obj.3d", "mesh 16"},
    };
    for (const auto& [name, text] : files) dir_.write(name, text);
    // A directory with a mesh extension, which must not be listed.
    fs::create_directory(dir_.path() / "x.obj");
  }

  platform::MachineConfig drive(bool translating) const {
    platform::MachineConfig config = dir_.drive();
    // Without this, the machine reads meshes as ordinary files.
    if (translating) config.translator = std::make_shared<testing_support::FakeTranslator>();
    return config;
  }
  static std::vector<std::string> listed() {
    std::vector<std::string> names;
    platform::DosFindBlock block;
    for (int16_t r = platform::dos_findfirst("*.3*", block, 0); r == 0; r = platform::dos_findnext(block))
      names.emplace_back(block.name);
    return names;
  }
  // The number a name reads as, or the machine's message when it cannot be opened.
  static std::string read_as(const std::string& name) {
    platform::DosTextFile file;
    if (!file.open(name.c_str())) return platform::current_machine().dos().last_error();
    platform::NumberRead<int16_t> read = file.read_int16();
    // A file that opens but whose first word is not a whole number gives the same "not a number"
    // text every time.
    return read.status == platform::NumberStatus::ok ? std::to_string(read.value) : "not a number";
  }

  testing_support::DriveDir dir_;
};

TEST_F(translated_drive, meshes_are_listed_as_model_files_beside_the_real_ones) {
  platform::Machine machine(drive(true));
  platform::MachineScope scope(machine);
  // Meshes are listed with "3" and the first two letters of their extension: cube.obj gives
  // CUBE.3OB and Plain.mesh gives PLAIN.3ME. notes.txt and the x.obj directory are left out.
  // teapot.3ds already matches and keeps its name.
  EXPECT_EQ(listed(), (std::vector<std::string>{"BAD.3OB", "CUBE.3D", "CUBE.3OB", "MODEL.3D", "MYHOUS~1.3OB",
                                                "PLAIN.3ME", "SPHERE~1.3D", "TEAPOT.3DS"}));
}

// The listed name shows the mesh's kind, so that meshes of one name differ.
TEST(translated_names, show_the_kind_after_3) {
  testing_support::DriveDir dir;
  for (const char* name : {"spider.obj", "Spider_binary.stl", "duck.dae", "duck.gltf", "duck.glb", "room.3ds", "f.x"})
    dir.write(name, "mesh 1");
  platform::MachineConfig config = dir.drive();
  config.translator = std::make_shared<testing_support::FakeTranslator>();
  platform::Machine machine(config);
  platform::MachineScope scope(machine);
  std::vector<std::string> names;
  platform::DosFindBlock block;
  for (int16_t r = platform::dos_findfirst("*.3*", block, 0); r == 0; r = platform::dos_findnext(block))
    names.emplace_back(block.name);
  // gltf and glb both map to 3GL, so the second duck gets DUCK~1.3GL. A one-letter extension gives
  // "3X", and .stl gives 3ST.
  EXPECT_EQ(names, (std::vector<std::string>{"DUCK.3DA", "DUCK.3GL", "DUCK~1.3GL", "F.3X", "ROOM.3DS", "SPIDER.3OB",
                                             "SPIDER~1.3ST"}));
}

TEST_F(translated_drive, listed_and_linux_names_read_as_the_translation_or_fail_with_its_message) {
  platform::Machine machine(drive(true));
  platform::MachineScope scope(machine);
  const std::pair<const char*, const char*> cases[] = {
      {"CUBE.3D", "5"},         {"CUBE.3OB", "11"},      {"cube.obj", "11"},    {"MYHOUS~1.3OB", "12"},
      {"my house.obj", "12"},   {"teapot.3ds", "13"},    {"TEAPOT.3DS", "13"},  {"plain.3me", "14"},
      {"model.3d", "6"},        {"SPHERE~1.3D", "not a number"}, {"BAD.3OB", "not a mesh: solid"},
      {"bad.obj", "not a mesh: solid"}, {"NOTES.TXT", "not a number"},
  };
  for (const auto& [name, reads_as] : cases) EXPECT_EQ(read_as(name), reads_as) << name;
}

// The window's title names the model shown by what the machine noted.
TEST_F(translated_drive, a_mesh_opened_is_noted_by_its_own_name) {
  platform::Machine machine(drive(true));
  platform::MachineScope scope(machine);
  for (const auto& [name, noted] : {std::pair{"CUBE.3OB", "cube.obj"}, {"MYHOUS~1.3OB", "my house.obj"}, {"CUBE.3D", "CUBE.3D"}}) {
    platform::DosTextFile file;
    ASSERT_TRUE(file.open(name)) << name;
    // A mesh is noted by its Linux name. A plain file is noted by the name it was asked for.
    EXPECT_EQ(machine.dos().file_history().last_opened, noted);
  }
}

TEST_F(translated_drive, without_a_translator_meshes_are_plain_files) {
  platform::Machine machine(drive(false));
  platform::MachineScope scope(machine);
  EXPECT_EQ(listed(), (std::vector<std::string>{"CUBE.3D", "MODEL.3D", "SPHERE~1.3D", "TEAPOT.3DS"}));
  // Without the translator, the "mesh 13" text in teapot.3ds is read as text. cube.obj gets no
  // alias, so CUBE~1.3D does not exist.
  EXPECT_EQ(read_as("TEAPOT.3DS"), "not a number");
  EXPECT_EQ(read_as("CUBE~1.3D"), "No such file or directory");
}

}  // namespace
