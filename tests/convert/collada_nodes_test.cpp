// A Collada scene's instanced nodes counted before Assimp copies them: a
// scene that instances within reason converts, one that multiplies past the
// limit or instances itself is refused.
#include "convert/files/collada_nodes.h"

#include <gtest/gtest.h>

#include <string>

#include "convert/files/converter.h"
#include "convert/fixtures.h"
#include "convert/run_support.h"

namespace {

using e2e::ScratchDir;

std::string replaced(std::string xml, const std::string& from, const std::string& to) {
  const size_t at = xml.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? xml : xml.replace(at, from.size(), to);
}

// Levels of two copies each: 2^levels - 1 copies of the library's nodes
// under the one top node, 2^levels nodes in all.
TEST(collada_nodes, counts_every_copy_up_to_the_limit) {
  EXPECT_EQ(convert::check_collada_nodes(fixtures::collada_shared_instances(20)), std::nullopt);
  EXPECT_EQ(convert::check_collada_nodes(fixtures::collada_shared_instances(21)),
            "its instanced nodes make more than 1048576 nodes; the file may be damaged");
  EXPECT_EQ(convert::check_collada_nodes("<?xml version=\"1.0\"?><other/>"), std::nullopt);
}

TEST(collada_nodes, refuses_nodes_that_instance_themselves) {
  const std::string three = fixtures::collada_shared_instances(3);
  for (const std::string& xml :
       {replaced(three, R"(<instance_geometry url="#tri"/>)", R"(<instance_node url="#n0"/>)"),
        replaced(three, R"(<node id="n2">)", R"(<node id="n2"><node><instance_node url="#n1"/></node>)")}) {
    EXPECT_EQ(convert::check_collada_nodes(xml), "its nodes instance themselves in a loop; the file is damaged");
  }
}

TEST(collada_nodes, instanced_nodes_within_reason_convert_whole) {
  ScratchDir dir;
  dir.write("four.dae", fixtures::collada_shared_instances(3));
  std::string error;
  const auto conversion = convert::convert_file(dir.file("four.dae"), {}, error);
  ASSERT_TRUE(conversion.has_value()) << error;
  EXPECT_EQ(conversion->input.vertices, 3u);  // the four copies lie on one another
}

}  // namespace
