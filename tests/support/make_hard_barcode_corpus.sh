#!/usr/bin/env bash
# Makes the hard barcode test pictures of particular kinds into the folder given (default
# ./barcode_corpus_hard), beside the general ones of make_barcode_corpus.sh and in the same way
# (zint symbols laid turned on grey under a light-to-dark gradient, blurred, noised, JPEG): a
# glare spot on a sharp symbol; Code 39 whose wide elements are 2.2 to 2.5 narrow ones wide; a
# short symbol somewhere in a tall 1080x1920 portrait photo; modules of 2.5 to 3 pixels under
# glare; and Code 128 shaken, out of focus or tilted by about 30 degrees. Fixed seeds: the same
# script makes the same pictures. The list of pictures is written last, to manifest.tsv (file,
# format, level "hard", code, kind); the folder is reused while the script is unchanged.
set -euo pipefail
out="${1:-barcode_corpus_hard}"
per="${CORPUS_PER_FORMAT:-20}"
# ImageMagick 6's convert; a stand-in earlier on the PATH would not do.
IM=convert
[ -x /usr/bin/convert ] && IM=/usr/bin/convert
stamp="$(sha1sum "$0" | cut -c1-40)-$per"
if [ -f "$out/manifest.tsv" ] && [ "$(cat "$out/.stamp" 2>/dev/null)" = "$stamp" ]; then
  exit 0
fi
for tool in zint "$IM" identify; do
  command -v "$tool" >/dev/null || { echo "make_hard_barcode_corpus: $tool is missing" >&2; exit 1; }
done
rm -rf "$out"
mkdir -p "$out"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
manifest="$scratch/manifest.tsv"
# One thread an ImageMagick call: the groups run side by side instead.
export MAGICK_THREAD_LIMIT=1
: >"$manifest"
jobs_max="${CORPUS_JOBS:-3}"

# Every draw from RANDOM happens in this shell and answers in R: bash reseeds RANDOM in a
# subshell, so a draw inside $(...) would give other pictures on every run.
digits() { local n=$1 k; R=""; for ((k = 0; k < n; k++)); do R+=$((RANDOM % 10)); done; }
chars() {
  local set=$1 n=$2 k
  R=""
  for ((k = 0; k < n; k++)); do R+="${set:RANDOM % ${#set}:1}"; done
}
# A real number between lo and hi (given in tenths) as text.
tenths() {
  local lo=$1 hi=$2 v
  v=$((lo + RANDOM % (hi - lo + 1)))
  R="$((v / 10)).$((v % 10))"
}

# zint's code for a format and the data to draw; the code the symbol carries goes to R.
symbol() {
  local format=$1 scale=$2 file=$3 data zb
  case $format in
    ean13) digits 12; zb=13 ;;
    ean8) digits 7; zb=13 ;;
    upca) digits 11; zb=34 ;;
    code128) chars "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz0123456789-" $((6 + RANDOM % 6)); zb=20 ;;
    code39) chars "ABCDEFGHIJKLMNOQRSTUVWXYZ0123456789-" $((4 + RANDOM % 4)); zb=8 ;;
    itf) digits $((8 + 2 * (RANDOM % 4))); zb=3 ;;
    qr) chars "ABCDEFGHJKLMNPQRSTUVWXYZ0123456789" $((8 + RANDOM % 12)); R="CLV-$R"; zb=58 ;;
  esac
  data=$R
  local s=$scale
  while :; do
    zint -b $zb --data="$data" --scale=$s --quietzones --height=$((low + RANDOM % span)) -o "$file" >/dev/null
    local w
    w=$(identify -format %w "$file")
    [ "$w" -le 1000 ] || [ "$s" = 1 ] || { s=$(awk "BEGIN{print $s-0.5}"); continue; }
    break
  done
  # The code as read: zint adds the check digit of EAN and UPC numbers.
  case $format in
    ean13 | ean8 | upca)
      data=$(check_digit "$data")
      ;;
  esac
  R=$data
  S=$s
}
# The symbol's height in modules, drawn from low to low + span - 1.
low=40 span=30

# Code 39 drawn element by element with its wide elements `ratio` narrow ones wide (zint draws
# them twice as wide), then shrunk to `narrow` tenths of a pixel a narrow element.
code39_drawn() {
  local text=$1 ratio=$2 narrow=$3 file=$4
  local table='0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*'
  local codes=(0x034 0x121 0x061 0x160 0x031 0x130 0x070 0x025 0x124 0x064 0x109 0x049 0x148 0x019
    0x118 0x058 0x00D 0x10C 0x04C 0x01C 0x103 0x043 0x142 0x013 0x112 0x052 0x007 0x106 0x046 0x016
    0x181 0x0C1 0x1C0 0x091 0x190 0x0D0 0x085 0x184 0x0C4 0x0A8 0x0A2 0x08A 0x02A 0x094)
  local wide x=100 draw="" all="*$text*" c k v w head
  wide=$(awk "BEGIN{print int($ratio * 10 + 0.5)}")
  for ((c = 0; c < ${#all}; c++)); do
    head=${table%%"${all:c:1}"*}
    v=$((codes[${#head}]))
    for ((k = 0; k < 9; k++)); do
      w=10
      (((v >> (8 - k)) & 1)) && w=$wide
      ((k % 2 == 0)) && draw+="rectangle $x,0 $((x + w - 1)),299 "
      x=$((x + w))
    done
    x=$((x + 10))
  done
  "$IM" -size "$((x + 90))x300" xc:white -fill black -draw "$draw" -resize "${narrow}%" "$file"
}

check_digit() {
  local d=$1 sum=0 w=3 k
  for ((k = ${#d} - 1; k >= 0; k--)); do sum=$((sum + ${d:k:1} * w)); w=$((4 - w)); done
  echo "$d$(((10 - sum % 10) % 10))"
}

# What a kind of hard picture changes in the scene: its size, how far the symbol may sit from
# the middle upright, a glare spot on the symbol, and what softens it instead of a plain blur.
size=1280x720 rise=120 glare=0 soften=()

# Lays a symbol picture into the scene and writes the JPEG.
scene() {
  local sym=$1 dest=$2 angle=$3 pull=$4 blur=$5 noise=$6 quality=$7 seed=$8
  local grey="gray($((45 + RANDOM % 25))%)"
  local dx=$((RANDOM % 160 - 80)) dy=$((RANDOM % rise - rise / 2))
  local warped="$tmp/warped.png"
  if [ "$pull" -gt 0 ]; then
    local w h
    w=$(identify -format %w "$sym"); h=$(identify -format %h "$sym")
    local p1=$((RANDOM % pull)) p2=$((RANDOM % pull)) p3=$((RANDOM % pull)) p4=$((RANDOM % pull))
    "$IM" "$sym" -background "$grey" -virtual-pixel background -bordercolor "$grey" -border 40 \
      -distort Perspective "40,40 $((40 + p1)),$((40 + p2))  $((w + 40)),40 $((w + 40 - p3)),$((40 + p4))  40,$((h + 40)) $((40 + p2)),$((h + 40 - p1))  $((w + 40)),$((h + 40)) $((w + 40 - p4)),$((h + 40 - p3))" \
      "$warped"
  else
    cp "$sym" "$warped"
  fi
  local across=${size%x*} down=${size#*x}
  local light=(\( -size "${down}x${across}" "gradient:white-gray($((35 + RANDOM % 30))%)" -rotate $((RANDOM % 2 * 180 + 90)) \))
  # A lamp's reflection: screened over the symbol, dark bars under it lift to about 200 while the
  # spaces reach 250.
  local spot=()
  if [ "$glare" = 1 ]; then
    local d=$((180 + RANDOM % 220))
    spot=(\( -size "${d}x${d}" "radial-gradient:gray($((72 + RANDOM % 12))%)-black" \)
      -geometry "+$((dx + RANDOM % 160 - 80))+$((dy + RANDOM % 40 - 20))" -compose screen -composite)
  fi
  local soft=(-blur "0x$blur")
  [ ${#soften[@]} -gt 0 ] && soft=("${soften[@]}")
  "$IM" -size "$size" "xc:$grey" \
    \( "$warped" -background "$grey" -rotate "$angle" \) -gravity center -geometry "+$dx+$dy" -composite \
    "${light[@]}" -compose multiply -composite -compose over "${spot[@]}" -compose over \
    "${soft[@]}" -seed "$seed" -attenuate "$noise" +noise Gaussian -quality "$quality" "$dest"
}

# One kind of picture of one format, from its own seed and scratch folder, so the groups can be
# made side by side and still come out the same.
kind_group() {
  local kind=$1 format=$2 seed=$3 part=$4
  tmp="$scratch/$kind-$format"
  mkdir -p "$tmp"
  RANDOM=$seed
  local i code angle blur noise quality file count=$((per / 4))
  if [ "$kind" = ratio ] || [ "$kind" = shake ]; then count=$((per / 2)); fi
  for ((i = 0; i < count; i++)); do
    tenths 5 10; blur=$R; tenths 2 5; noise=$R; quality=$((60 + RANDOM % 31))
    tenths 0 50; angle=$R
    if [ $((RANDOM % 2)) = 1 ]; then angle="-$angle"; fi
    case $kind in
      glare)
        glare=1
        symbol "$format" $((2 + RANDOM % 3)) "$tmp/sym.png"; code=$R ;;
      ratio)
        chars "ABCDEFGHIJKLMNOQRSTUVWXYZ0123456789-" $((4 + RANDOM % 4)); code=$R
        tenths 22 25; local ratio=$R
        code39_drawn "$code" "$ratio" $((20 + RANDOM % 16)) "$tmp/sym.png" ;;
      portrait)
        size=1080x1920 rise=1400 low=8 span=10
        symbol "$format" 2 "$tmp/sym.png"; code=$R ;;
      small)
        glare=1
        symbol "$format" 5 "$tmp/sym.png"; code=$R
        tenths 25 30
        "$IM" "$tmp/sym.png" -resize "$(awk "BEGIN{print 100 * $R / (2 * $S)}")%" "$tmp/sym.png" ;;
      shake)
        symbol code128 $((2 + RANDOM % 3)) "$tmp/sym.png"; code=$R
        case $((i % 3)) in
          0) soften=(-motion-blur "0x$((3 + RANDOM % 4))+$((RANDOM % 180))") ;;
          1) tenths 18 26; soften=(-blur "0x$R") ;;
          2) tenths 250 350; angle=$R; blur=1.0; soften=() ;;
        esac ;;
    esac
    file="hard-$kind-$format-$i.jpg"
    scene "$tmp/sym.png" "$out/$file" "$angle" 0 "$blur" "$noise" "$quality" "$((seed * 100 + i))"
    printf '%s\t%s\t%s\t%s\t%s\n' "$file" "$format" hard "$code" "$kind" >>"$part"
  done
}
seed=2000
parts=()
for kind_format in glare:ean13 glare:ean8 glare:upca glare:code128 glare:code39 glare:itf glare:qr \
  ratio:code39 portrait:ean13 portrait:ean8 portrait:upca portrait:code128 portrait:code39 portrait:itf \
  small:ean13 small:ean8 small:upca small:code128 small:code39 small:itf shake:code128; do
  seed=$((seed + 1))
  part="$scratch/part-$seed.tsv"
  parts+=("$part")
  kind_group "${kind_format%:*}" "${kind_format#*:}" "$seed" "$part" &
  while [ "$(jobs -rp | wc -l)" -ge "$jobs_max" ]; do wait -n; done
done
wait
cat "${parts[@]}" >>"$manifest"

mv "$manifest" "$out/manifest.tsv"
echo "$stamp" >"$out/.stamp"
