#!/usr/bin/env bash
# The installed tree as a user gets it: `cmake --install` into a prefix, which
# is then moved (no installed file may name where it was made), and two caller
# projects outside the source tree, one with find_package and one with
# pkg-config, built against it and run. The Python module of the installed
# tree finds the library of that tree by itself; the C# sources build and run.
#   install_consumer.sh BINARY_DIR SOURCE_DIR VERSION GENERATOR LIBDIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=checks.sh
. "$here/checks.sh"
binary_dir=$1 source_dir=$2 version=$3 generator=$4 libdir=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

check_runs "cmake --install into an empty prefix" cmake --install "$binary_dir" --prefix "$work/installed"
mkdir -p "$work/moved"
mv "$work/installed" "$work/moved/prefix"
prefix=$work/moved/prefix
check_no_path "installed files" "$prefix" "$source_dir" "$binary_dir" "$work/installed"
check_equal "SONAME of the installed library" "libredivu_syst_Kv.so.1" \
  "$(objdump -p "$prefix/$libdir/libredivu_syst_Kv.so" | awk '$1 == "SONAME" {print $2}')"
check_equal "$libdir/libredivu_syst_Kv.so resolves to" "libredivu_syst_Kv.so.1.0.0" \
  "$(basename "$(readlink -f "$prefix/$libdir/libredivu_syst_Kv.so")")"

echo "find_package consumer:"
cp -r "$here/consumer" "$work/cmake-consumer"
check_runs "configure against the moved prefix" \
  cmake -S "$work/cmake-consumer" -B "$work/cmake-consumer/build" -G "$generator" -DCMAKE_PREFIX_PATH="$prefix"
check_runs "build" cmake --build "$work/cmake-consumer/build"
check_runs "run" "$work/cmake-consumer/build/consumer"
check_line_present "find_package consumer output" "title: $expected_title" "$last_output"
check_equal "library the consumer needs" "libredivu_syst_Kv.so.1" \
  "$(objdump -p "$work/cmake-consumer/build/consumer" | awk '$1 == "NEEDED" && /redivu/ {print $2}')"

echo "pkg-config consumer:"
export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
check_equal "pkg-config --modversion" "$version" "$(pkg-config --modversion redivu_syst_Kv)"
read -ra flags <<<"$(pkg-config --cflags --libs redivu_syst_Kv)"
check_runs "cc with pkg-config --cflags --libs" cc -o "$work/pkg-config-consumer" "$here/consumer/main.c" "${flags[@]}"
check_runs "run" env LD_LIBRARY_PATH="$(pkg-config --variable=libdir redivu_syst_Kv)" "$work/pkg-config-consumer"
check_line_present "pkg-config consumer output" "title: $expected_title" "$last_output"

echo "Python module of the installed tree, from another folder:"
check_runs "Driver() with no path" env -C "$work" PYTHONPATH="$prefix/share/redivu_syst_Kv/python" \
  python3 -c 'import os, redivu_syst_kv; d = redivu_syst_kv.Driver(); print(os.path.realpath(d.path)); print(d.title)'
check_line_present "library it found" "$(readlink -f "$prefix/$libdir/libredivu_syst_Kv.so")" "$last_output"
check_line_present "title it read" "$expected_title" "$last_output"

echo "C# example of the installed tree, built with Mono's compiler, the library beside it:"
dotnet=$prefix/share/redivu_syst_Kv/dotnet
mkdir -p "$work/dotnet"
check_runs "mcs the binding" mcs -nologo -target:library -out:"$work/dotnet/RedivuSystKv.dll" "$dotnet"/*.cs
check_runs "mcs the example" mcs -nologo -r:"$work/dotnet/RedivuSystKv.dll" -out:"$work/dotnet/example.exe" \
  "$dotnet/example/Example.cs"
cp -L "$prefix/$libdir/libredivu_syst_Kv.so" "$work/dotnet/"
check_runs "run" env -C "$work" -u LD_LIBRARY_PATH LC_ALL=C.UTF-8 mono "$work/dotnet/example.exe"
check_line_present "C# example output" "title: $expected_title" "$last_output"
checks_end
