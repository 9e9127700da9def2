/*
 * Tests for host::parse_command_line, which turns a word list into HostOptions or into a refusal
 * with exit status 2, an err that starts with the program's name prefix, and an empty out. The
 * scratch directory from ModelDir gives the drive and directory checks real files and folders to
 * find. Later tests hold the option rows shared by host and convert to the parser. Each stated
 * default must match the run that omits it, and each option that takes a value must read it the
 * same way spaced or after '='; describe compares these parses as whole text. Completions must
 * match the rows, and each row's range or choices must be enforced with its own refusal text.
 */
#include "host/command_line.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "convert/cli.h"
#include "convert/option_table.h"
#include "convert/files/reader_sandbox.h"
#include "host/drive/mesh_translator.h"
#include "support/test_support.h"

namespace {

using Words = std::vector<std::string>;

// The host reads words only up to the first non-option word or the first "--", and every word
// after that goes to program_args unread. Only one "--" is used up, so {"--", "--", "x"} leaves
// {"--", "x"}, and after "--" even "-" or "-x.3d" is a program word.
TEST(command_line, host_words_end_at_the_model_name_or_double_dash) {
  struct Case {
    Words words;
    Words program_args;
  };
  // With no words at all there are no program args, and the parse still succeeds.
  const Case cases[] = {
      {{}, {}},
      {{"cube.3d"}, {"cube.3d"}},
      {{"--headless", "cube.3d", "--card=cga", "more"}, {"cube.3d", "--card=cga", "more"}},
      {{"--headless", "--", "--odd.3d"}, {"--odd.3d"}},
      {{"--", "--", "x"}, {"--", "x"}},
      {{"--", "-x.3d"}, {"-x.3d"}},
      {{"--", "-"}, {"-"}},
  };
  for (const Case& c : cases) {
    host::ParseResult result = host::parse_command_line(c.words);
    // Streaming err into the assertion makes a failing case show the parser's own message.
    ASSERT_TRUE(result.options.has_value()) << result.err;
    EXPECT_EQ(result.options->program_args, c.program_args);
  }
}

TEST(command_line, options_set_the_machine) {
  // Every host-only option here is written in its equals form except the two flags, which take no
  // value.
  host::ParseResult result = host::parse_command_line(
      {"--headless", "--script=s.txt", "--memory=9000", "--card=hercules", "--mono=amber", "--no-mouse",
       "--sensitivity=2.5"});
  ASSERT_TRUE(result.options.has_value()) << result.err;
  const host::HostOptions& o = *result.options;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.script, "s.txt");
  // The byte count is stored unsigned, hence the 9000u.
  EXPECT_EQ(o.machine.dos_free_bytes, 9000u);
  EXPECT_EQ(o.machine.card, platform::Card::hercules);
  EXPECT_EQ(o.machine.mono_tint, platform::MonoTint::amber);
  EXPECT_EQ(o.machine.mouse, platform::MouseSetup::no_mouse);
  EXPECT_DOUBLE_EQ(o.sensitivity, 2.5);
}

TEST(command_line, mesh_options_shape_the_conversion) {
  // An axis without a sign counts as positive, so "--up=z" is expected as {z, +1}, and
  // "--front=-x" as {x, -1}.
  host::ParseResult result =
      host::parse_command_line({"--up=z", "--front=-x", "--crease=20", "--all-edges", "--color=4", "truck.gltf"});
  ASSERT_TRUE(result.options.has_value()) << result.err;
  const convert::ConvertOptions& mesh = result.options->mesh;
  EXPECT_EQ(mesh.frame.up, (convert::Direction{convert::Axis::z, 1}));
  EXPECT_EQ(mesh.frame.front, (convert::Direction{convert::Axis::x, -1}));
  EXPECT_DOUBLE_EQ(mesh.edges.crease_degrees, 20.0);
  EXPECT_TRUE(mesh.edges.all_edges);
  EXPECT_EQ(mesh.color, 4);
}

TEST(command_line, defaults_are_a_vga_machine_with_a_mouse) {
  // With no words the parse must still succeed, and it yields the machine defaults.
  host::ParseResult result = host::parse_command_line({});
  ASSERT_TRUE(result.options.has_value());
  EXPECT_FALSE(result.options->headless);
  EXPECT_EQ(result.options->machine.card, platform::Card::vga);
  EXPECT_EQ(result.options->machine.mouse, platform::MouseSetup::present);
  EXPECT_EQ(result.options->machine.dos_free_bytes, platform::kDefaultDosFreeBytes);
  EXPECT_DOUBLE_EQ(result.options->sensitivity, 1.0);
}

// A default --help states is a value its option takes, and the value a run
// gets without it (those of --render are checked where the rows are).
TEST(command_line, the_defaults_help_states_are_the_runs_own) {
  // The host rows are copied into a vector and the convert rows appended, so both tables are
  // checked in one loop.
  std::vector<cli::OptionRow> rows(host::option_rows().begin(), host::option_rows().end());
  rows.insert(rows.end(), convert::option_rows().begin(), convert::option_rows().end());
  for (const cli::OptionRow& row : rows) {
    // A row with an empty default states none in --help, so there is nothing to check for it.
    if (row.default_value.empty()) continue;
    // The stated default must pass the row's own reader, which means it lies inside the row's
    // range or choices.
    EXPECT_FALSE(cli::read_value(row, row.default_value).refusal) << row.name << " " << row.default_value;
  }
  Words stated;
  // For these five options, writing out the help-stated default must give the same options as
  // omitting it. --crease is found in the host rows, so the host table carries the mesh options as
  // well.
  for (std::string_view name : {"--card", "--mono", "--sensitivity", "--memory", "--crease"}) {
    stated.push_back(std::string(name) + "=" + std::string(cli::find_row(host::option_rows(), name)->default_value));
  }
  // Both parses are expected to succeed here.
  const host::HostOptions given = *host::parse_command_line(stated).options;
  const host::HostOptions none = *host::parse_command_line({}).options;
  EXPECT_EQ(given.machine.card, none.machine.card);
  EXPECT_EQ(given.machine.mono_tint, none.machine.mono_tint);
  EXPECT_EQ(given.sensitivity, none.sensitivity);
  EXPECT_EQ(given.machine.dos_free_bytes, none.machine.dos_free_bytes);
  // same_drawing compares the two mesh option sets as a whole rather than field by field.
  EXPECT_TRUE(convert::same_drawing(given.mesh, none.mesh));

  Words render = {"--render=a.png"};
  // Render options only parse beside --render and a model, so the word list begins with
  // --render=a.png and ends with m.3d.
  for (std::string_view name : {"--mode", "--projection", "--longitude", "--latitude", "--fps", "--aspect", "--scale"}) {
    // "0": --scale's number row, not its word row.
    render.push_back(std::string(name) + "=" +
                     std::string(cli::find_row(host::option_rows(), name, "0")->default_value));
  }
  render.push_back("m.3d");
  const host::ParseResult stated_run = host::parse_command_line(render);
  const host::ParseResult plain_run = host::parse_command_line({"--render=a.png", "m.3d"});
  // The check comes before either options value is dereferenced, and on failure it prints both err
  // texts.
  ASSERT_TRUE(stated_run.options && plain_run.options) << stated_run.err << plain_run.err;
  const host::RenderOptions& stated_render = stated_run.options->render;
  const host::RenderOptions& plain = plain_run.options->render;
  EXPECT_EQ(stated_render.mode, plain.mode);
  EXPECT_EQ(stated_render.projection, plain.projection);
  EXPECT_EQ(stated_render.longitude_deg, plain.longitude_deg);
  EXPECT_EQ(stated_render.latitude_deg, plain.latitude_deg);
  EXPECT_EQ(stated_render.fps, plain.fps);
  EXPECT_EQ(stated_render.aspect, plain.aspect);
  EXPECT_EQ(stated_render.scale, plain.scale);
}

// What the page builds its mesh controls from.
TEST(command_line, rows_as_json_give_each_rows_words_bounds_and_default) {
  // rows_json must give a JSON array that holds each row as an object with its keys in a fixed
  // order. A low of 0 with a high of -1 marks a row with no numeric range, as --up shows.
  const std::string json = cli::rows_json(convert::kMeshRows);
  EXPECT_EQ(json.front(), '[');
  EXPECT_EQ(json.back(), ']');
  for (const char* row :
       {R"({"name":"--up","kind":"choice","choices":["+x","-x","+y","-y","+z","-z"],"low":0,"high":-1,"whole":false,"default":""})",
        R"({"name":"--crease","kind":"number","choices":[],"low":0,"high":180,"whole":false,"default":"1"})",
        R"({"name":"--all-edges","kind":"none",)",
        R"({"name":"--color","kind":"number","choices":[],"low":1,"high":15,"whole":true,"default":""})"}) {
    EXPECT_NE(json.find(row), std::string::npos) << row << "\n" << json;
  }
}

TEST(command_line, script_takes_the_next_word_or_an_equals_value) {
  // Both forms must take "--odd name" as the script even though it starts with "--", and leave
  // nothing for the program.
  for (const Words& words : {Words{"--headless", "--script", "--odd name"}, Words{"--headless", "--script=--odd name"}}) {
    host::ParseResult result = host::parse_command_line(words);
    ASSERT_TRUE(result.options.has_value()) << result.err;
    EXPECT_EQ(result.options->script, "--odd name");
    EXPECT_TRUE(result.options->program_args.empty());
  }
}

TEST(command_line, every_card_and_mouse_setup_is_reachable) {
  const std::pair<const char*, platform::Card> cards[] = {{"--card=vga", platform::Card::vga},
                                                          {"--card=ega", platform::Card::ega},
                                                          {"--card=cga", platform::Card::cga},
                                                          {"--card=hercules", platform::Card::hercules},
                                                          {"--card=none", platform::Card::none}};
  for (const auto& [word, card] : cards) {
    // Each card word must map to its own enum value, so no card is unreachable from the command
    // line.
    EXPECT_EQ(host::parse_command_line({word}).options->machine.card, card) << word;
  }
  EXPECT_EQ(host::parse_command_line({"--no-mouse-driver"}).options->machine.mouse, platform::MouseSetup::no_driver);
  // 0 and 589824 are both accepted; the bad-words test refuses 589825, so 589824 is the top of the
  // range.
  EXPECT_EQ(host::parse_command_line({"--memory=0"}).options->machine.dos_free_bytes, 0u);
  EXPECT_EQ(host::parse_command_line({"--memory=589824"}).options->machine.dos_free_bytes, 589'824u);
}

TEST(command_line, help_and_version_print_and_exit_zero) {
  // --help wins even with a valid option before it and an unknown one after it: no options, exit
  // status 0, and the help text in out.
  host::ParseResult help = host::parse_command_line({"--card=cga", "--help", "--bogus"});
  EXPECT_FALSE(help.options.has_value());
  EXPECT_EQ(help.exit_status, 0);
  // The trailing space in "--no-mouse " keeps it from matching inside "--no-mouse-driver".
  for (const char* option : {"--headless", "--script", "--drive=", "--memory=", "--card=", "--mono=", "--no-mouse ",
                             "--no-mouse-driver", "--sensitivity=", "--version", "--help"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  // All of it, line by line: the man page is made from it, and the rows'
  // ranges and defaults are written into it.
  EXPECT_TRUE(testing_support::matches_golden_text(
      testing_support::source_path("tests/host/golden/korvantise_help.txt"), help.out));
  // --version prints the name and version to out, and on err a line naming the reader sandbox.
  host::ParseResult version = host::parse_command_line({"--version"});
  EXPECT_FALSE(version.options.has_value());
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_EQ(version.out, "korvantise 0.1.0\n");
  // The expected sandbox name is computed from what the running machine offers, so this assertion
  // follows the test host.
  EXPECT_EQ(version.err,
            "reader sandbox: " + std::string(convert::reader_sandbox_name(convert::reader_sandbox_available())) + "\n");
}

TEST(command_line, bad_words_are_refused_with_status_2) {
  // 38 characters, one more than the 37-character limit the refusal names.
  const std::string long_name(38, 'a');
  struct Case {
    Words words;
    const char* says;
  };
  // Each case gives the words and a piece of text that err must contain. A word starting with '-'
  // before "--" is an unknown option, and the message points to "--"; "-" alone is refused the
  // same way.
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--bogus=1"}, "unknown option '--bogus'"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"--memory"}, "--memory needs a value"},
      {{"--memory=-1"}, "--memory"},
      {{"--memory=12k"}, "--memory"},
      {{"--memory=589825"}, "--memory"},
      {{"--memory="}, "--memory"},
      {{"--card=mda"}, "--card"},
      {{"--mono=blue"}, "--mono"},
      {{"--sensitivity=0"}, "--sensitivity"},
      {{"--sensitivity=-1"}, "--sensitivity"},
      {{"--sensitivity=nan"}, "--sensitivity"},
      {{"--sensitivity=inf"}, "--sensitivity"},
      {{"--sensitivity=101"}, "--sensitivity"},
      {{"--sensitivity=1x"}, "--sensitivity"},
      {{"--headless", "--script"}, "--script"},
      {{"--headless", "--script="}, "--script"},
      {{"--script=s.txt"}, "--script needs --headless"},
      {{"--scale=smooth"}, "--scale must be integer or fit"},
      {{"--scale"}, "--scale needs a value"},
      {{"--up=y", "--front=-y"}, "--up and --front lie along one axis"},
      {{"--up=up"}, "--up needs an axis"},
      {{"--front"}, "--front needs a value"},
      {{"--crease=181"}, "--crease needs an angle"},
      {{"--color=16"}, "--color needs a colour number"},
      {{"--all-edges=1"}, "--all-edges takes no value"},
      {{"--window=960"}, "--window needs a size"},
      {{"--window=319x240"}, "--window needs a size"},
      {{"--window=640x239"}, "--window needs a size"},
      {{"--window=640x480x2"}, "--window needs a size"},
      {{"--window=99999999999x480"}, "--window needs a size"},
      {{"--fullscreen=yes"}, "--fullscreen takes no value"},
      {{"--shot-dir="}, "--shot-dir needs a directory"},
      {{long_name}, "longer than 37 characters"},
      {{"--", long_name}, "longer than 37 characters"},
      {{"-x", "--headless"}, "unknown option '-x' (a model whose name starts with '-' follows '--'"},
      {{"--headless", "-", "--script=s.txt"}, "unknown option '-'"},
      {{"-" + long_name}, "follows '--'"},
      {{"--headless", "--frobnicate"}, "unknown option '--frobnicate'"},
      {{"--headless", "--card=mda"}, "--card must be vga, ega, cga, hercules or none, not 'mda'"},
      {{"--headless", "--memory=lots"}, "--memory needs a byte count"},
      {{"--headless", "--sensitivity=0"}, "--sensitivity needs a number"},
      {{"--headless", "model_name_of_thirty_eight_characters.3d"}, "longer than 37 characters"},
      {{"--headless", "-x", "--script", "never_read.txt"}, "unknown option '-x'"},
  };
  for (const Case& c : cases) {
    host::ParseResult result = host::parse_command_line(c.words);
    EXPECT_FALSE(result.options.has_value()) << c.says;
    EXPECT_EQ(result.exit_status, 2) << c.says;
    // rfind with a start position of 0 only matches at the front, so this checks that err starts
    // with the program's name prefix.
    EXPECT_EQ(result.err.rfind("korvantise: ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    // A refusal writes nothing to out.
    EXPECT_TRUE(result.out.empty());
  }
}

// A scratch directory holding a model and a subdirectory, removed afterwards.
struct ModelDir {
  ModelDir() {
    char pattern[] = "/tmp/korv-options-XXXXXX";
    // mkdtemp rewrites the XXXXXX of the local buffer in place, so the name is copied into path
    // before the buffer goes out of scope.
    path = mkdtemp(pattern);
    std::filesystem::create_directory(path + "/sub");
    // Each temporary ofstream closes at the end of its statement, so the file is on disk before
    // any test uses it.
    for (const char* name : {"/cube.3d", "/-x.3d", "/sub/cube.3d"}) std::ofstream(path + name) << "0\n0\n";
  }
  ~ModelDir() { std::filesystem::remove_all(path); }
  std::string path;
};

// What --render and --thumbnail refuse before anything runs: a picture
// they cannot name or write, options that contradict them or each other.
TEST(command_line, render_and_thumbnail_refusals_end_with_status_2) {
  // dir is only needed for the case that gives a real directory as the model.
  ModelDir dir;
  struct Case {
    Words words;
    const char* says;
  };
  // Every case names only what err must contain. house.3d need not exist, since these refusals
  // come before any model is looked up, apart from the real "sub" directory.
  const Case cases[] = {
      {{"--render=house.3d", "house.3d"}, "--render writes .png and .gif files (or a directory of them), not 'house.3d'"},
      {{"--render=out.jpg", "house.3d"}, "--render writes .png and .gif files (or a directory of them), not 'out.jpg'"},
      {{"--drive=" + dir.path, "--render=out.png", "sub"}, "korvantise: sub: is a directory"},
      {{"--render=out.png", "house.3d", "house.3d"}, "is one picture for 2 models"},
      {{"--render=pics/", "a/house.3d", "house.3d"}, "two models would both be pictured as pics/house.png"},
      {{"--render=out.png", "--turntable=4", "house.3d"}, "--turntable needs OUT ending in .gif"},
      {{"--render=f-%s.png", "--turntable=4", "house.3d"}, "'%' in OUT must be one %d"},
      {{"--render=f-%d-%d.png", "house.3d"}, "'%' in OUT must be one %d"},
      {{"--render=out.png", "--mode=vga", "house.3d"}, "--mode must be ega, cga-high"},
      {{"--render=out.png", "--longitude=3601", "house.3d"}, "--longitude needs degrees"},
      {{"--render=out.png", "--latitude=nan", "house.3d"}, "--latitude needs degrees"},
      {{"--render=out.png", "--scale=9", "house.3d"}, "--scale needs a whole number from 1 to 8"},
      {{"--render=out.png", "--scale=fit", "house.3d"}, "--scale=integer and --scale=fit are the window's"},
      {{"--render=out.gif", "--fps=0", "house.3d"}, "--fps needs a whole number from 1 to 100"},
      {{"--render=out.gif", "--turntable=0", "house.3d"}, "--turntable needs a whole number from 1 to 3600"},
      {{"--render=out.png", "--aspect=16:9", "house.3d"}, "--aspect must be native or 4:3"},
      {{"--render=out.png", "--mode=all", "--aspect=native", "house.3d"}, "--mode=all puts every adapter at 4:3"},
      {{"--render=out.png", "--headless", "--script=s.txt", "house.3d"}, "--render drives the program itself"},
      {{"--render=out.png"}, "--render needs a MODEL"},
      {{"--mode=ega", "house.3d"}, "need --render"},
      {{"--render=", "house.3d"}, "--render needs an output file name"},
      {{"--thumbnail=64", "broken.obj"}, "needs a MODEL and an OUT.png"},
      {{"--thumbnail=8", "broken.obj", "t.png"}, "--thumbnail needs a size in pixels from 16 to 1024"},
      {{"--thumbnail=64", "--render=r.png", "broken.obj", "t.png"}, "--thumbnail takes no --render"},
  };
  // SCOPED_TRACE tags every failing assertion with the case's expected text.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    const host::ParseResult result = host::parse_command_line(c.words);
    EXPECT_FALSE(result.options.has_value());
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.err.rfind("korvantise: ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    EXPECT_TRUE(result.out.empty());
  }
}

TEST(command_line, the_drive_is_the_models_directory_unless_drive_names_one) {
  ModelDir dir;
  // A 40-character directory name, to show the 37-character limit applies only to the model's own
  // name.
  const std::string long_dir = dir.path + "/" + std::string(40, 'd');
  std::filesystem::create_directory(long_dir);
  struct Case {
    Words words;
    std::string drive;
    Words program_args;
  };
  // A path to an existing file makes its directory the drive and its base name the program word,
  // while later words are left alone. If the directory does not exist, or the word ends in '/',
  // the word passes through unchanged and the drive stays empty. An explicit --drive keeps
  // relative names such as sub/cube.3d as written.
  const Case cases[] = {
      {{}, "", {}},
      {{"cube.3d"}, "", {"cube.3d"}},
      {{dir.path + "/cube.3d", "x"}, dir.path, {"cube.3d", "x"}},
      {{"--", dir.path + "/sub/cube.3d"}, dir.path + "/sub", {"cube.3d"}},
      {{long_dir + "/m.3d"}, long_dir, {"m.3d"}},
      {{dir.path + "/none/cube.3d"}, "", {dir.path + "/none/cube.3d"}},
      {{dir.path + "/cube.3d/"}, "", {dir.path + "/cube.3d/"}},
      {{"--drive=" + dir.path}, dir.path, {}},
      {{"--drive=" + dir.path, "sub/cube.3d"}, dir.path, {"sub/cube.3d"}},
      {{"--drive=" + dir.path, "-x.3d"}, dir.path, {"-x.3d"}},
      {{dir.path + "/-x.3d"}, dir.path, {"-x.3d"}},
  };
  for (const Case& c : cases) {
    host::ParseResult result = host::parse_command_line(c.words);
    ASSERT_TRUE(result.options.has_value()) << result.err;
    // The last word is streamed as the trace, since that is where the cases differ.
    EXPECT_EQ(result.options->machine.drive_dir, c.drive) << c.words.back();
    EXPECT_EQ(result.options->program_args, c.program_args) << c.words.back();
  }
}

TEST(command_line, a_drive_that_is_no_readable_directory_is_refused) {
  ModelDir dir;
  // A missing path, a plain file and an empty value are each refused as a drive.
  for (const std::string& drive : {dir.path + "/none", dir.path + "/cube.3d", std::string()}) {
    host::ParseResult result = host::parse_command_line({"--drive=" + drive, "cube.3d"});
    EXPECT_FALSE(result.options.has_value()) << drive;
    EXPECT_EQ(result.exit_status, 2) << drive;
    EXPECT_NE(result.err.find("--drive needs a"), std::string::npos) << result.err;
  }
  // Under a real directory, a 38-character base name is still refused.
  host::ParseResult long_name = host::parse_command_line({dir.path + "/" + std::string(38, 'n')});
  EXPECT_EQ(long_name.exit_status, 2);
  EXPECT_NE(long_name.err.find("longer than 37 characters"), std::string::npos) << long_name.err;
}

TEST(command_line, window_options_set_scaling_size_fullscreen_and_picture_folder) {
  // Each of the four window options is written in its equals form.
  host::ParseResult result =
      host::parse_command_line({"--scale=fit", "--window=1280x960", "--fullscreen", "--shot-dir=/tmp/shots"});
  ASSERT_TRUE(result.options.has_value()) << result.err;
  const host::HostOptions& o = *result.options;
  EXPECT_EQ(o.scaling, host::Scaling::fit);
  ASSERT_TRUE(o.window_size.has_value());
  EXPECT_EQ(o.window_size->width, 1280);
  EXPECT_EQ(o.window_size->height, 960);
  EXPECT_TRUE(o.fullscreen);
  EXPECT_EQ(o.shot_dir, "/tmp/shots");
  EXPECT_EQ(host::parse_command_line({"--scale=integer"}).options->scaling, host::Scaling::integer);
  host::ParseResult defaults = host::parse_command_line({});
  // With no words, scaling is automatic, no window size is set and the window is not fullscreen.
  EXPECT_EQ(defaults.options->scaling, host::Scaling::automatic);
  EXPECT_FALSE(defaults.options->window_size.has_value());
  EXPECT_FALSE(defaults.options->fullscreen);
}

// What a new user looks for in --help: every key the window takes, the
// mouse in a viewing run, the script verbs, and an example of each way to run.
TEST(command_line, help_lists_keys_mouse_script_verbs_and_examples) {
  // Only the help text is used; the options are not checked here.
  const std::string help = host::parse_command_line({"--help"}).out;
  for (const char* text : {"F11", "Alt+Enter", "F12", "Ctrl+F10", "viewing run", "captured", "cell C R",
                           "pixel X Y", "press [BUTTON]", "release [BUTTON]", "click C R", "motion DX DY", "key ",
                           "screen FILE", "snap FILE", "korvantise models/cube.3d", "--fullscreen --card",
                           "--headless --script=", "--scale=", "--window=", "--shot-dir="}) {
    EXPECT_NE(help.find(text), std::string::npos) << text;
  }
}

TEST(command_line, a_37_character_name_and_later_long_arguments_are_taken) {
  // Exactly 37 characters is accepted, and the 80-character second word shows that only the model
  // name is limited.
  const std::string name(37, 'm');
  host::ParseResult result = host::parse_command_line({name, std::string(80, 'x')});
  ASSERT_TRUE(result.options.has_value()) << result.err;
  EXPECT_EQ(result.options->program_args.front(), name);
}

TEST(command_line, render_options_and_their_defaults) {
  // The defaults: ega mode, perspective, both angles 0, no turntable, 20 fps, 4:3 aspect and scale
  // 1.
  host::ParseResult defaults = host::parse_command_line({"--render=a.png", "m.3d"});
  ASSERT_TRUE(defaults.options.has_value()) << defaults.err;
  const host::RenderOptions& d = defaults.options->render;
  EXPECT_EQ(d.out, "a.png");
  EXPECT_EQ(d.mode, host::RenderMode::ega);
  EXPECT_EQ(d.projection, host::Projection::perspective);
  EXPECT_EQ(d.longitude_deg, 0.0);
  EXPECT_EQ(d.latitude_deg, 0.0);
  EXPECT_EQ(d.turntable_frames, 0);
  EXPECT_EQ(d.fps, 20);
  EXPECT_EQ(d.aspect, host::Aspect::four_by_three);
  EXPECT_EQ(d.scale, 1);

  // Several values sit at the top of their ranges (latitude 3600, turntable 3600, fps 100, scale
  // 8), so the upper bounds are inclusive.
  host::ParseResult set = host::parse_command_line({"--render=t.gif", "--mode=cga-low", "--projection=orthogonal",
                                                    "--longitude=-12.5", "--latitude=3600", "--turntable=3600",
                                                    "--fps=100", "--aspect=native", "--scale=8", "m.3d"});
  ASSERT_TRUE(set.options.has_value()) << set.err;
  const host::RenderOptions& r = set.options->render;
  EXPECT_EQ(r.mode, host::RenderMode::cga_low);
  EXPECT_EQ(r.projection, host::Projection::orthogonal);
  EXPECT_EQ(r.longitude_deg, -12.5);
  EXPECT_EQ(r.latitude_deg, 3600.0);
  EXPECT_EQ(r.turntable_frames, 3600);
  EXPECT_EQ(r.fps, 100);
  EXPECT_EQ(r.aspect, host::Aspect::native);
  EXPECT_EQ(r.scale, 8);
}

TEST(command_line, script_from_standard_input) {
  // "-" is taken as the script's value even though it starts with '-'; the expected value "-" is
  // the standard-input case the test name refers to.
  host::ParseResult result = host::parse_command_line({"--headless", "--script", "-"});
  ASSERT_TRUE(result.options.has_value()) << result.err;
  EXPECT_EQ(result.options->script, "-");
}

// A render may replay a script, shaped only by the adapter, the aspect,
// the picture's size and cut, as a GIF, PNGs or a video at its rate;
// --record is the window's.
TEST(command_line, a_render_replays_a_script_and_the_window_records_one) {
  ModelDir dir;
  const std::string model = dir.path + "/cube.3d";
  host::ParseResult replay = host::parse_command_line({"--render=o.gif", "--script=s.txt", "--mode=cga-low", model});
  ASSERT_TRUE(replay.options.has_value()) << replay.err;
  EXPECT_EQ(replay.options->script, "s.txt");
  // mode_given records whether --mode was written, so a default mode can be told apart from a
  // chosen one.
  EXPECT_TRUE(replay.options->render.mode_given);
  EXPECT_FALSE(host::parse_command_line({"--render=o.gif", model}).options->render.mode_given);
  // Each accepted combination adds --script and the real model path. Videos (.mp4, .webm) take
  // --fps, --crop and --size, and numbered PNG frames take --crop and --aspect.
  for (const Words& words : {Words{"--render=o.mp4", "--fps=30", "--crop=model"}, Words{"--render=o.webm", "--size=1080x1080"},
                             Words{"--render=f%d.png", "--crop=model", "--aspect=native"}}) {
    Words all = words;
    all.insert(all.end(), {"--script=s.txt", model});
    const host::ParseResult taken = host::parse_command_line(all);
    EXPECT_TRUE(taken.options.has_value()) << words[0] << ": " << taken.err;
  }
  struct Refused {
    Words words;
    std::string message;
  };
  // Options that pick a view or a sequence on their own (--mode=all, --turntable, --longitude,
  // --projection) clash with a replayed script and are all refused with this one message.
  const std::string only = "--render with --script pictures the script's run";
  const Refused refusals[] = {
      {{"--render=o.gif", "--mode=all"}, only},
      {{"--render=o.mp4", "--turntable=4"}, only},
      {{"--render=o.gif", "--longitude=10"}, only},
      {{"--render=o.webm", "--projection=orthogonal"}, only},
      {{"--render=o.gif", "--fps=10"}, "--fps is a video's"},
      {{"--render=o-%d.mp4"}, "a video is one file"},
      {{"--render=o.mp4", "--size=1081x1080"}, "--size of a video needs even sides"},
  };
  for (const Refused& r : refusals) {
    Words words = r.words;
    words.insert(words.end(), {"--script=s.txt", model});
    const host::ParseResult refused = host::parse_command_line(words);
    EXPECT_FALSE(refused.options.has_value()) << r.words.back();
    EXPECT_NE(refused.err.find(r.message), std::string::npos) << refused.err;
  }
  // --render runs the program itself, so --headless is refused beside it even when a script is
  // given.
  EXPECT_NE(host::parse_command_line({"--render=o.gif", "--headless", "--script=s.txt", model}).err.find(
                "--render drives the program itself"),
            std::string::npos);

  host::ParseResult record = host::parse_command_line({"--record=session.txt", model});
  ASSERT_TRUE(record.options.has_value()) << record.err;
  EXPECT_EQ(record.options->record, "session.txt");
  // --record is refused with --headless and with --render; words[1] names which one in the trace.
  for (const Words& words : {Words{"--record=s.txt", "--headless"}, Words{"--record=s.txt", "--render=o.png", model}}) {
    EXPECT_NE(host::parse_command_line(words).err.find("--record is the window's"), std::string::npos) << words[1];
  }
}

}  // namespace

namespace {

// A name too long for the program is opened by its DOS name, and one that
// is not there to have one is refused; a model that is not there is named
// with the drive it was looked for on.
TEST(command_line, errors_about_the_model_name_the_way_out) {
  ModelDir dir;
  // The name is longer than 37 characters, so the program must reach the file by a short DOS name.
  const std::string long_name = "a very long model name that goes on and on.obj";
  std::ofstream(dir.path + "/" + long_name) << "v 0 0 0\n";
  // A full path, a name under --drive and a render all lead to the same result. The program is
  // given the short name AVERYL~1.3OB, the drive is the file's directory, and model_file keeps the
  // full host path.
  for (const Words& words : {Words{dir.path + "/" + long_name}, Words{"--drive=" + dir.path, long_name},
                             Words{"--render=a.png", dir.path + "/" + long_name}}) {
    host::ParseResult result = host::parse_command_line(words);
    ASSERT_TRUE(result.options) << result.err;
    EXPECT_EQ(result.options->program_args, Words{"AVERYL~1.3OB"});
    EXPECT_EQ(result.options->machine.drive_dir, dir.path);
    EXPECT_EQ(result.options->model_file, dir.path + "/" + long_name);
  }
  // With an "x" appended, no such file exists, so there is no short name to give. err then carries
  // both the length refusal and the reason no DOS name applies.
  host::ParseResult gone = host::parse_command_line({dir.path + "/" + long_name + "x"});
  EXPECT_EQ(gone.exit_status, 2);
  EXPECT_NE(gone.err.find("longer than 37 characters: " + long_name + "x\nno such file on the drive (" + dir.path + ") to open by its DOS name"),
            std::string::npos)
      << gone.err;

  // missing_model_note gives text only when the model cannot be found. It then names the path and
  // the drive it was looked for on. A present cube.3d or the short name under --drive gives no
  // note, which value_or turns into "".
  for (const auto& [words, note] :
       {std::pair{Words{dir.path + "/gone.obj"}, "korvantise: " + dir.path + "/gone.obj is not there; the drive is " +
                                                     dir.path + " (--drive=DIR chooses another)\n"},
        {Words{"--drive=" + dir.path, "cube.3d"}, ""},
        {Words{"--drive=" + dir.path, "AVERYL~1.3OB"}, ""}}) {
    host::ParseResult parsed = host::parse_command_line(words);
    ASSERT_TRUE(parsed.options) << parsed.err;
    // Each parse is given a translator from make_mesh_translator at the default memory size before
    // the note is asked for.
    parsed.options->machine.translator = host::make_mesh_translator(platform::kDefaultDosFreeBytes);
    EXPECT_EQ(host::missing_model_note(*parsed.options).value_or(""), note) << words.back();
  }
}

}  // namespace

namespace {

// Everything the options set, as text, so that two parses compare whole.
std::string describe(const host::HostOptions& o) {
  std::ostringstream s;
  const host::RenderOptions& r = o.render;
  const convert::ConvertOptions& m = o.mesh;
  // An axis is written as its enum number and its sign, for example {z, -1} prints as the z value,
  // then "/-1".
  auto direction = [](const std::optional<convert::Direction>& d) {
    return d ? std::to_string(static_cast<int>(d->axis)) + "/" + std::to_string(d->sign) : std::string("-");
  };
  s << o.headless << ' ' << o.thumbnail_px << ' ' << o.script << '|' << r.out << ' ' << static_cast<int>(r.mode) << ' '
    << static_cast<int>(r.projection) << ' ' << r.longitude_deg << ' ' << r.latitude_deg << ' ' << r.turntable_frames
    << ' ' << r.fps << ' ' << static_cast<int>(r.aspect) << ' ' << r.scale << ' ' << (r.size ? r.size->width : 0)
    << 'x' << (r.size ? r.size->height : 0) << ' ' << static_cast<int>(r.crop) << '|' << o.machine.drive_dir << ' '
    << o.machine.dos_free_bytes << ' ' << static_cast<int>(o.machine.card) << ' '
    << static_cast<int>(o.machine.mono_tint) << ' ' << static_cast<int>(o.machine.mouse) << '|' << o.sensitivity << ' '
    << static_cast<int>(o.scaling) << ' ' << (o.window_size ? o.window_size->width : 0) << 'x'
    << (o.window_size ? o.window_size->height : 0) << ' ' << o.fullscreen << ' ' << o.shot_dir << ' ' << o.record << '|'
    << m.edges.crease_degrees << ' ' << m.edges.all_edges << ' ' << int(m.color) << ' ' << direction(m.frame.up) << ' '
    << direction(m.frame.front) << '|';
  for (const std::string& word : o.program_args) s << word << ' ';
  for (const std::string& word : r.models) s << word << ' ';
  return s.str();
}

// A value for each option that takes one, with the words it needs around
// it; a value that starts with '-' where it may.
struct Sample {
  std::string name;
  std::string value;
  Words before = {};
  Words after = {"m.3d"};
};

// drive must be a real directory, because --drive refuses anything else. --scale appears twice:
// "3" with --render is the render scale, and "fit" without it is the window's. --thumbnail needs
// both a model and an output picture after it.
std::vector<Sample> samples(const std::string& drive) {
  const Words render = {"--render=a.png"};
  return {{"--drive", drive},
          {"--script", "-", {"--headless"}},
          {"--render", "a.gif", {}},
          {"--mode", "cga-low", render},
          {"--projection", "orthogonal", render},
          {"--longitude", "-30", render},
          {"--latitude", "-12.5", render},
          {"--turntable", "4", {"--render=a.gif"}},
          {"--fps", "25", {"--render=a.gif"}},
          {"--aspect", "native", render},
          {"--scale", "3", render},
          {"--size", "1280x720", render},
          {"--crop", "model", render},
          {"--scale", "fit"},
          {"--thumbnail", "64", {}, {"m.3d", "o.png"}},
          {"--memory", "9000"},
          {"--card", "ega"},
          {"--mono", "green"},
          {"--sensitivity", "2.5"},
          {"--window", "800x600"},
          {"--shot-dir", "/tmp/shots"},
          {"--record", "session.txt"},
          {"--up", "-z"},
          {"--front", "+x"},
          {"--crease", "20"},
          {"--color", "4"}};
}

// spaced builds the two words "name value"; otherwise it builds the single word "name=value". The
// same before and after words surround both.
host::ParseResult parse_sample(const Sample& c, bool spaced) {
  Words words = c.before;
  if (spaced) words.insert(words.end(), {c.name, c.value});
  else words.push_back(c.name + "=" + c.value);
  words.insert(words.end(), c.after.begin(), c.after.end());
  return host::parse_command_line(words);
}

// A temporary ModelDir gives --drive a real directory.
TEST(command_line, every_option_with_a_value_takes_it_spaced_as_after_equals) {
  ModelDir dir;
  std::set<std::string> sampled;
  for (Sample& c : samples(dir.path)) {
    SCOPED_TRACE(c.name + " " + c.value);
    // Names are collected so the loop below can check that no option with a value goes unsampled.
    sampled.insert(c.name);
    const host::ParseResult equals = parse_sample(c, false);
    const host::ParseResult spaced = parse_sample(c, true);
    ASSERT_TRUE(equals.options) << equals.err;
    ASSERT_TRUE(spaced.options) << spaced.err;
    // Both forms must give identical options, field by field, through describe.
    EXPECT_EQ(describe(*spaced.options), describe(*equals.options));
    // The value was read, not left for the program.
    Words without = c.before;
    without.insert(without.end(), c.after.begin(), c.after.end());
    // If the words without the option still parse, their options must differ from the spaced
    // parse. This shows the value changed something and was not just left among the program args.
    const host::ParseResult plain = host::parse_command_line(without);
    if (plain.options) {
      EXPECT_NE(describe(*plain.options), describe(*spaced.options));
    }
  }
  // Any host row that takes a value and has no Sample fails here, so a new valued option needs an
  // entry in samples.
  for (const cli::OptionRow& row : host::option_rows()) {
    if (row.kind != cli::ValueKind::none) {
      EXPECT_TRUE(sampled.count(std::string(row.name))) << row.name;
    }
  }
}

// What a shell offers is what the parser takes: every option of the rows
// (and no other), and every choice of theirs, in both forms.
TEST(command_line, the_completions_offer_exactly_what_the_parser_takes) {
  // A temporary ModelDir gives the --drive sample a real directory.
  ModelDir dir;
  const std::vector<Sample> all = samples(dir.path);
  std::set<std::string> row_names;
  std::set<std::string> row_choices;
  for (const cli::OptionRow& row : host::option_rows()) {
    // "--" is a row but is never offered as a completion, so it is left out of the expected names.
    if (row.name != "--") row_names.insert(std::string(row.name));
    std::string_view choices = row.choices;
    // The choices string is split on '|'. Each pass takes the text up to the next bar, then drops
    // it and the bar, or drops everything if no bar is left; "a|b" yields "a", then "b".
    for (size_t bar = 0; !choices.empty(); choices.remove_prefix(bar == std::string_view::npos ? choices.size() : bar + 1)) {
      bar = choices.find('|');
      row_choices.insert(std::string(row.name) + " " + std::string(choices.substr(0, bar)));
    }
  }
  std::set<std::string> offered_names;
  std::set<std::string> offered_choices;
  for (const cli::Completion& c : cli::completions(host::option_rows())) {
    offered_names.insert(c.name);
    // Each offered choice is fed back through the option's Sample, so an option with choices must
    // have a Sample, and the ASSERT stops the test if it has none.
    auto sample = std::find_if(all.begin(), all.end(), [&](const Sample& s) { return s.name == c.name; });
    for (const std::string& choice : c.choices) {
      offered_choices.insert(c.name + " " + choice);
      ASSERT_NE(sample, all.end()) << c.name;
      Sample with_choice = *sample;
      with_choice.value = choice;
      // The --scale sample that has --render before it is the render number row, so word choices
      // such as fit are tried without it, as the window's option.
      if (c.name == "--scale") with_choice.before.clear();  // the window's --scale
      for (bool spaced : {false, true}) {
        const host::ParseResult parsed = parse_sample(with_choice, spaced);
        EXPECT_TRUE(parsed.options) << c.name << " " << choice << ": " << parsed.err;
      }
    }
  }
  // Both sets must match exactly: nothing offered that the rows lack, and nothing in the rows left
  // unoffered.
  EXPECT_EQ(offered_names, row_names);
  EXPECT_EQ(offered_choices, row_choices);
  // For the convert rows, a completion has kind none exactly when the option takes no value.
  for (const cli::Completion& c : cli::completions(convert::option_rows())) {
    EXPECT_EQ(c.kind == cli::ValueKind::none, !cli::takes_value(convert::option_rows(), c.name)) << c.name;
  }
}

// Every row's domain, as both parsers hold to it: its bounds and words are
// taken, a value just outside them refused with the row's own message.
struct DomainCase {
  std::string value;
  bool taken = false;
};

// A whole range prints as an integer. Any other range uses std::to_string, which gives six
// decimals, so 180 becomes "180.000000".
std::string bound_text(const cli::Range& range, double value) {
  return range.whole ? std::to_string(static_cast<long long>(value)) : std::to_string(value);
}

std::vector<DomainCase> domain_cases(const cli::OptionRow& row) {
  // Every row is tried with "?", which no row accepts.
  std::vector<DomainCase> cases = {{"?", false}};
  if (row.kind == cli::ValueKind::choice) {
    std::string_view words = row.choices;
    // Every word of a choice row must be accepted; the splitting works as in the completions test.
    for (size_t bar = 0; !words.empty(); words.remove_prefix(bar == std::string_view::npos ? words.size() : bar + 1)) {
      bar = words.find('|');
      cases.push_back({std::string(words.substr(0, bar)), true});
    }
  } else if (row.kind == cli::ValueKind::number) {
    const cli::Range& r = row.range;
    // A whole range steps by 1 and any other by 0.5. For a row from 0 to 180 that is not whole,
    // 180.000000 is accepted while -0.500000 and 180.500000 are refused. low itself is accepted
    // unless above_low marks it as excluded.
    const double step = r.whole ? 1 : 0.5;
    cases.push_back({bound_text(r, r.low), !r.above_low});
    cases.push_back({bound_text(r, r.high), true});
    cases.push_back({bound_text(r, r.low - step), false});
    cases.push_back({bound_text(r, r.high + step), false});
    // A size's range is each side's.
    if (row.value == "WxH") {
      for (DomainCase& c : cases) c.value += c.value == "?" ? "" : "x" + c.value;
    }
  } else {
    // A row of any other kind is refused an empty value and given "x" as a value it accepts.
    cases = {{"", false}, {"x", true}};
  }
  return cases;
}

// The error a program gives for one option with `value`, and a file or two
// after it.
std::string host_error(const cli::OptionRow& row, const std::string& value) {
  // The two words after the option let rows that need a model and an output, such as --thumbnail,
  // get far enough to check their value.
  return host::parse_command_line({std::string(row.name) + "=" + value, "a.3d", "b.png"}).err;
}
std::string convert_error(const cli::OptionRow& row, const std::string& value) {
  std::ostringstream out;
  std::ostringstream err;
  // Only err is returned. The input path does not exist, so a run whose option is accepted still
  // fails later, and the test only looks for the option's own refusal text.
  convert::run_convert_command({std::string(row.name) + "=" + value, "/nonexistent/a.obj", "b.3d"}, out, err);
  return err.str();
}

TEST(command_line, every_rows_domain_is_enforced_with_its_own_message) {
  // host_error and convert_error are function pointers, so the same loop runs each table through
  // its own parser.
  for (auto [rows, error_of] :
       {std::pair{host::option_rows(), &host_error}, std::pair{convert::option_rows(), &convert_error}}) {
    for (const cli::OptionRow& row : rows) {
      // --window reads its own WxH; a flag's "takes no value" is the bad-words test's.
      if (row.kind == cli::ValueKind::none || (row.kind == cli::ValueKind::number && row.range.high < row.range.low))
        continue;
      for (const DomainCase& c : domain_cases(row)) {
        SCOPED_TRACE(std::string(row.name) + "=" + c.value);
        const std::string err = error_of(row, c.value);
        // A word for --scale's number row is its choice row's to refuse.
        const std::string refused = cli::refusal(*cli::find_row(rows, row.name, c.value), c.value);
        EXPECT_EQ(err.find(refused) == std::string::npos, c.taken) << err;
      }
    }
  }
}

// A word that looks like an option is no value, save a number or a choice
// that starts with '-'; a value missing at the end is asked for.
TEST(command_line, a_spaced_value_is_never_an_option) {
  // A word starting with '-' after an option that needs a value is not taken as the value. The
  // refusal then says the value is missing. A number row is the exception: "-1" after --memory is
  // read as a number and refused for its range. "-w" after --up is not one of its choices, so --up
  // still says it needs a value.
  const std::pair<Words, const char*> refused[] = {
      {{"--render", "--mode=all", "m.3d"}, "--render needs a value: --render VALUE or --render=VALUE"},
      {{"--drive", "-x", "m.3d"}, "--drive needs a value"},
      {{"--card", "--headless"}, "--card needs a value"},
      {{"--up", "--front=x"}, "--up needs a value"},
      {{"--render=a.png", "--longitude", "-x", "m.3d"}, "--longitude needs a value"},
      {{"--crease"}, "--crease needs a value"},
      {{"--up", "-w"}, "--up needs a value"},
      {{"--memory", "-1"}, "--memory needs a byte count"},
  };
  for (const auto& [words, says] : refused) {
    const host::ParseResult result = host::parse_command_line(words);
    EXPECT_EQ(result.exit_status, 2) << says;
    EXPECT_NE(result.err.find(says), std::string::npos) << result.err;
  }
  // --script, unlike the options above, takes "--odd" as its value.
  const host::ParseResult script = host::parse_command_line({"--headless", "--script", "--odd"});
  ASSERT_TRUE(script.options) << script.err;
  EXPECT_EQ(script.options->script, "--odd");
}

TEST(command_line, render_takes_every_word_as_a_model_and_a_directory_for_several) {
  ModelDir dir;
  struct Case {
    Words words;
    // An empty says means the words must parse; the two lists then give the models and the picture
    // each one gets.
    const char* says;  // empty: taken
    Words models = {};
    Words pictures = {};
  };
  // Several models need OUT to be a directory, such as "pics/" or an existing directory. The
  // extension check ignores case, so X.PNG, .Gif and x.STL pass, and two models with the same base
  // name would collide on one picture.
  const Case cases[] = {
      {{"--render=x.png", "a.3d", "b.3d"}, "--render=x.png is one picture for 2 models: name a directory"},
      {{"--render=x.jpg", "a.3d"}, "--render writes .png and .gif files (or a directory of them), not 'x.jpg'"},
      {{"--render=f%d.bmp", "--turntable=2", "a.3d"}, "not 'f%d.bmp'"},
      {{"--render=x", "a.3d"}, "not 'x'"},
      {{"--render=x.png", dir.path + "/sub"}, "sub: is a directory"},
      {{"--render=pics/", "a.3d", dir.path}, ": is a directory"},
      {{"--render=pics/", "a/x.obj", "b/x.STL"}, "two models would both be pictured as pics/x.png"},
      {{"--render=X.PNG", "a.3d"}, ""},
      {{"--render=f%03d.Gif", "--turntable=2", "a.3d"}, ""},
      {{"--render=pics/", "a.3d", "b/c.obj"}, "", {"a.3d", "b/c.obj"}, {"pics/a.png", "pics/c.png"}},
      {{"--render", "pics/", "--turntable", "3", "c.stl"}, "", {"c.stl"}, {"pics/c.gif"}},
      {{"--render=" + dir.path + "/sub", "a.3d"}, "", {"a.3d"}, {dir.path + "/sub/a.png"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.front() + " " + c.words.back());
    const host::ParseResult result = host::parse_command_line(c.words);
    // *c.says is the first character, so an empty string marks a case that must be taken.
    if (*c.says) {
      EXPECT_EQ(result.exit_status, 2);
      EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
      continue;
    }
    ASSERT_TRUE(result.options) << result.err;
    EXPECT_EQ(result.options->render.models, c.models);
    Words pictures;
    // picture_in_directory gives each model's picture in the output directory, named after the
    // model's base name, with .gif for a turntable and .png otherwise.
    for (const std::string& model : c.models) pictures.push_back(host::picture_in_directory(result.options->render, model));
    EXPECT_EQ(pictures, c.pictures);
  }
}

// A refusal reaches a person started from a menu, who has no terminal.
TEST(command_line, an_error_box_is_for_a_window_start_without_a_terminal) {
  // The bool says whether a start without a terminal shows the error in a box. The cases that do
  // not are help, version and any word list with --headless, --render or --thumbnail among the
  // host words. After "--", "--headless" is a model name, so the box is shown.
  const std::pair<Words, bool> cases[] = {
      {{"long.obj"}, true},
      {{"--card=mda"}, true},
      {{"--bogus", "--headless"}, false},
      {{"--headless", "--script=s"}, false},
      {{"--render=a.png", "x"}, false},
      {{"--render", "a.png", "x"}, false},
      {{"--thumbnail=64", "a", "b"}, false},
      {{"--help"}, false},
      {{"--version"}, false},
      {{"--", "--headless"}, true},
  };
  for (const auto& [words, box] : cases) {
    EXPECT_EQ(host::wants_error_box(words, false), box) << words.front();
    // With a terminal present the answer is never a box, for every case here.
    EXPECT_FALSE(host::wants_error_box(words, true)) << words.front();
  }
  const host::ParseResult refused = host::parse_command_line({"--card=mda"});
  // The box text is the refusal without the program's name prefix that starts err.
  EXPECT_EQ(host::error_box_text(refused.err), "--card must be vga, ega, cga, hercules or none, not 'mda'");
}

}  // namespace
