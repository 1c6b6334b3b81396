#!/usr/bin/env bash
# Builds the benchmark programs, writes the synthetic federation (250 clubs, 25,000 members)
# into a fresh database file and runs the benches of the main road on it. Each bench prints
# its figures with their floors and ratios; the load average is printed before and after.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${QEL_BUILD_DIR:-build}"
scripts/install-deps.sh
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" -DQEL_BUILD_BENCH=ON
cmake --build "$build_dir" --parallel --target qel_synth_federation federation_bench plot_list_bench \
  grid_bench invoice_list_bench member_list_bench charge_run_bench invoice_bench startup_bench list_print_bench \
  report_bench payment_bench sheet_import_bench
data="$(realpath "$build_dir")/bench-data/federation.fdb"
mkdir -p "$(dirname "$data")"
rm -f "$data"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
"$build_dir/bin/qel_synth_federation" --year "${QEL_BENCH_YEAR:-2024}" "$data"
export QEL_BENCH_FEDERATION="$data"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
status=0
for bench in federation_bench plot_list_bench grid_bench invoice_list_bench list_print_bench report_bench payment_bench; do
  echo
  echo "== $bench"
  "$build_dir/bin/$bench" || status=1
done
# The heavy runs with the engine's default cache and with the program's.
# The charge run's informative floor of one transaction per member is taken on every tenth
# member (its time scaled), which spares two minutes a run.
for bench in charge_run_bench invoice_bench; do
  args=()
  [ "$bench" = charge_run_bench ] && args=(10)
  for cache in default program; do
    echo
    echo "== $bench, cache: $cache"
    QEL_BENCH_CACHE=$cache "$build_dir/bin/$bench" "${args[@]}" || status=1
  done
done
echo
echo "== startup_bench"
"$build_dir/bin/startup_bench" || status=1
# One club of 25,000 members (its own members-only data; the bench without argument also runs
# 5,000 and 100,000).
echo
echo "== member_list_bench 25000"
"$build_dir/bin/member_list_bench" 25000 || status=1
# 25,000 members of one club imported from a CSV (its own data).
echo
echo "== sheet_import_bench"
"$build_dir/bin/sheet_import_bench" || status=1
echo
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
exit "$status"
