// --thumbnail=SIZE IN OUT through the real binary, as a file manager calls
// it: a square PNG of SIZE for a sample, a mesh under a long name with a
// capital extension, models whose colours lie in files beside them, and no
// file at all (status 1) for what cannot be shown.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/cli_run.h"
#include "host/pictures/png.h"
#include "host/scripted/thumbnail.h"
#include "support/test_support.h"

namespace {

using e2e::ScratchDir;
using testing_support::ProcessResult;
using testing_support::run_korvantise;

constexpr char kCubeObj[] =
    "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
    "f 1 2 3 4\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n";

platform::Image read_picture(const ScratchDir& dir, const std::string& name) {
  platform::Image picture;
  std::string error;
  EXPECT_TRUE(host::read_png(dir.file(name), picture, error)) << error;
  return picture;
}

bool has_lit_pixels(const platform::Image& image) {
  for (uint8_t value : image.rgb) {
    if (value != 0) return true;
  }
  return false;
}

TEST(thumbnail_e2e, samples_and_meshes_give_a_square_png_of_the_asked_size) {
  ScratchDir dir;
  const std::string long_name = "A model with a long name, spaces and a capital extension.OBJ";
  dir.write(long_name, kCubeObj);
  struct Case {
    std::string in;
    int size;
  };
  const Case cases[] = {{testing_support::source_path("models/house.3d"), 256},
                        {testing_support::source_path("models/torus.3d"), 16},
                        {dir.file(long_name), 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    ProcessResult run = run_korvantise({"--thumbnail=" + std::to_string(c.size), c.in, "t.png"}, dir.path.string());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    const platform::Image picture = read_picture(dir, "t.png");
    EXPECT_EQ(picture.width, c.size);
    EXPECT_EQ(picture.height, c.size);
    EXPECT_TRUE(has_lit_pixels(picture));
  }
}

TEST(thumbnail_e2e, what_cannot_be_shown_or_written_leaves_no_file) {
  ScratchDir dir;
  dir.write("broken.obj", "not a mesh\n");
  dir.write("broken.3d", "12 lines follow\n");
  struct Case {
    std::vector<std::string> words;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {{"--thumbnail=64", "broken.obj", "t.png"}, 1, "broken.obj: cannot be shown"},
      {{"--thumbnail=64", "broken.3d", "t.png"}, 1, "broken.3d: cannot be shown"},
      {{"--thumbnail=64", "missing.3d", "t.png"}, 1, "missing.3d: cannot be shown"},
      {{"--thumbnail=64", testing_support::source_path("models/cube.3d"), "no-dir/t.png"}, 2, "no-dir/t.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.back());
    ProcessResult run = run_korvantise(c.words, dir.path.string());
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path / "t.png"));
  }
}

// A cube as the files of several formats spell it: corners, their
// triangles, and the faces of the cube as quads.
constexpr std::array<std::array<int, 3>, 8> kCorners = {
    {{-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {-1, 1, 1}, {1, 1, 1}}};
constexpr std::array<std::array<int, 4>, 6> kQuads = {
    {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}}};

std::vector<std::array<int, 3>> cube_triangles() {
  std::vector<std::array<int, 3>> triangles;
  for (const auto& q : kQuads) {
    triangles.push_back({q[0], q[1], q[2]});
    triangles.push_back({q[0], q[2], q[3]});
  }
  return triangles;
}

template <typename T>
void put(std::string& out, T value) {
  char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  out.append(bytes, sizeof value);
}

void write_texture(const ScratchDir& dir, const std::string& name, platform::Rgb color) {
  platform::Image texture(4, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) texture.set(x, y, color);
  }
  std::string error;
  ASSERT_TRUE(host::write_png(dir.file(name), texture, error)) << error;
}

// An OBJ whose faces take red, green and blue from its .mtl.
void write_obj_with_mtl(const ScratchDir& dir, const std::string& name) {
  dir.write("colours.mtl", "newmtl red\nKd 1 0 0\nnewmtl green\nKd 0 1 0\nnewmtl blue\nKd 0 0 1\n");
  std::ostringstream obj;
  obj << "mtllib colours.mtl\n";
  for (const auto& c : kCorners) obj << "v " << c[0] << " " << c[1] << " " << c[2] << "\n";
  const char* materials[] = {"red", "green", "blue"};
  for (size_t f = 0; f < kQuads.size(); ++f) {
    obj << "usemtl " << materials[f % 3] << "\nf";
    for (int v : kQuads[f]) obj << " " << v + 1;
    obj << "\n";
  }
  dir.write(name, obj.str());
}

// The cube's corners, triangles and (one spot of the texture for every
// corner) texture coordinates, as a glTF buffer lays them out.
struct CubeBuffer {
  std::string bytes;
  size_t index_at = 0;
  size_t uv_at = 0;
};

CubeBuffer cube_buffer() {
  CubeBuffer buffer;
  for (const auto& c : kCorners) {
    for (int k : c) put(buffer.bytes, static_cast<float>(k));
  }
  buffer.index_at = buffer.bytes.size();
  for (const auto& t : cube_triangles()) {
    for (int v : t) put(buffer.bytes, static_cast<uint16_t>(v));
  }
  buffer.uv_at = buffer.bytes.size();
  for (size_t k = 0; k < 2 * kCorners.size(); ++k) put(buffer.bytes, 0.5f);
  return buffer;
}

// glTF 2: the buffer in `bin`, the colour from a texture file or a factor.
void write_gltf2(const ScratchDir& dir, const std::string& name, const std::string& bin, const std::string& texture) {
  const CubeBuffer buffer = cube_buffer();
  dir.write(bin, buffer.bytes);
  std::ostringstream j;
  j << R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],)"
    << R"("meshes":[{"primitives":[{"attributes":{"POSITION":0,"TEXCOORD_0":2},"indices":1,"material":0}]}],)";
  if (texture.empty()) {
    j << R"("materials":[{"pbrMetallicRoughness":{"baseColorFactor":[1,0.5,0,1]}}],)";
  } else {
    j << R"("materials":[{"pbrMetallicRoughness":{"baseColorTexture":{"index":0}}}],)"
      << R"("textures":[{"source":0}],"images":[{"uri":")" << texture << R"("}],)";
  }
  j << R"("buffers":[{"byteLength":)" << buffer.bytes.size() << R"(,"uri":")" << bin << R"("}],)"
    << R"("bufferViews":[{"buffer":0,"byteLength":)" << buffer.index_at << R"(},{"buffer":0,"byteOffset":)"
    << buffer.index_at << R"(,"byteLength":)" << buffer.uv_at - buffer.index_at << R"(},{"buffer":0,"byteOffset":)"
    << buffer.uv_at << R"(,"byteLength":)" << buffer.bytes.size() - buffer.uv_at << "}],"
    << R"("accessors":[{"bufferView":0,"componentType":5126,"count":8,"type":"VEC3","min":[-1,-1,-1],"max":[1,1,1]},)"
    << R"({"bufferView":1,"componentType":5123,"count":36,"type":"SCALAR"},)"
    << R"({"bufferView":2,"componentType":5126,"count":8,"type":"VEC2"}]})";
  dir.write(name, j.str());
}

// glTF 1.0: objects by id rather than arrays, a diffuse colour value.
void write_gltf1(const ScratchDir& dir, const std::string& name) {
  const CubeBuffer buffer = cube_buffer();
  dir.write("box1.bin", buffer.bytes);
  std::ostringstream j;
  j << R"({"asset":{"version":"1.0"},"scene":"s","scenes":{"s":{"nodes":["n"]}},"nodes":{"n":{"meshes":["m"]}},)"
    << R"("meshes":{"m":{"primitives":[{"attributes":{"POSITION":"p"},"indices":"i","mode":4,"material":"c"}]}},)"
    << R"("materials":{"c":{"values":{"diffuse":[1,0,1,1]}}},)"
    << R"("buffers":{"b":{"byteLength":)" << buffer.bytes.size() << R"(,"uri":"box1.bin","type":"arraybuffer"}},)"
    << R"("bufferViews":{"vp":{"buffer":"b","byteOffset":0,"byteLength":)" << buffer.index_at << R"(,"target":34962},)"
    << R"("vi":{"buffer":"b","byteOffset":)" << buffer.index_at << R"(,"byteLength":)" << buffer.uv_at - buffer.index_at
    << R"(,"target":34963}},)"
    << R"("accessors":{"p":{"bufferView":"vp","byteOffset":0,"componentType":5126,"count":8,"type":"VEC3",)"
    << R"("min":[-1,-1,-1],"max":[1,1,1]},)"
    << R"("i":{"bufferView":"vi","byteOffset":0,"componentType":5123,"count":36,"type":"SCALAR"}}})";
  dir.write(name, j.str());
}

// Collada whose one material is a texture in a PNG file beside it.
void write_collada(const ScratchDir& dir, const std::string& name, const std::string& texture) {
  std::ostringstream corners, triangles;
  for (const auto& c : kCorners) corners << c[0] << " " << c[1] << " " << c[2] << " ";
  for (const auto& t : cube_triangles()) {
    for (int v : t) triangles << v << " 0 ";
  }
  std::ostringstream x;
  x << R"(<?xml version="1.0"?><COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">)"
    << R"(<asset><up_axis>Y_UP</up_axis></asset>)"
    << R"(<library_images><image id="img"><init_from>)" << texture << R"(</init_from></image></library_images>)"
    << R"(<library_effects><effect id="fx"><profile_COMMON>)"
    << R"(<newparam sid="surf"><surface type="2D"><init_from>img</init_from></surface></newparam>)"
    << R"(<newparam sid="samp"><sampler2D><source>surf</source></sampler2D></newparam>)"
    << R"(<technique sid="t"><lambert><diffuse><texture texture="samp" texcoord="UV"/></diffuse></lambert></technique>)"
    << R"(</profile_COMMON></effect></library_effects>)"
    << R"(<library_materials><material id="mat"><instance_effect url="#fx"/></material></library_materials>)"
    << R"(<library_geometries><geometry id="g"><mesh>)"
    << R"(<source id="p"><float_array id="pa" count="24">)" << corners.str() << R"(</float_array><technique_common>)"
    << R"(<accessor source="#pa" count="8" stride="3"><param name="X" type="float"/><param name="Y" type="float"/>)"
    << R"(<param name="Z" type="float"/></accessor></technique_common></source>)"
    << R"(<source id="uv"><float_array id="uva" count="2">0.5 0.5</float_array><technique_common>)"
    << R"(<accessor source="#uva" count="1" stride="2"><param name="S" type="float"/><param name="T" type="float"/>)"
    << R"(</accessor></technique_common></source>)"
    << R"(<vertices id="v"><input semantic="POSITION" source="#p"/></vertices>)"
    << R"(<triangles material="m" count="12"><input semantic="VERTEX" source="#v" offset="0"/>)"
    << R"(<input semantic="TEXCOORD" source="#uv" offset="1" set="0"/><p>)" << triangles.str() << R"(</p></triangles>)"
    << R"(</mesh></geometry></library_geometries>)"
    << R"(<library_visual_scenes><visual_scene id="s"><node id="n"><instance_geometry url="#g"><bind_material>)"
    << R"(<technique_common><instance_material symbol="m" target="#mat">)"
    << R"(<bind_vertex_input semantic="UV" input_semantic="TEXCOORD" input_set="0"/></instance_material>)"
    << R"(</technique_common></bind_material></instance_geometry></node></visual_scene></library_visual_scenes>)"
    << R"(<scene><instance_visual_scene url="#s"/></scene></COLLADA>)";
  dir.write(name, x.str());
}

// A colour by its hue and saturation, whatever its brightness: a
// thumbnail's pixel is its lines' colour dimmed by how much of it they cover.
std::array<double, 3> direction(platform::Rgb c) {
  const double top = std::max({c.r, c.g, c.b});
  return {c.r / top, c.g / top, c.b / top};
}

bool same_direction(platform::Rgb a, platform::Rgb b) {
  const auto da = direction(a), db = direction(b);
  for (int k = 0; k < 3; ++k) {
    if (std::abs(da[k] - db[k]) > 0.2) return false;
  }
  return true;
}

// Processes whose directory is `dir`: what a run there left behind.
bool nothing_runs_in(const std::filesystem::path& dir) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::error_code ec;
    if (std::filesystem::read_symlink(entry.path() / "cwd", ec) == dir) return false;
  }
  return true;
}

// The colours the program drew the model in: right of the read-out strip.
std::vector<platform::Rgb> model_colors(const platform::Image& picture, int left) {
  std::vector<platform::Rgb> colors;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = left; x < picture.width; ++x) {
      const platform::Rgb c = picture.at(x, y);
      if (c != platform::Rgb{} && std::find(colors.begin(), colors.end(), c) == colors.end()) colors.push_back(c);
    }
  }
  return colors;
}

// The thumbnail is drawn in the colours --render draws the model in at the
// same view: every one of them appears, and nearly every lit pixel is one of
// them (a pixel where lines of two colours meet is a blend).
::testing::AssertionResult colored_as(const platform::Image& thumbnail, const std::vector<platform::Rgb>& drawn) {
  std::vector<bool> seen(drawn.size(), false);
  int lit = 0, matched = 0;
  for (int y = 0; y < thumbnail.height; ++y) {
    for (int x = 0; x < thumbnail.width; ++x) {
      const platform::Rgb c = thumbnail.at(x, y);
      if (c == platform::Rgb{}) continue;
      ++lit;
      const auto found = std::find_if(drawn.begin(), drawn.end(), [&](platform::Rgb d) { return same_direction(c, d); });
      if (found == drawn.end()) continue;
      ++matched;
      seen[static_cast<size_t>(found - drawn.begin())] = true;
    }
  }
  if (lit == 0) return ::testing::AssertionFailure() << "nothing drawn";
  for (size_t k = 0; k < drawn.size(); ++k) {
    if (!seen[k]) return ::testing::AssertionFailure() << "colour " << k << " of --render's is missing";
  }
  if (matched * 10 < lit * 9) return ::testing::AssertionFailure() << matched << " of " << lit << " pixels match";
  return ::testing::AssertionSuccess();
}

// Models whose colours or buffers lie in files beside them give the
// thumbnail --render's picture of them, colours and all, under a long name
// with a capital extension too.
TEST(thumbnail_e2e, models_in_several_files_show_in_their_colours) {
  struct Case {
    std::string model;
    std::string render_as;  // a name --render takes, when the model's is too long for it
    void (*make)(const ScratchDir&, const std::string&);
  };
  const Case cases[] = {
      {"A cube with its colours in a separate materials file.OBJ", "cube.obj", write_obj_with_mtl},
      {"Box.gltf", "", [](const ScratchDir& d, const std::string& n) { write_gltf2(d, n, "box.bin", ""); }},
      {"BoxTextured.gltf", "",
       [](const ScratchDir& d, const std::string& n) {
         write_texture(d, "cyan.png", {0, 200, 220});
         write_gltf2(d, n, "boxtex.bin", "cyan.png");
       }},
      {"Box glTF 1.gltf", "", write_gltf1},
      {"Textured Box.DAE", "",
       [](const ScratchDir& d, const std::string& n) {
         write_texture(d, "green.png", {0, 200, 0});
         write_collada(d, n, "green.png");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    ScratchDir dir;
    c.make(dir, c.model);
    const std::string render_as = c.render_as.empty() ? c.model : c.render_as;
    if (!c.render_as.empty()) c.make(dir, c.render_as);
    ProcessResult render = run_korvantise({"--render=r.png", "--mode=ega", "--longitude=35", "--latitude=25", render_as},
                                          dir.path.string());
    ASSERT_EQ(render.status, 0) << render.err;
    ProcessResult thumbnail = run_korvantise({"--thumbnail=128", "--", dir.file(c.model), "t.png"}, dir.path.string());
    ASSERT_EQ(thumbnail.status, 0) << thumbnail.err;
    const std::vector<platform::Rgb> drawn = model_colors(read_picture(dir, "r.png"), host::kReadOutStripPx);
    EXPECT_TRUE(std::none_of(drawn.begin(), drawn.end(), [](platform::Rgb d) { return d.r == d.g && d.g == d.b; }));
    EXPECT_TRUE(colored_as(read_picture(dir, "t.png"), drawn));
  }
}

// The command line of the installed .thumbnailer with its fields filled in,
// as a file manager runs it.
std::vector<std::string> thumbnailer_words(const std::string& size, const std::string& in, const std::string& out) {
  std::ifstream entry(testing_support::source_path("data/korvantise.thumbnailer"));
  std::string line;
  while (std::getline(entry, line) && !line.starts_with("Exec=")) {
  }
  std::istringstream fields(line.substr(std::strlen("Exec=korvantise ")));
  std::vector<std::string> words;
  for (std::string word; fields >> word;) {
    for (const auto& [field, value] : {std::pair{"%s", size}, std::pair{"%i", in}, std::pair{"%o", out}}) {
      if (const size_t at = word.find(field); at != std::string::npos) word.replace(at, 2, value);
    }
    words.push_back(word);
  }
  return words;
}

// What a Downloads folder may hold: a name like an option, run as the file
// manager runs it; a model under a TMPDIR that is gone (the thumbnail needs
// no scratch space); a link where the thumbnail goes, left as it is.
TEST(thumbnail_e2e, odd_names_a_missing_tmpdir_and_a_linked_output) {
  ScratchDir dir;
  dir.write("--help.obj", kCubeObj);
  dir.write("real.png", "a picture");
  std::filesystem::create_symlink("real.png", dir.path / "link.png");
  const std::vector<std::string> words = thumbnailer_words("64", "--help.obj", "t.png");
  ProcessResult dashed = run_korvantise(words, dir.path.string());
  EXPECT_EQ(dashed.status, 0) << words.front() << " " << dashed.err;
  EXPECT_EQ(read_picture(dir, "t.png").width, 64);

  const char* tmpdir = std::getenv("TMPDIR");
  const std::string kept = tmpdir ? tmpdir : "";
  ::setenv("TMPDIR", dir.file("gone").c_str(), 1);
  ProcessResult no_tmpdir = run_korvantise({"--thumbnail=64", "--", dir.file("--help.obj"), "u.png"}, dir.path.string());
  tmpdir ? ::setenv("TMPDIR", kept.c_str(), 1) : ::unsetenv("TMPDIR");
  EXPECT_EQ(no_tmpdir.status, 0) << no_tmpdir.err;
  EXPECT_TRUE(has_lit_pixels(read_picture(dir, "u.png")));

  ProcessResult linked = run_korvantise({"--thumbnail=64", "--", "--help.obj", "link.png"}, dir.path.string());
  EXPECT_EQ(linked.status, 2);
  EXPECT_NE(linked.err.find("link.png: is a symbolic link"), std::string::npos) << linked.err;
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path / "link.png"));
  EXPECT_EQ(dir.read("real.png"), "a picture");
}

// A thumbnail killed at any moment leaves no file: none in TMPDIR, none
// beside its output.  A mesh big enough to take a while is killed at a few
// moments of its run.
TEST(thumbnail_e2e, a_kill_at_any_moment_leaves_nothing) {
  ScratchDir dir;
  std::ostringstream grid;
  constexpr int kSide = 200;
  for (int y = 0; y <= kSide; ++y) {
    for (int x = 0; x <= kSide; ++x) grid << "v " << x << " " << y << " " << (x * 7 + y * 13) % 5 * 0.05 << "\n";
  }
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const int a = y * (kSide + 1) + x + 1;
      grid << "f " << a << " " << a + 1 << " " << a + kSide + 2 << " " << a + kSide + 1 << "\n";
    }
  }
  dir.write("out/grid.obj", grid.str());
  std::filesystem::create_directory(dir.path / "tmp");
  const char* tmpdir = std::getenv("TMPDIR");
  const std::string kept = tmpdir ? tmpdir : "";
  ::setenv("TMPDIR", dir.file("tmp").c_str(), 1);
  for (int delay_ms : {0, 20, 40, 80, 160}) {
    SCOPED_TRACE(delay_ms);
    const pid_t thumbnail = testing_support::start_process(KORV_BINARY, {"--thumbnail=64", "--", "grid.obj", "t.png"},
                                                           dir.file("out"));
    ::usleep(static_cast<useconds_t>(delay_ms) * 1000);
    ::kill(thumbnail, SIGKILL);
    ::waitpid(thumbnail, nullptr, 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path / "tmp"));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path / "out")) names.push_back(entry.path().filename());
    std::erase(names, "t.png");  // a thumbnail that finished first
    EXPECT_EQ(names, std::vector<std::string>{"grid.obj"});
  }
  tmpdir ? ::setenv("TMPDIR", kept.c_str(), 1) : ::unsetenv("TMPDIR");
}

// A file manager runs the thumbnailer on every file of a Downloads folder:
// a reader that loops for ever costs it about five seconds, a file too large
// to read within the budget (a sparse 2 GB file costs no disk) or one that is
// not a plain file, nothing at all.  Either way: status 1 and no picture.
TEST(thumbnail_e2e, a_file_beyond_the_budget_ends_it_soon_with_no_picture) {
  ScratchDir dir;
  dir.write("slow.ply", testing_support::looping_ply());
  for (const char* name : {"huge.stl", "huge.gltf"}) {
    const int fd = ::open(dir.file(name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_EQ(::ftruncate(fd, off_t{2} << 30), 0);
    ::close(fd);
  }
  ASSERT_EQ(::mkfifo(dir.file("pipe.obj").c_str(), 0644), 0);
  struct Case {
    const char* in;
    std::string message;
    double least_seconds;
    double most_seconds;
  };
  const Case cases[] = {
      {"slow.ply", "ran out of time", 4.5, 15},
      {"huge.stl", "too large for a thumbnail", 0, 2},
      {"huge.gltf", "too large for a thumbnail", 0, 2},
      {"pipe.obj", "not a plain file", 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    const auto start = std::chrono::steady_clock::now();
    ProcessResult run = run_korvantise({"--thumbnail=64", c.in, "t.png"}, dir.path.string());
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_GE(took.count(), c.least_seconds);
    EXPECT_LE(took.count(), c.most_seconds);
    EXPECT_FALSE(std::filesystem::exists(dir.path / "t.png"));
    EXPECT_TRUE(testing_support::within_seconds(5, [&] { return nothing_runs_in(dir.path); }));  // its reader went with it
  }
}

}  // namespace
