#!/bin/bash
# Benchmarks, not tests. Each script below prints its own lines.
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
# A settings file and a language file of 100,000 elements.
bash "$root/tools/bench_large_files.sh"
