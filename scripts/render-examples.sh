#!/usr/bin/env bash
# Runs every example in a scratch copy and renders its solid with gnuplot to <example>.png: facets
# coloured by crystal form ({111}, {100}, ..., the base facet) and shaded by their tilt to the light,
# the edges that face the viewer in black, the atoms on top where the example fills the solid. It also
# keeps each run's 3D page as <example>.view.html and photographs it with headless chromium into
# <example>-view.png (1200 x 800: the toolbar on one line), when tavex carries the page script and chromium is installed.
#
#   bash scripts/render-examples.sh [output-dir]          default output dir: build/gallery
#   TAVEX=path/to/tavex bash scripts/render-examples.sh   default binary: build/tavex
#   EXAMPLES="cube" bash scripts/render-examples.sh       only these examples (default: all)
#   CHROMIUM=path/to/chromium bash scripts/render-examples.sh  default: chromium on PATH
#
# Every run also writes out.summary.json: its families' forms and colours (the palette of the viewer page and
# the OBJ materials) name and colour the facets, its Cartesian outward normals shade them. An example that
# needs command-line options keeps them in a file `options` (one line of words, e.g.
# "--lattice hexagonal:2.507,4.069 --point-group 6/mmm").
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tavex=$(realpath -m "${TAVEX:-$root/build/tavex}")
out=$(mkdir -p "${1:-$root/build/gallery}" && cd "${1:-$root/build/gallery}" && pwd)
[ -x "$tavex" ] || { echo "render-examples: no tavex binary at $tavex (build it first, or set TAVEX)" >&2; exit 1; }
command -v gnuplot >/dev/null || { echo "render-examples: gnuplot is not installed (bash scripts/setup.sh)" >&2; exit 1; }

# 'set view 62, 28'
rot_x=62
rot_z=28

# Writes gallery-facets.xyz, gallery-edges.xyz and the gnuplot script (on standard output) that draws
# the run in the current directory into $2, titled $1, from TAVEX's outputs.
gallery_script() {
  local title=$1 png=$2 atoms=0
  [ -s out.atomistic-inside-gnuplot.xyz ] && atoms=1
  awk -v title="$title" -v png="$png" -v rx="$rot_x" -v rz="$rot_z" -v atoms="$atoms" -v json=out.summary.json '
    function hex(s,   i, v) { v = 0; for (i = 1; i <= length(s); i++) v = v * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1; return v }
    # Colour "#rrggbb" shaded by f in [0, 1], as a 24-bit integer.
    function shade(rgb, f) {
      return int(hex(substr(rgb, 2, 2)) * f) * 65536 + int(hex(substr(rgb, 4, 2)) * f) * 256 + int(hex(substr(rgb, 6, 2)) * f)
    }
    # Cosine between the outward normal of plane p and (x, y, z).
    function facing(p, x, y, z,   m) {
      m = sqrt(n[p, 1] ^ 2 + n[p, 2] ^ 2 + n[p, 3] ^ 2) * sqrt(x * x + y * y + z * z)
      return (n[p, 1] * x + n[p, 2] * y + n[p, 3] * z) / m
    }
    BEGIN {
      pi = atan2(0, -1); a = rx * pi / 180; b = rz * pi / 180
      # Towards the viewer, and towards a light above the viewer.
      vx = sin(a) * sin(b); vy = -sin(a) * cos(b); vz = cos(a)
      lx = vx; ly = vy; lz = vz + 0.8
      # The summary: the form and colour of each family, the outward normal of each plane.
      while ((getline line < json) > 0) {
        if (line ~ /"(families|planes)": \[/) section = line ~ /families/ ? "f" : "p"
        if (!match(line, /"index": [0-9]+/)) continue
        i = substr(line, RSTART + 9, RLENGTH - 9)
        if (section == "f" && match(line, /"form": "[^"]*", "colour": "#[0-9a-f]+"/)) {
          split(substr(line, RSTART, RLENGTH), fc, "\"")
          name = line ~ /"type": "B"/ ? "base " fc[4] : fc[4]
          if (!(name in formcolour)) { formcolour[name] = fc[8]; formname[++nforms] = name }
          famcolour[i] = fc[8]
        }
        if (section == "p" && match(line, /"normal": \[[^]]*\]/)) {
          split(substr(line, RSTART + 11, RLENGTH - 12), jc, ", ")
          n[i, 1] = jc[1]; n[i, 2] = jc[2]; n[i, 3] = jc[3]
        }
      }
    }
    FILENAME == ARGV[1] { for (i = 0; i < $1; i++) planecolour[++np] = famcolour[FNR]; next }
    # An edge is seen when one of its planes faces the viewer.
    FILENAME == ARGV[2] && FNR > 4 && $0 !~ /Direction/ {
      ne++
      for (i = 7; i <= NF; i++) if (facing($i, vx, vy, vz) > 1e-9) seen[ne] = 1
      next
    }
    FILENAME == ARGV[3] {
      if (NF >= 3) {
        for (i = 1; i <= 3; i++) {
          if (!boxed || $i < lo[i]) lo[i] = $i
          if (!boxed || $i > hi[i]) hi[i] = $i
        }
        boxed = 1
      }
      if (seen[int((FNR - 1) / 4) + 1]) print (NF >= 3 ? $1 " " $2 " " $3 : "") > "gallery-edges.xyz"
      next
    }
    FILENAME == ARGV[4] {
      if ($0 ~ /^#/ || NF < 4) { print > "gallery-facets.xyz"; next }
      f = facing($4, lx, ly, lz); f = 0.5 + 0.5 * (f > 0 ? f : 0)
      print $1, $2, $3, shade(planecolour[$4], f) > "gallery-facets.xyz"
      next
    }
    END {
      # pm3d draws its surfaces after everything else of a plot, so the edges and atoms are a second
      # plot over the first, on the same cube of axes.
      half = 0
      for (i = 1; i <= 3; i++) { mid[i] = (lo[i] + hi[i]) / 2; if ((hi[i] - lo[i]) / 2 > half) half = (hi[i] - lo[i]) / 2 }
      half *= 1.05
      print "set terminal pngcairo size 900,720 noenhanced font \",13\""
      print "set output \"" png "\""
      print "set view " rx ", " rz ", 1.0"
      print "set view equal xyz"
      printf "set xrange [%.6g:%.6g]; set yrange [%.6g:%.6g]; set zrange [%.6g:%.6g]\n", mid[1] - half, mid[1] + half, mid[2] - half, mid[2] + half, mid[3] - half, mid[3] + half
      print "unset border; unset tics; unset xlabel; unset ylabel; unset zlabel; unset colorbox"
      print "set margins 0, 0, 0, 0"
      print "set multiplot"
      print "set title \"" title "\""
      print "set key top right"
      print "set pm3d depthorder"
      printf "splot \"gallery-facets.xyz\" u 1:2:3:4 w pm3d lc rgb variable %s notitle", (atoms ? "fs transparent solid 0.3" : "")
      for (c = 1; c <= nforms; c++) printf ", keyentry w boxes fs solid lc rgb \"%s\" t \"%s\"", formcolour[formname[c]], formname[c]
      print ""
      print "set title \" \"; unset key"
      printf "splot \"gallery-edges.xyz\" w l lc rgb \"black\" lw 1.5 notitle"
      # The atoms by species (column 4, the type): the first dark red, the others after it.
      if (atoms) printf ", \"out.atomistic-inside-gnuplot.xyz\" u 1:2:3:($4 == 1 ? 0x7a1010 : $4 == 2 ? 0x1f5fa8 : 0x2a8a3a) w p pt 7 ps 0.4 lc rgb variable notitle"
      print ""
      print "unset multiplot"
      print "unset output"
    }
  ' out.groups.dat out.edges_length.dat out.gnuplot.xyz out.colored-surfaces.xyz
}

# Options of an example's run: the atomistic one is gold with lengths in nm.
declare -A run_options=([atomistic-fcc]="--length-unit nm --element Au")
chromium=${CHROMIUM:-$(command -v chromium || true)}
pages=1  # 0 once tavex says it was built without the page script

# Screenshot of page $1 into $2 by headless chromium, offline, with a fresh profile under $3.
screenshot() {
  local flags=(--headless=new --use-angle=swiftshader --enable-unsafe-swiftshader "--user-data-dir=$3/profile"
               "--host-resolver-rules=MAP * ~NOTFOUND" --no-first-run --no-default-browser-check
               --disable-background-networking --disable-component-update --disable-sync --disable-extensions)
  [ "$(id -u)" != 0 ] || flags+=(--no-sandbox)  # chromium refuses to start as root otherwise
  timeout 300 "$chromium" "${flags[@]}" --virtual-time-budget=5000 --window-size=1200,800 --screenshot="$2" \
    "$1" > "$3/chromium.log" 2>&1 < /dev/null && [ -s "$2" ]
}

# Runs tavex in directory $1 with the options $2: with the page while this tavex can write it.
run_tavex() {
  local opts=$2
  if [ "$pages" = 1 ]; then
    # shellcheck disable=SC2086
    "$tavex" -C "$1" --export html,json $opts > "$1/tavex.log" 2>&1 && return 0
    grep -q "built without the viewer page" "$1/tavex.log" || return 1
    echo "render-examples: $(tail -n 1 "$1/tavex.log"); the pages are left out" >&2
    pages=0
  fi
  # shellcheck disable=SC2086
  "$tavex" -C "$1" --export json $opts > "$1/tavex.log" 2>&1
}

status=0
[ -n "$chromium" ] || echo "render-examples: no chromium on PATH: the pages get no screenshot" >&2
for dir in "$root"/examples/*/; do
  name=$(basename "$dir")
  [ -f "$dir/Input_TAVEX.input" ] || continue
  [ -z "${EXAMPLES:-}" ] || [[ " $EXAMPLES " == *" $name "* ]] || continue
  scratch=$(mktemp -d)
  # The example's inputs only: results of a run made in the folder stay behind.
  for input in "$dir"Input_TAVEX.input "$dir"*.facets "$dir"options "$dir"README.md; do
    if [ -f "$input" ]; then cp "$input" "$scratch/"; fi
  done
  opts="${run_options[$name]:-}"
  [ -f "$dir/options" ] && opts="$opts $(cat "$dir/options")"
  if ! run_tavex "$scratch" "$opts"; then
    echo "render-examples: $name: tavex failed, see $scratch/tavex.log" >&2
    status=1
    continue
  fi
  # A twinned particle writes no legacy files for gnuplot: its picture is its page's, the twin planes shown.
  page=""
  if grep -q -- '--twinned' "$dir/options" 2>/dev/null; then
    page="#twins=1"
  else
    summary=$(awk '/^ HERE:/ { getline; print $1 " facets, " $3 " edges, " $5 " vertices" }' "$scratch/tavex.log")
    if (cd "$scratch" && gallery_script "$name: $summary" "$out/$name.png" > gallery.gp &&
        gnuplot gallery.gp 2> gnuplot.err && [ ! -s gnuplot.err ]); then
      echo "$out/$name.png"
    else
      echo "render-examples: $name: gnuplot failed, see $scratch/gnuplot.err" >&2
      status=1
      continue
    fi
  fi
  if [ -f "$scratch/out.view.html" ]; then
    cp "$scratch/out.view.html" "$out/$name.view.html"
    echo "$out/$name.view.html"
    if [ -n "$chromium" ]; then
      if screenshot "file://$out/$name.view.html$page" "$out/$name-view.png" "$scratch"; then
        echo "$out/$name-view.png"
      else
        echo "render-examples: $name: no screenshot of the page, see $scratch/chromium.log" >&2
        status=1
        continue
      fi
    fi
  fi
  rm -rf "$scratch"
done
exit $status
