# The two commands a fresh machine needs:
#   make demo   configure, build and run the demo analysis from its model, examples/models/demo.toml
#   make test   configure, build with AddressSanitizer and UndefinedBehaviorSanitizer, run every test
.PHONY: demo test setup build release bench clean update-golden fuzz fuzz-run fuzz-model verify reference bench-study

JOBS ?= $(shell nproc)

setup:
	@bash tools/setup.sh

release: setup
	cmake --preset release >/dev/null
	cmake --build build/release -j $(JOBS)

build: setup
	cmake --preset asan >/dev/null
	cmake --build build/asan -j $(JOBS)

demo: release
	./build/release/torvek -o build/demo examples/models/demo.toml
	@echo "The demo's HTML report: $(CURDIR)/build/demo/demo.html"
	@echo "The workbench in the browser: PYTHONPATH=python /usr/bin/python3 -m torvek serve (docs/workbench.md)"

# The optimised build comes first: the test that installs the Python package
# with pip then finds its compiled module built, instead of building the
# engine a third time while the other tests run.
test: build release
	ctest --test-dir build/asan --output-on-failure -j $(JOBS)
	ctest --test-dir build/release --output-on-failure -j $(JOBS) -R Golden

# Runs every verification case (verification/*) on the optimised build and
# writes the verification manual, docs/verification.md; fails when a case
# leaves its tolerance. make test runs the same cases through ctest.
verify: release
	/usr/bin/python3 verification/run_verification.py --torvek build/release/torvek \
	  --work build/release/verification --doc docs/verification.md

# Repetitions of the benchmarks in random order, so that a busy spell of a
# shared machine falls on a benchmark and its baseline alike; medians.
bench: release
	./build/release/bench/torvek_bench --benchmark_repetitions=10 --benchmark_min_time=0.05 \
	  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true

# Rewrites the golden reports from the current build; read the diff before committing it.
update-golden: release
	TORVEK_UPDATE_GOLDEN=1 ctest --test-dir build/release -R Golden --output-on-failure

# Regenerates docs/input-reference.md from the input catalogue.
reference: release
	./build/release/torvek_input_reference --write docs/input-reference.md

# Runs the free-format reader's fuzzer for FUZZ_SECONDS (needs clang); new
# inputs go to build/fuzz/corpus. Copy a crash into fuzz/corpus/free_format
# once it is mended, so ctest replays it from then on.
FUZZ_SECONDS ?= 60
fuzz:
	cmake --preset fuzz >/dev/null
	cmake --build build/fuzz -j $(JOBS) --target free_format_fuzz
	mkdir -p build/fuzz/corpus
	./build/fuzz/fuzz/free_format_fuzz -max_total_time=$(FUZZ_SECONDS) build/fuzz/corpus fuzz/corpus/free_format

# Runs the whole-run fuzzer (an input data file per execution) for
# FUZZ_SECONDS on FUZZ_JOBS processes (needs clang). A run over 10 s counts as
# a hang. New inputs go to build/fuzz/whole_run_corpus, crashes and hangs to
# build/fuzz/whole_run_artifacts/; once mended, minimise a finding
# (whole_run_fuzz -minimize_crash=1 -runs=10000 FILE) and add it to
# fuzz/corpus/whole_run, so ctest replays it from then on.
FUZZ_JOBS ?= 4
fuzz-run:
	cmake --preset fuzz >/dev/null
	cmake --build build/fuzz -j $(JOBS) --target whole_run_fuzz
	mkdir -p build/fuzz/whole_run_corpus build/fuzz/whole_run_artifacts
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ./build/fuzz/fuzz/whole_run_fuzz \
	  -fork=$(FUZZ_JOBS) -ignore_crashes=1 -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 \
	  -max_len=8192 -dict=fuzz/whole_run.dict -artifact_prefix=build/fuzz/whole_run_artifacts/ \
	  build/fuzz/whole_run_corpus fuzz/corpus/whole_run

# Runs the wall model's fuzzer (a model file per execution: TOML to deck, the
# deck through the engine, the deck back to a model) for FUZZ_SECONDS on
# FUZZ_JOBS processes (needs clang). New inputs go to build/fuzz/model_corpus,
# crashes to build/fuzz/model_artifacts/; once mended, add a minimised finding
# to fuzz/corpus/model, so ctest replays it from then on.
fuzz-model:
	cmake --preset fuzz >/dev/null
	cmake --build build/fuzz -j $(JOBS) --target model_fuzz
	mkdir -p build/fuzz/model_corpus build/fuzz/model_artifacts
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ./build/fuzz/fuzz/model_fuzz \
	  -fork=$(FUZZ_JOBS) -ignore_crashes=1 -max_total_time=$(FUZZ_SECONDS) -timeout=20 -rss_limit_mb=2048 \
	  -max_len=65536 -artifact_prefix=build/fuzz/model_artifacts/ build/fuzz/model_corpus fuzz/corpus/model

clean:
	rm -rf build

# An analysis in process against the engine API's call, and a study on a
# local Dask cluster (20,000 analyses) against cores x the single-core rate
# in process, with the workers' memory; measured in the same run.
bench-study: release
	/usr/bin/python3 bench/study_throughput.py
