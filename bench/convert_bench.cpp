// The mesh converter on large inputs, each beside the time Assimp alone
// takes to read the same file, so that the difference is the converter's
// own part: a sphere of about a million triangles (an octahedron
// subdivided 354 times along each edge) as OBJ and as binary STL, converted
// to a model that fits the default arena, and the pen path over a wire
// grid of 100,000 edges.  bench/convert-process.sh times the same sphere as
// whole processes, which pay for every fresh page as a user's run does.
#include <benchmark/benchmark.h>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "convert/convert.h"

namespace {

constexpr int kDivisions = 354;  // 8 x 354 x 354 = 1,002,528 triangles
constexpr int kGridSide = 223;   // 2 x 223 x 224 = 99,904 edges

using Point = std::array<float, 3>;

struct Sphere {
  std::vector<Point> vertices;
  std::vector<std::array<uint32_t, 3>> triangles;
};

// Points of each face on an integer lattice first, so that the faces agree
// exactly on their shared edges, then pushed out onto the unit sphere.
Sphere subdivided_sphere(int n) {
  const int corners[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  const int faces[8][3] = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
  Sphere sphere;
  std::map<std::array<int, 3>, uint32_t> index;
  auto vertex = [&](const int* a, const int* b, const int* c, int i, int j) {
    std::array<int, 3> p{};
    for (int k = 0; k < 3; ++k) p[k] = (n - i - j) * a[k] + i * b[k] + j * c[k];
    auto [it, added] = index.try_emplace(p, uint32_t(sphere.vertices.size()));
    if (added) {
      double length = std::sqrt(double(p[0]) * p[0] + double(p[1]) * p[1] + double(p[2]) * p[2]);
      sphere.vertices.push_back({float(p[0] / length), float(p[1] / length), float(p[2] / length)});
    }
    return it->second;
  };
  for (const auto& f : faces) {
    const int *a = corners[f[0]], *b = corners[f[1]], *c = corners[f[2]];
    for (int i = 0; i < n; ++i) {
      for (int j = 0; i + j < n; ++j) {
        sphere.triangles.push_back({vertex(a, b, c, i, j), vertex(a, b, c, i + 1, j), vertex(a, b, c, i, j + 1)});
        if (i + j + 1 < n)
          sphere.triangles.push_back({vertex(a, b, c, i + 1, j), vertex(a, b, c, i + 1, j + 1), vertex(a, b, c, i, j + 1)});
      }
    }
  }
  return sphere;
}

std::string temp_file(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

void write_obj(const Sphere& sphere, const std::string& path) {
  std::FILE* out = std::fopen(path.c_str(), "w");
  for (const Point& p : sphere.vertices) std::fprintf(out, "v %.9g %.9g %.9g\n", p[0], p[1], p[2]);
  for (const auto& t : sphere.triangles) std::fprintf(out, "f %u %u %u\n", t[0] + 1, t[1] + 1, t[2] + 1);
  std::fclose(out);
}

void write_stl(const Sphere& sphere, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << std::string(80, ' ');
  uint32_t count = uint32_t(sphere.triangles.size());
  out.write(reinterpret_cast<const char*>(&count), 4);
  for (const auto& t : sphere.triangles) {
    float record[12] = {};
    for (int v = 0; v < 3; ++v) {
      for (int k = 0; k < 3; ++k) record[3 + 3 * v + k] = sphere.vertices[t[v]][k];
    }
    out.write(reinterpret_cast<const char*>(record), sizeof record);
    out.write("\0\0", 2);
  }
}

void write_wire_grid(int side, const std::string& path) {
  std::FILE* out = std::fopen(path.c_str(), "w");
  for (int y = 0; y <= side; ++y) {
    for (int x = 0; x <= side; ++x) std::fprintf(out, "v %d %d %d\n", x, y, (x * y) % 7);
  }
  for (int y = 0; y <= side; ++y) {
    for (int x = 0; x <= side; ++x) {
      int v = y * (side + 1) + x + 1;
      if (x < side) std::fprintf(out, "l %d %d\n", v, v + 1);
      if (y < side) std::fprintf(out, "l %d %d\n", v, v + side + 1);
    }
  }
  std::fclose(out);
}

// The files, written once for all the benchmarks.
const std::string& sphere_file(const char* extension) {
  static const std::string obj = temp_file("korv-bench-sphere.obj");
  static const std::string stl = temp_file("korv-bench-sphere.stl");
  static const bool written = [] {
    Sphere sphere = subdivided_sphere(kDivisions);
    write_obj(sphere, obj);
    write_stl(sphere, stl);
    return true;
  }();
  (void)written;
  return std::string(extension) == "obj" ? obj : stl;
}

const std::string& wire_file() {
  static const std::string path = [] {
    std::string p = temp_file("korv-bench-wire.obj");
    write_wire_grid(kGridSide, p);
    return p;
  }();
  return path;
}

// What Assimp alone takes: the read the converter asks of it.
void read_with_assimp(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, aiProcess_ValidateDataStructure);
    if (!scene) state.SkipWithError(importer.GetErrorString());
    benchmark::DoNotOptimize(scene);
  }
}

void convert_sphere(benchmark::State& state, const char* extension) {
  const std::string& path = sphere_file(extension);
  for (auto _ : state) {
    std::string error;
    auto conversion = convert::convert_file(path, {}, error);
    if (!conversion) state.SkipWithError(error.c_str());
    else state.counters["model_bytes"] = double(conversion->bytes);
  }
}

void BM_sphere_obj_read_by_assimp(benchmark::State& state) { read_with_assimp(state, sphere_file("obj")); }
void BM_sphere_obj_convert(benchmark::State& state) { convert_sphere(state, "obj"); }
void BM_sphere_stl_read_by_assimp(benchmark::State& state) { read_with_assimp(state, sphere_file("stl")); }
void BM_sphere_stl_convert(benchmark::State& state) { convert_sphere(state, "stl"); }

void BM_wire_grid_read_by_assimp(benchmark::State& state) { read_with_assimp(state, wire_file()); }

// The edge graph and pen path of the grid, from the mesh read beforehand.
void BM_wire_grid_pen_path(benchmark::State& state) {
  std::string error;
  std::optional<convert::Mesh> mesh = convert::read_scene_file(wire_file(), error);
  if (!mesh) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    convert::EdgeGraph graph = convert::collect_edges(*mesh, {});
    convert::PenPath path = convert::plan_pen_path(graph, mesh->positions);
    state.counters["edges"] = double(graph.edges.size());
    state.counters["runs"] = double(path.runs);
  }
}

}  // namespace

BENCHMARK(BM_sphere_obj_read_by_assimp)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_sphere_obj_convert)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_sphere_stl_read_by_assimp)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_sphere_stl_convert)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_wire_grid_read_by_assimp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_wire_grid_pen_path)->Unit(benchmark::kMillisecond);
