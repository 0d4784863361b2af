#!/usr/bin/env bash
# Makes the barcode test pictures into the folder given (default ./barcode_corpus): symbols drawn
# by zint, laid turned on grey in a 1280x720 picture under a light-to-dark gradient, blurred,
# noised and saved as JPEG, at three levels (clean, mild, hard); pictures without a barcode; a
# cut ITF, an upside-down Code 39 with "P", and a picture stored turned with EXIF orientation 6.
# Fixed seeds: the same script makes the same pictures. The list of pictures and their codes is
# written last, to manifest.tsv (file, format, level, code); the folder is reused while the
# script is unchanged.
set -euo pipefail
out="${1:-barcode_corpus}"
per="${CORPUS_PER_FORMAT:-20}"
# ImageMagick 6's convert; a stand-in earlier on the PATH would not do.
IM=convert
[ -x /usr/bin/convert ] && IM=/usr/bin/convert
stamp="$(sha1sum "$0" | cut -c1-40)-$per"
if [ -f "$out/manifest.tsv" ] && [ "$(cat "$out/.stamp" 2>/dev/null)" = "$stamp" ]; then
  exit 0
fi
for tool in zint "$IM" identify exiv2; do
  command -v "$tool" >/dev/null || { echo "make_barcode_corpus: $tool is missing" >&2; exit 1; }
done
rm -rf "$out"
mkdir -p "$out"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
manifest="$scratch/manifest.tsv"
# One thread an ImageMagick call: the groups run side by side instead.
export MAGICK_THREAD_LIMIT=1
: >"$manifest"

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
    zint -b $zb --data="$data" --scale=$s --quietzones --height=$((40 + RANDOM % 30)) -o "$file" >/dev/null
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
}
check_digit() {
  local d=$1 sum=0 w=3 k
  for ((k = ${#d} - 1; k >= 0; k--)); do sum=$((sum + ${d:k:1} * w)); w=$((4 - w)); done
  echo "$d$(((10 - sum % 10) % 10))"
}

# Lays a symbol picture into the scene and writes the JPEG.
scene() {
  local sym=$1 dest=$2 angle=$3 pull=$4 blur=$5 noise=$6 quality=$7 seed=$8
  local grey="gray($((45 + RANDOM % 25))%)"
  local dx=$((RANDOM % 160 - 80)) dy=$((RANDOM % 120 - 60))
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
  "$IM" -size 1280x720 "xc:$grey" \
    \( "$warped" -background "$grey" -rotate "$angle" \) -gravity center -geometry "+$dx+$dy" -composite \
    \( -size 720x1280 "gradient:white-gray($((35 + RANDOM % 30))%)" -rotate $((RANDOM % 2 * 180 + 90)) \) \
    -compose multiply -composite -compose over \
    -blur "0x$blur" -seed "$seed" -attenuate "$noise" +noise Gaussian -quality "$quality" "$dest"
}

# One group of pictures: a format at a level, its own seed and scratch folder, so the groups can
# be made side by side and still come out the same.
group() {
  local level=$1 format=$2 seed=$3 part=$4
  tmp="$scratch/$level-$format"
  mkdir -p "$tmp"
  RANDOM=$seed
  local i scale code sign angle pull blur noise quality file
  for ((i = 0; i < per; i++)); do
    scale=$((2 + RANDOM % 3))
    symbol "$format" "$scale" "$tmp/sym.png"
    code=$R
    sign=$((RANDOM % 2 * 2 - 1))
    case $level in
      clean) angle=0; pull=0; blur=0; noise=0.05; quality=92 ;;
      mild)
        tenths 0 50; angle=$R; pull=0
        tenths 5 10; blur=$R; tenths 2 5; noise=$R; quality=$((60 + RANDOM % 31)) ;;
      hard)
        tenths 0 120; angle=$R; pull=$((1 + RANDOM % 30))
        tenths 10 15; blur=$R; tenths 6 10; noise=$R; quality=$((40 + RANDOM % 31)) ;;
    esac
    [ "$sign" -lt 0 ] && [ "$angle" != 0 ] && angle="-$angle"
    file="$level-$format-$i.jpg"
    scene "$tmp/sym.png" "$out/$file" "$angle" "$pull" "$blur" "$noise" "$quality" "$((seed * 100 + i))"
    printf '%s\t%s\t%s\t%s\n' "$file" "$format" "$level" "$code" >>"$part"
  done
}

jobs_max="${CORPUS_JOBS:-4}"
seed=1000
parts=()
for level in clean mild hard; do
  for format in ean13 ean8 upca code128 code39 itf qr; do
    seed=$((seed + 1))
    part="$scratch/part-$seed.tsv"
    parts+=("$part")
    group "$level" "$format" "$seed" "$part" &
    while [ "$(jobs -rp | wc -l)" -ge "$jobs_max" ]; do wait -n; done
  done
done
wait
cat "${parts[@]}" >>"$manifest"
tmp="$scratch/rest"
mkdir -p "$tmp"
RANDOM=4242
n=0

# Pictures without a barcode: texture, stripes that are no symbol, and text.
for ((i = 0; i < per; i++)); do
  n=$((n + 1))
  "$IM" -size 1280x720 -seed "$n" plasma:fractal -quality 80 "$out/none-plasma-$i.jpg"
  printf '%s\tnone\tnone\t\n' "none-plasma-$i.jpg" >>"$manifest"
  n=$((n + 1))
  # Regular stripes, as on a fabric or a grille, in two bands of their own period.
  draw=""
  for band in 0 1; do
    unit=$((3 + RANDOM % 10)) duty=$((1 + RANDOM % 3)) x=$((100 + RANDOM % 50))
    top=$((120 + band * 260))
    while [ $x -lt 1150 ]; do
      draw+="rectangle $x,$top $((x + unit * duty - 1)),$((top + 220)) "
      x=$((x + unit * (duty + 1)))
    done
  done
  "$IM" -size 1280x720 xc:gray85 -fill gray15 -draw "$draw" -rotate $((RANDOM % 20 - 10)) \
    -gravity center -crop 1280x720+0+0 +repage \
    -blur 0x0.8 -seed "$n" -attenuate 0.3 +noise Gaussian -quality 80 "$out/none-stripes-$i.jpg"
  printf '%s\tnone\tnone\t\n' "none-stripes-$i.jpg" >>"$manifest"
  n=$((n + 1))
  digits 6; batch=$R; digits 3; mrp=$R; chars "ABCDEFGH0123456789" 14; lot=$R; digits 12; tail=$R
  "$IM" -size 1280x720 xc:white -font DejaVu-Sans -pointsize $((18 + RANDOM % 30)) -fill black \
    -annotate +40+120 "Paracetamol 500 mg  Batch $batch" \
    -annotate +40+260 "EXP 12/2027  MRP Rs. $mrp.00  $lot" \
    -annotate +40+400 "Keep out of reach of children. Store below 30 C." \
    -annotate +40+540 "IIIII lllll 11111 |||||  ||| | || |||  $tail" \
    -blur 0x0.7 -seed "$n" -attenuate 0.3 +noise Gaussian -quality 80 "$out/none-text-$i.jpg"
  printf '%s\tnone\tnone\t\n' "none-text-$i.jpg" >>"$manifest"
done

# ITF cut by the picture's edge: nothing, or the whole number, may come of it.
for ((i = 0; i < per; i++)); do
  n=$((n + 1))
  symbol itf 3 "$tmp/sym.png"
  code=$R
  w=$(identify -format %w "$tmp/sym.png")
  keep=$((w * (40 + RANDOM % 50) / 100))
  "$IM" "$tmp/sym.png" -crop "${keep}x+0+0" +repage "$tmp/cut.png"
  "$IM" -size 1280x720 xc:gray60 \( "$tmp/cut.png" \) -gravity east -composite \
    -blur 0x0.6 -seed "$n" -attenuate 0.2 +noise Gaussian -quality 85 "$out/cut-itf-$i.jpg"
  printf '%s\titf\tcut\t%s\n' "cut-itf-$i.jpg" "$code" >>"$manifest"
done

# Code 39 with "P" upside down: nothing, or its own text.
for ((i = 0; i < per; i++)); do
  n=$((n + 1))
  chars "ABCDEFGHJKLMNQRSTUVWXYZ0123456789" $((3 + RANDOM % 4))
  code="P$R"
  zint -b 8 --data="$code" --scale=$((2 + RANDOM % 2)) --quietzones --height=50 -o "$tmp/sym.png" >/dev/null
  "$IM" -size 1280x720 xc:gray60 \( "$tmp/sym.png" -rotate 180 \) -gravity center -composite \
    -blur 0x0.6 -seed "$n" -attenuate 0.2 +noise Gaussian -quality 85 "$out/flip-code39-$i.jpg"
  printf '%s\tcode39\tflip\t%s\n' "flip-code39-$i.jpg" "$code" >>"$manifest"
done

# A picture stored turned a quarter, with EXIF orientation 6 to set it upright: the bars run
# along the stored rows' direction only after the turn is applied.
symbol ean13 3 "$tmp/sym.png"
code=$R
scene "$tmp/sym.png" "$tmp/upright.jpg" 0 0 0 0.05 92 1
"$IM" "$tmp/upright.jpg" -rotate -90 -quality 92 "$out/exif-ean13.jpg"
exiv2 -M"set Exif.Image.Orientation Short 6" "$out/exif-ean13.jpg"
printf '%s\tean13\texif\t%s\n' "exif-ean13.jpg" "$code" >>"$manifest"

mv "$manifest" "$out/manifest.tsv"
echo "$stamp" >"$out/.stamp"
