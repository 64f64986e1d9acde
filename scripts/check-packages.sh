#!/usr/bin/env bash
# Fails when the configure step in the build folder ($1, default build) used a CMake package
# or a library from a Debian package that scripts/install-deps.sh neither names nor pulls in
# through its dependencies (recommended packages do not count: the install script does not
# take them). Run after configure; needs dpkg and apt-cache.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
cache="$BUILD_DIR/CMakeCache.txt"
if [ ! -f "$cache" ]; then
  echo "package check: $cache not found (configure first)" >&2
  exit 1
fi
for tool in dpkg apt-cache; do
  command -v "$tool" >/dev/null || { echo "package check: $tool is missing" >&2; exit 1; }
done

# The files the configure step found: each package's *Config.cmake (from <Name>_DIR, which
# includes the packages found as dependencies of others), the compilers, and the libraries
# that the find modules of our own find_package calls stored (OPENSSL_CRYPTO_LIBRARY...).
# Libraries that a find module looks for only in passing (FindOpenGL's GLU and EGL) are not
# needed, so they are not checked; *_INCLUDE_DIR is /usr/include and says nothing.
modules=$(grep -rhoE 'find_package\(\s*[A-Za-z0-9_]+' --include=CMakeLists.txt --include='*.cmake' \
            CMakeLists.txt cmake platform common store instruments vehicle stato rollertest reports \
            platetest service app vuvived tests tools 2>/dev/null |
          sed -E 's/find_package\(\s*//' | tr '[:lower:]' '[:upper:]' | sort -u | paste -sd'|')
files=()
while IFS= read -r line; do
  name=${line%%:*}
  value=${line#*=}
  case "$value" in /usr/*) ;; *) continue ;; esac
  if [[ "$name" == *_DIR && -d "$value" ]]; then
    base=${name%_DIR}
    lower=$(echo "$base" | tr '[:upper:]' '[:lower:]')
    for f in "$value/${base}Config.cmake" "$value/${lower}-config.cmake"; do
      [ -f "$f" ] && files+=("$f")
    done
  elif [[ "$line" == *:FILEPATH=* && -f "$value" ]] &&
       [[ "$name" =~ ^(${modules})_ || "$name" =~ ^CMAKE_(C|CXX)_COMPILER$ ]]; then
    files+=("$value")
  fi
done < <(grep -E '^[A-Za-z0-9_]+:(PATH|FILEPATH)=/usr/' "$cache")

if [ ${#files[@]} -eq 0 ]; then
  echo "package check: no package found in $cache" >&2
  exit 1
fi

declare -A used=()
for f in "${files[@]}"; do
  owner=$(dpkg -S "$f" 2>/dev/null | head -n1 | cut -d: -f1 || true)
  if [ -z "$owner" ]; then   # a link made by update-alternatives (c++, cc, ld)
    owner=$(dpkg -S "$(readlink -f "$f")" 2>/dev/null | head -n1 | cut -d: -f1 || true)
  fi
  if [ -z "$owner" ]; then
    echo "package check: $f belongs to no Debian package" >&2
    exit 1
  fi
  used[$owner]+="${used[$owner]:+ }$f"
done

mapfile -t wanted < <(scripts/install-deps.sh --list)
declare -A reach=()
while IFS= read -r p; do
  reach[${p%%:*}]=1
done < <(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
           --no-replaces --no-enhances "${wanted[@]}" | grep -v '^ ' | tr -d '<>')

missing=0
for p in $(printf '%s\n' "${!used[@]}" | sort); do
  if [ -z "${reach[$p]:-}" ]; then
    echo "package check: $p is used by the configure step but the install list neither names it nor depends on it:"
    for f in ${used[$p]}; do echo "    $f"; done
    missing=1
  fi
done
if [ $missing -ne 0 ]; then
  echo "package check: add the packages above to scripts/install-deps.sh" >&2
  exit 1
fi
echo "package check: the ${#used[@]} packages the configure step used all come from the install list"
