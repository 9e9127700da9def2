# Shared by the whole-process benchmarks (sourced, not run): the sphere's
# mesh files, written once, and the summary of a list of timings.
# Sets `stem` (the files are $stem.stl, .obj, .ply and .glb) from
# KORV_BENCH_DIVISIONS (the sphere has 8 N^2 triangles, default 354) and
# KORV_BENCH_DIR (where the files are kept between runs).

bench_sphere_files() {
  local root="$1" divisions="${KORV_BENCH_DIVISIONS:-354}" dir="${KORV_BENCH_DIR:-/tmp/korv-process-bench}" format
  mkdir -p "$dir"
  stem="$dir/sphere-$divisions"
  for format in stl obj ply glb; do
    [ -s "$stem.$format" ] || { echo "writing $stem.$format" >&2; python3 "$root/bench/sphere_mesh.py" "$divisions" "$stem" "$format"; }
  done
}

# "min median" of the numbers on standard input.
min_median() { sort -n | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.3f %.3f\n", v[1], m }'; }
