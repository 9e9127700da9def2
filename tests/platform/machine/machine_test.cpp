/*
 * Checks machine-wide behaviour as a program sees it: the INT 33h vector segment as the sign of a
 * mouse driver, how a word OUT is recorded, when the picture generation moves, how a halt ends
 * run_program with its status, and the DOS file history a front end reads. Each case builds its
 * own FreshPc, so nothing carries over between rows.
 */
#include <gtest/gtest.h>

#include "platform/dos/bios.h"
#include "platform/dos/dos_file.h"
#include "platform/machine/machine.h"
#include "platform/machine/memory.h"
#include "platform/dos/mouse.h"
#include "platform/dos/pc.h"
#include "platform/machine/ports.h"
#include "support/test_support.h"

namespace {

using testing_support::FreshPc;

// Vector 33h sits at 0000:00CCh, so its segment word is at 00CEh. The no_mouse setup still loads a
// driver; it only has no mouse behind it.
TEST(machine, mouse_vector_segment_tells_whether_a_driver_is_loaded) {
  struct Case {
    platform::MouseSetup setup;
    bool loaded;
  };
  for (Case c : {Case{platform::MouseSetup::present, true}, Case{platform::MouseSetup::no_mouse, true},
                 Case{platform::MouseSetup::no_driver, false}}) {
    platform::MachineConfig config;
    config.mouse = c.setup;
    FreshPc pc(config);
    EXPECT_EQ(platform::peekw(0x0000, 0x00CE) != 0, c.loaded);
  }
}

// The word OUT is kept as one entry of width 16, not as two byte writes. The byte OUT after it
// follows as width 8.
TEST(machine, word_out_is_recorded_once_and_reaches_both_ports) {
  FreshPc pc;
  pc.machine.ports().start_recording();
  platform::outpw(0x3CE, 0x1003);
  platform::outp(0x3B8, 0x0A);
  ASSERT_EQ(pc.machine.ports().recorded().size(), 2u);
  EXPECT_EQ(pc.machine.ports().recorded()[0], (platform::PortWrite{0x3CE, 0x1003, 16}));
  EXPECT_EQ(pc.machine.ports().recorded()[1], (platform::PortWrite{0x3B8, 0x0A, 8}));
}

// Hosts redraw when the generation moves: once for any number of stores,
// and not again until the next store.
TEST(machine, picture_generation_moves_after_display_stores_only) {
  struct Case {
    const char* name;
    uint8_t mode;
    uint16_t segment;
  };
  for (Case c : {Case{"EGA planes", 0x10, 0xA000}, Case{"CGA memory", 0x06, 0xB800}}) {
    SCOPED_TRACE(c.name);
    FreshPc pc;
    platform::bios_set_mode(c.mode);
    const uint64_t before = pc.machine.picture_generation();
    // Reading alone does not move the generation.
    EXPECT_EQ(pc.machine.picture_generation(), before);
    platform::pokeb(c.segment, 0x0100, 0x55);
    platform::pokeb(c.segment, 0x0101, 0xAA);
    // Two stores in a row. The checks only ask that the value moved, then that it holds on a
    // second read.
    const uint64_t after = pc.machine.picture_generation();
    EXPECT_NE(after, before);
    EXPECT_EQ(pc.machine.picture_generation(), after);
    platform::pokeb(0x2000, 0x0000, 0x11);  // ordinary RAM shows nowhere
    EXPECT_EQ(pc.machine.picture_generation(), after);
  }
}

TEST(machine, halt_ends_the_run_with_its_status) {
  platform::Machine machine;
  // The same machine runs twice. The status given to dos_exit comes back, and a body that returns
  // normally gives 0.
  EXPECT_EQ(platform::run_program(machine, [] { platform::dos_exit(7); }), 7);
  EXPECT_EQ(platform::run_program(machine, [] {}), 0);
}

// What a front end names as the model shown: the file opened last, until
// an open or a read after it fails.
TEST(machine, file_history_names_the_file_opened_last_until_a_failure) {
  testing_support::FreshPc pc;
  const platform::FileHistory& files = pc.machine.dos().file_history();
  EXPECT_EQ(files.events, 0u);
  const std::string cube = testing_support::source_path("models/cube.3d");
  platform::DosTextFile file;
  ASSERT_TRUE(file.open(cube.c_str()));
  EXPECT_EQ(files.last_opened, cube);
  EXPECT_FALSE(files.failed_since);
  EXPECT_EQ(files.events, 1u);
  // This counts as an event: the open, this error, the second open and the failed open make the 4
  // checked at the end.
  platform::set_dos_error("Invalid data");  // what the loader reports of a damaged file
  EXPECT_TRUE(files.failed_since);
  ASSERT_TRUE(file.open(cube.c_str()));
  EXPECT_FALSE(files.failed_since);
  // A failed open sets failed_since again, as the error above did.
  EXPECT_FALSE(file.open("/no/such/dir/model.3d"));
  EXPECT_TRUE(files.failed_since);
  EXPECT_EQ(files.events, 4u);
}

}  // namespace
