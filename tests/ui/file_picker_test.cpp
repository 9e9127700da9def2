/*
 * Drives get_fname over a drive of numbered model files. Each case queues three mouse readings per
 * page, checks the page while it is shown, and afterwards checks the returned index, the name
 * copied into the destination, the pointer's hide count and that the screen and the scratch stack
 * are as before. A second test shrinks the scratch stack until the picker's memory blocks do not
 * fit and expects a fatal exit with its message.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/state.h"
#include "platform/dos/conio.h"
#include "platform/dos/mouse.h"
#include "ui/file_picker.h"
#include "ui/ui_support.h"

namespace {

using korvantise::program;
using testing_support::FreshPc;
using testing_support::QueueHost;
using ui_testing::attr_at;
using ui_testing::char_at;
using ui_testing::check_then;
using ui_testing::mouse_at;
using ui_testing::row_text;

// The picker allocates from this scratch range and must leave scratch_top back at kScratchTop.
constexpr uint16_t kScratchFloor = 0x4000;
constexpr uint16_t kScratchTop = 0xF000;
constexpr int kLeft = 27;

// Files M01.3D, M02.3D, ... and entries that must never be listed.
void make_model_files(const testing_support::DriveDir& drive, int count) {
  // Names are written in lower case while model_name expects upper case in the list. The X.3D
  // directory, the dot file and the .txt and .43 files must not be listed.
  for (int i = 1; i <= count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "m%02d.3d", i);
    drive.write(name, "1 0 0 0 0\n");
  }
  std::filesystem::create_directory(drive.path() / "X.3D");
  for (const char* name : {".hidden.3d", "a.txt", "b.43"}) drive.write(name, "1 0 0 0 0\n");
}

std::string model_name(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "M%02d.3D", i);
  return name;
}

// One page as the picker must show it, and where the user then presses.
struct Page {
  int top;
  int count;
  int first_file;  // number of the file on the first entry
  int press_row;   // 0: press outside the menu
};

struct Case {
  int files;
  std::vector<Page> pages;
  int16_t result;
  std::string picked;  // empty: the destination stays as it was
};

std::string boxed(const std::string& text) { return "\xB3" + text + std::string(12 - text.size(), ' ') + "\xB3"; }

// The box spans columns kLeft to kLeft+13 and count+2 rows; e.g. top 2 and count 21 put the bottom
// corners on row 24. A page of 21 rows is 20 files plus "more..." on row top+21.
void expect_page(const Page& page) {
  int bottom = page.top + page.count + 1;
  EXPECT_EQ(char_at(kLeft, page.top), 0xDA) << page.top;
  EXPECT_EQ(char_at(kLeft + 13, page.top), 0xBF) << page.top;
  EXPECT_EQ(char_at(kLeft, bottom), 0xC0) << bottom;
  EXPECT_EQ(char_at(kLeft + 13, bottom), 0xD9) << bottom;
  EXPECT_EQ(attr_at(kLeft, page.top), 0x70);
  if (page.count > 0) {
    EXPECT_EQ(row_text(page.top + 1, kLeft, kLeft + 13), boxed(model_name(page.first_file)));
  }
  if (page.count == 21) {
    EXPECT_EQ(row_text(page.top + 21, kLeft, kLeft + 13), boxed("  more..."));
  }
  EXPECT_EQ(platform::wherex(), 80);
}

TEST(file_picker, pages_of_twenty_turn_with_more_and_the_pick_is_copied) {
  // Example: with 21 files the first page is pressed on row 23, its "more..." entry, which turns
  // to a one-entry page at M21.3D; a press on row 13 picks it, so the result 0 is the index on
  // that page. With 45 files, a press on row 5 of page two is its third entry, M23.3D, result 2.
  const Case cases[] = {
      {0, {{12, 0, 0, 0}}, -1, ""},
      {20, {{2, 20, 1, 22}}, 19, "M20.3D"},
      {21, {{2, 21, 1, 23}, {12, 1, 21, 13}}, 0, "M21.3D"},
      {45, {{2, 21, 1, 23}, {2, 21, 21, 5}}, 2, "M23.3D"},
      {45, {{2, 21, 1, 23}, {2, 21, 21, 23}, {10, 5, 41, 0}}, -1, ""},
  };
  for (const Case& c : cases) {
    FreshPc pc;
    testing_support::DriveDir drive;
    make_model_files(drive, c.files);
    QueueHost host;
    pc.machine.set_host(&host);
    ui_testing::set_scratch(kScratchFloor, kScratchTop);
    ui_testing::fill_screen_with_pattern();
    std::vector<uint8_t> before = ui_testing::screen_bytes();
    platform::mouse_show();
    for (const Page& page : c.pages) {
      // Per page: one reading before the check, the checked reading that carries the press, and a
      // release; hence 3 readings per page in requests().
      host.push(mouse_at(1, 1));
      auto check = [page, &pc](platform::Machine&) {
        expect_page(page);
        EXPECT_EQ(pc.machine.mouse().visibility(), 0);
      };
      if (page.press_row == 0) {
        host.push(check_then(check, mouse_at(70, 1, 1)));
        host.push(mouse_at(70, 1));
      } else {
        host.push(check_then(check, mouse_at(kLeft + 3, page.press_row, 1)));
        host.push(mouse_at(kLeft + 3, page.press_row));
      }
    }
    char destination[16] = "KEEP";
    int16_t result = 99;
    int status = platform::run_program(pc.machine, [&] { result = korvantise::get_fname(destination, kLeft); });
    SCOPED_TRACE(c.files);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(host.requests(), static_cast<int>(3 * c.pages.size()));
    EXPECT_EQ(result, c.result);
    EXPECT_STREQ(destination, c.picked.empty() ? "KEEP" : c.picked.c_str());
    // A pick leaves the pointer hidden once (-1); no pick leaves hides and shows balanced.
    EXPECT_EQ(pc.machine.mouse().visibility(), c.result >= 0 ? -1 : 0);
    EXPECT_EQ(ui_testing::screen_bytes(), before);
    EXPECT_EQ(program.memory.scratch_top, kScratchTop);
  }
}

TEST(file_picker, no_room_for_its_blocks_is_fatal) {
  // 44 bytes hold the pointer block alone; the name store needs 276 more.
  for (uint16_t room : {0, 44, 44 + 275}) {
    std::ostringstream out;
    platform::MachineConfig config;
    config.stdout_copy = &out;
    FreshPc pc(config);
    ui_testing::set_scratch(kScratchFloor, static_cast<uint16_t>(kScratchFloor + room));
    char destination[16] = "KEEP";
    int status = platform::run_program(pc.machine, [&] { korvantise::get_fname(destination, kLeft); });
    EXPECT_EQ(status, 1) << room;
    EXPECT_EQ(out.str(), "Memory allocation error in get_fname\n") << room;
    EXPECT_STREQ(destination, "KEEP");
  }
}

}  // namespace
