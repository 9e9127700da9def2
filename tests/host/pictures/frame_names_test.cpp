// Output names with a frame number: which are taken, and what they become.
#include "host/pictures/frame_names.h"

#include <gtest/gtest.h>

namespace {

using host::NamePattern;

TEST(frame_names, one_number_conversion_or_none_and_percent_signs_doubled) {
  struct Case {
    const char* name;
    NamePattern pattern;
    const char* frame_7;  // the name for frame 7
  };
  // A numbered name takes exactly one `%d`, with an optional zero flag and a width of one or two
  // digits. So `%012d` passes, but `%123d` and `%0d` do not. `%%` becomes `%` in both kinds. Any
  // other conversion, a second `%d` or a trailing `%` is malformed.
  const Case cases[] = {
      {"out.png", NamePattern::plain, "out.png"},
      {"100%%.png", NamePattern::plain, "100%.png"},
      {"f-%d.png", NamePattern::numbered, "f-7.png"},
      {"f-%03d.png", NamePattern::numbered, "f-007.png"},
      {"f-%3d.png", NamePattern::numbered, "f-  7.png"},
      {"%%%d%%", NamePattern::numbered, "%7%"},
      {"f-%012d.png", NamePattern::numbered, "f-000000000007.png"},
      {"f-%s.png", NamePattern::malformed, ""},
      {"f-%d-%d.png", NamePattern::malformed, ""},
      {"f-%123d.png", NamePattern::malformed, ""},
      {"f-%0d.png", NamePattern::malformed, ""},
      {"f-%", NamePattern::malformed, ""},
      {"f-%n.png", NamePattern::malformed, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::name_pattern(c.name), c.pattern) << c.name;
    // Malformed names carry an empty expected name, which is never compared.
    if (c.pattern != NamePattern::malformed) {
      EXPECT_EQ(host::numbered_name(c.name, 7), c.frame_7) << c.name;
    }
  }
}

}  // namespace
