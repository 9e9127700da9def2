/*
 * Drives the mouse driver through the program-side calls and the host-side mouse. The tests cover
 * the show and hide counter, the reset status and its centring, state and motion reads that ask
 * the host first, clamping to the virtual screen, and which calls move the picture generation.
 * Call and make let each case be written as a list of steps, replayed on a fresh machine.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine/machine.h"
#include "platform/dos/mouse.h"
#include "platform/machine/mouse_driver.h"
#include "support/test_support.h"

namespace {

using testing_support::FreshPc;

// The program's calls, and a move of the mouse by the host.
enum class Call { reset, show, hide, move };

// move skips the program interface and sets the host position to (8, 8) on whatever machine is
// current at the time.
void make(Call call) {
  switch (call) {
    case Call::reset: platform::mouse_reset(); break;
    case Call::show: platform::mouse_show(); break;
    case Call::hide: platform::mouse_hide(); break;
    case Call::move: platform::current_machine().mouse().host_move_to(8, 8); break;
  }
}

// Reset sets the counter to -1, show adds one but never past 0, and hide always subtracts one:
// reset, hide, hide, show goes -1, -2, -3, -2. The empty case shows that a fresh machine also
// starts at -1.
TEST(mouse, visibility_count_shows_do_not_nest_hides_do) {
  using enum Call;
  struct Case {
    std::vector<Call> calls;
    int visibility;
  };
  const Case cases[] = {
      {{}, -1},
      {{reset}, -1},
      {{reset, show}, 0},
      {{reset, show, show}, 0},
      {{reset, show, show, hide}, -1},
      {{reset, hide}, -2},
      {{reset, hide, hide, show}, -2},
      {{reset, hide, show, show}, 0},
      {{reset, show, hide, hide, show, show, show}, 0},
      {{reset, show, reset}, -1},
      {{reset, hide, hide, reset}, -1},
  };
  for (const Case& c : cases) {
    FreshPc pc;
    std::string trace;
    for (Call call : c.calls) {
      make(call);
      // Only reset, show and hide occur in these cases; any other Call would print as hide.
      trace += call == reset ? "reset " : call == show ? "show " : "hide ";
    }
    EXPECT_EQ(pc.machine.mouse().visibility(), c.visibility) << trace;
    // The pointer is shown exactly when the counter is 0.
    EXPECT_EQ(pc.machine.mouse().pointer_shown(), c.visibility == 0) << trace;
  }
}

TEST(mouse, reset_reports_whether_a_mouse_is_there) {
  struct Case {
    platform::MouseSetup setup;
    int16_t status;
  };
  for (Case c : {Case{platform::MouseSetup::present, -1}, Case{platform::MouseSetup::no_mouse, 0}}) {
    platform::MachineConfig config;
    config.mouse = c.setup;
    FreshPc pc(config);
    // A present mouse gives -1 (FFFFh), no mouse gives 0.
    EXPECT_EQ(platform::mouse_reset(), c.status);
  }
}

TEST(mouse, reset_centres_the_pointer_and_clears_the_counters) {
  FreshPc pc;
  pc.machine.mouse().host_move_to(10, 20);
  pc.machine.mouse().host_add_motion(5, 5);
  platform::mouse_reset();
  // 320, 100 is the centre of the 640 × 200 virtual screen.
  EXPECT_EQ(pc.machine.mouse().x(), 320);
  EXPECT_EQ(pc.machine.mouse().y(), 100);
  platform::MouseMotion motion = platform::mouse_motion();
  // The 5, 5 of motion added before the reset is gone.
  EXPECT_EQ(motion.dx, 0);
  EXPECT_EQ(motion.dy, 0);
}

TEST(mouse, get_state_asks_the_host_first_and_reports_buttons_and_position) {
  FreshPc pc;
  testing_support::QueueHost host;
  pc.machine.set_host(&host);
  // Each queued action runs, in order, when the machine asks the host for input.
  host.push([](platform::Machine& m) {
    m.mouse().host_move_to(168, 160);
    m.mouse().host_set_buttons(0x1);
  });
  host.push([](platform::Machine& m) { m.mouse().host_set_buttons(0x6); });
  platform::mouse_reset();
  platform::MouseState first = platform::mouse_state();
  // The reset took no action from the queue, or this read would already see 6h. The first state
  // read ran the first action.
  EXPECT_EQ(first.buttons, 0x1);
  EXPECT_EQ(first.x, 168);
  EXPECT_EQ(first.y, 160);
  EXPECT_EQ(platform::mouse_state().buttons, 0x6);
  // Two requests, as many as the state reads.
  EXPECT_EQ(host.requests(), 2);
}

TEST(mouse, set_position_clamps_to_the_640_by_200_virtual_screen) {
  struct Case {
    int16_t x, y;
    int expected_x, expected_y;
  };
  // Each axis clamps on its own: 640 and 200 become 639 and 199, and negatives become 0.
  const Case cases[] = {
      {168, 160, 168, 160},
      {0, 0, 0, 0},
      {639, 199, 639, 199},
      {640, 200, 639, 199},
      {-8, -1, 0, 0},
      {32767, -32768, 639, 0},
  };
  for (const Case& c : cases) {
    FreshPc pc;
    platform::mouse_reset();
    platform::mouse_set_position(c.x, c.y);
    platform::MouseState state = platform::mouse_state();
    EXPECT_EQ(state.x, c.expected_x) << c.x << "," << c.y;
    EXPECT_EQ(state.y, c.expected_y) << c.x << "," << c.y;
  }
}

TEST(mouse, motion_counters_add_up_and_reading_resets_them) {
  struct Case {
    std::vector<std::pair<int, int>> moves;
    int16_t dx, dy;
  };
  // Moves add up per axis: 3 - 10 + 1 = -6 and -4 + 10 + 1 = 7. For the last case, 30000 + 30000
  // would be 60000, held at 32767.
  const Case cases[] = {
      {{}, 0, 0},
      {{{3, -4}}, 3, -4},
      {{{3, -4}, {-10, 10}, {1, 1}}, -6, 7},
      {{{30000, -30000}, {30000, -30000}}, 32767, -32768},  // saturates, never wraps
  };
  for (const Case& c : cases) {
    FreshPc pc;
    testing_support::QueueHost host;
    pc.machine.set_host(&host);
    platform::mouse_reset();
    for (auto [dx, dy] : c.moves) pc.machine.mouse().host_add_motion(dx, dy);
    platform::MouseMotion first = platform::mouse_motion();
    EXPECT_EQ(first.dx, c.dx);
    EXPECT_EQ(first.dy, c.dy);
    // The first read cleared both counters.
    platform::MouseMotion second = platform::mouse_motion();
    EXPECT_EQ(second.dx, 0);
    EXPECT_EQ(second.dy, 0);
    // Two requests, as many as the motion reads.
    EXPECT_EQ(host.requests(), 2);
  }
}

TEST(mouse, picture_changes_only_when_the_shown_pointer_does) {
  using enum Call;
  struct Case {
    const char* name;
    std::vector<Call> before;
    Call call;
    bool changes;
  };
  // A show that takes the counter from -2 to -1 leaves the pointer hidden, so there is nothing to
  // redraw. A move of a hidden pointer is the same.
  const Case cases[] = {
      {"show makes it visible", {reset}, show, true},
      {"show on a visible pointer", {reset, show}, show, false},
      {"show that leaves it hidden", {reset, hide}, show, false},
      {"hide of a visible pointer", {reset, show}, hide, true},
      {"hide of a hidden pointer", {reset}, hide, false},
      {"reset of a visible pointer", {reset, show}, reset, true},
      {"move of a visible pointer", {reset, show}, move, true},
      {"move of a hidden pointer", {reset}, move, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshPc pc;
    for (Call call : c.before) make(call);
    // The generation is taken after the setup steps, so only the last call is measured.
    uint64_t generation = pc.machine.picture_generation();
    make(c.call);
    EXPECT_EQ(pc.machine.picture_generation() != generation, c.changes);
  }
}

}  // namespace
