#!/usr/bin/env bash
# The run as a video (build/headless --video), into .mp4 and into .webm: the logo program with
# its two tones, then the game's first turn with a group turned. ffprobe shows each file's
# streams (the codecs, 640 x 480 at 60 frames a second, 48 kHz mono sound, both starting at 0)
# and frames enough for the run's length to within one; the frames at three moments agree with
# the runner's --shot of them (video_frame_check), and the frames a sixtieth of a second either
# side of a moment in the turn, where the cursor changes colour at every refresh, do not; the
# sound, decoded, holds the logo's tones and the turn's (tone_check: frequencies within 0.5 %,
# lengths within 2 ms), each run starting within 2 ms of its first tone in the --tones file.
# Then the sound of the hand-over from the logo program to the game: the logo's last tone cut
# off at its end, and the game's turn tones typed ahead heard whole after it. Then what is
# refused with one line and status 2, with nothing written: a name that is not
# .mp4 or .webm, a folder that is not there, and a file that cannot grow (a file size limit).
#
# video_test.sh HEADLESS FRAME_CHECK TONE_CHECK DATA_DIR WORK_DIR
# Exits 77 (skipped) where ffprobe or ffmpeg cannot be found.

set -u

headless=$1
frame_check=$2
tone_check=$3
data=$4
work=$5

for tool in ffprobe ffmpeg; do
    if ! command -v "$tool" > /dev/null; then
        echo "video test skipped: $tool not found"
        exit 77
    fi
done

fail() {
    echo "FAILED: $*"
    exit 1
}

rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
cp "$data"/* .

# The logo ends with "x" and Space; in the game's first turn the cursor goes onto the block and
# turns a group at 19 s.
cat > keys.txt << 'EOF'
14000 "x"
15000 Space
19000 Left Left Left Left Left Down Space
EOF
until_ms=21000
frames_per_second=60
sample_rate=48000
# In the logo's picture; in the turn before the group is turned; after it.
moments=(12000 16500 20000)
changing_moment=16500
logo_tones=5000:66,10000:330
turn_tones=100:9,150:9
tone_start_allowed_us=2000
# Decoded samples below this magnitude are rest: the encodings spread a faint echo of a run's
# edges a few milliseconds around it (at most about 130 here, against a peak of 10,000).
quiet_below=256
pitch_within=0.005

# probe FILE ENTRIES STREAM: ffprobe's values of one stream, "key=value" a line.
probe() {
    ffprobe -v error -count_frames -select_streams "$3" -show_entries "stream=$2" \
        -of default=noprint_wrappers=1 "$1"
}

# first_time FILE STREAM: the time of the stream's first decoded frame.
first_time() {
    ffprobe -v error -select_streams "$2" -show_entries frame=pts_time -read_intervals "%+#8" \
        -of csv=p=0 "$1" | head -n 1 | cut -d, -f1
}

# expect_value WHAT ACTUAL WANTED (of the video $name)
expect_value() {
    [ "$2" = "$3" ] || fail "$name: $1 is $2, not $3"
}

# frame NUMBER FILE: frame NUMBER of the video $name as a binary PPM.
frame() {
    ffmpeg -v error -i "$name" -vf "select=eq(n\,$1)" -frames:v 1 -y "$2" ||
        fail "cannot decode frame $1 of $name"
}

# check_video CONTAINER VIDEO_CODEC AUDIO_CODEC
check_video() {
    local container=$1 video_codec=$2 audio_codec=$3 name="run.$1" key value moment
    local codec="" width="" height="" rate="" frames="" audio="" audio_rate="" channels=""
    local shots=()
    for moment in "${moments[@]}"; do
        shots+=(--shot "$moment:$container-shot-$moment.png")
    done
    echo "=== $name"
    "$headless" game --keys keys.txt --until "$until_ms" --video "$name" --report "$container.json" \
        --tones "$container-tones.txt" "${shots[@]}" > "$container.out" 2>&1 ||
        fail "the runner failed: $(cat "$container.out")"
    [ -s "$name" ] || fail "no $name"

    while IFS='=' read -r key value; do
        case $key in
            codec_name) codec=$value ;;
            width) width=$value ;;
            height) height=$value ;;
            r_frame_rate) rate=$value ;;
            nb_read_frames) frames=$value ;;
        esac
    done < <(probe "$name" codec_name,width,height,r_frame_rate,nb_read_frames v:0)
    expect_value "the video codec" "$codec" "$video_codec"
    expect_value "the size" "${width}x$height" 640x480
    expect_value "the frame rate" "$rate" "$frames_per_second/1"
    while IFS='=' read -r key value; do
        case $key in
            codec_name) audio=$value ;;
            sample_rate) audio_rate=$value ;;
            channels) channels=$value ;;
        esac
    done < <(probe "$name" codec_name,sample_rate,channels a:0)
    expect_value "the sound's codec" "$audio" "$audio_codec"
    expect_value "the sound's rate" "$audio_rate" "$sample_rate"
    expect_value "the sound's channels" "$channels" 1
    expect_value "the first picture's time" "$(first_time "$name" v:0)" 0.000000
    expect_value "the first sound's time" "$(first_time "$name" a:0)" 0.000000

    # The frames cover the moments before the run's end: from its length on to a frame more
    # (and the millisecond the report's whole milliseconds leave out). In 1/60 ms:
    local run_ms length
    run_ms=$(sed -n 's/.*"virtualMilliseconds": \([0-9]*\).*/\1/p' "$container.json" | head -n 1)
    length=$((frames * 1000 - frames_per_second * run_ms))
    echo "$name: $frames frames at $rate a second for a run of $run_ms ms"
    if [ "$length" -lt 0 ] || [ "$length" -ge $((1000 + frames_per_second)) ]; then
        fail "$name: $frames frames do not last the run's $run_ms ms to within one"
    fi

    local number
    for moment in "${moments[@]}"; do
        number=$((moment * frames_per_second / 1000))
        frame "$number" "$container-frame-$number.ppm"
        "$frame_check" "$container-shot-$moment.png" "$container-frame-$number.ppm" ||
            fail "$name: frame $number is not the screen at $moment ms"
    done
    number=$((changing_moment * frames_per_second / 1000))
    for number in $((number - 1)) $((number + 1)); do
        frame "$number" "$container-frame-$number.ppm"
        if "$frame_check" "$container-shot-$changing_moment.png" "$container-frame-$number.ppm"; then
            fail "$name: frame $number passes for the screen at $changing_moment ms"
        fi
    done

    ffmpeg -v error -i "$name" -map 0:a -f s16le -ac 1 -ar "$sample_rate" -y "$container.raw" ||
        fail "cannot decode the sound of $name"
    "$tone_check" --quiet-below "$quiet_below" --pitch-within "$pitch_within" "$container.raw" \
        "$sample_rate" "$logo_tones" "$turn_tones" > "$container-tones.out"
    local status=$?
    cat "$container-tones.out"
    [ "$status" -eq 0 ] || fail "the sound of $name does not hold the tones played"
    # Each run starts where its first tone does: the logo's first tone and the turn's.
    local run measured wanted
    for run in 1 2; do
        measured=$(sed -n "s/^run $run at \([0-9.]*\) s:/\1/p" "$container-tones.out")
        wanted=$(sed -n "$((2 * run - 1))p" "$container-tones.txt" | cut -d' ' -f1)
        awk -v measured="$measured" -v wanted="$wanted" -v allowed="$tone_start_allowed_us" \
            'BEGIN { d = measured * 1e6 - wanted; exit !(d <= allowed && -d <= allowed) }' ||
            fail "$name: run $run starts at $measured s, its first tone at $wanted us"
    done
}

# The two containers side by side (their files are apart: run.CONTAINER, CONTAINER-*), each
# told whole after the other, in order.
check_video mp4 h264 aac > check-mp4.out 2>&1 &
mp4_check=$!
check_video webm vp8 opus > check-webm.out 2>&1 &
webm_check=$!
wait "$mp4_check"
mp4_status=$?
wait "$webm_check"
webm_status=$?
cat check-mp4.out check-webm.out
[ "$mp4_status" -eq 0 ] && [ "$webm_status" -eq 0 ] || exit 1

# The hand-over from the logo program to the game: its key wait passed during its second tone,
# the title picture at once, with moves and two turns of a group typed ahead for the game. The
# logo's tone stops where the logo ends, and the game's four turn tones, which come while it
# would still have sounded, are heard whole: the decoded sound holds the runs of --tones, which
# lists the 10 kHz tone with the sound ticks it sounded, and those the turns' tones.
echo "=== the hand-over's sound"
printf '12600 Space\n12750 Space Left Left Left Left Space Space\n' > hand-over-keys.txt
"$headless" game --keys hand-over-keys.txt --until 16000 --video hand-over.webm \
    --tones hand-over-tones.txt > hand-over.out 2>&1 || fail "the runner failed: $(cat hand-over.out)"
cat hand-over-tones.txt
# The runs of the tone list: tones that follow one another at once (to the microsecond).
hand_over_runs=$(awk '{
        if (NR > 1) { printf ($1 - end > 1 ? " " : ",") }
        printf "%d:%d", $3, $2
        end = $1 + $2 * 2048 * 1e6 / 1193182
    }' hand-over-tones.txt)
case " $hand_over_runs," in
    *" 5000:66,10000:330,"*) fail "the logo's last tone is listed whole: $hand_over_runs" ;;
esac
read -r -a hand_over_runs <<< "$hand_over_runs"
{ [ "${#hand_over_runs[@]}" -eq 2 ] && [ "${hand_over_runs[1]}" = 100:9,150:9,100:9,150:9 ]; } ||
    fail "not the logo's tones and then the four turn tones: ${hand_over_runs[*]}"
ffmpeg -v error -i hand-over.webm -map 0:a -f s16le -ac 1 -ar "$sample_rate" -y hand-over.raw ||
    fail "cannot decode the sound of hand-over.webm"
"$tone_check" --quiet-below "$quiet_below" --pitch-within "$pitch_within" hand-over.raw \
    "$sample_rate" "${hand_over_runs[@]}" ||
    fail "the hand-over's sound is not the logo's tones cut off and the game's whole"

# refused NAME EXPECTED_LINE COMMAND...: status 2, the one line on stderr, no video and no shot.
refused() {
    local name=$1 expected=$2 status
    shift 2
    rm -f refused-shot.png
    "$@" > refused.out 2> refused.err
    status=$?
    [ "$status" -eq 2 ] || fail "$name: status $status, not 2"
    [ "$(wc -l < refused.err)" -eq 1 ] || fail "$name: not one line on stderr: $(cat refused.err)"
    grep -qF -- "$expected" refused.err || fail "$name: \"$(cat refused.err)\" is not about $expected"
    [ ! -e refused-shot.png ] || fail "$name: the shot was written all the same"
    echo "$name: $(cat refused.err)"
}

echo "=== refusals"
refused "an unknown container" '--video: "run.avi" names neither' \
    "$headless" game --until 3000 --shot end:refused-shot.png --video run.avi
[ ! -e run.avi ] || fail "run.avi was written"
refused "a folder that is not there" '--video: cannot write "missing/run.mp4"' \
    "$headless" game --until 3000 --shot end:refused-shot.png --video missing/run.mp4
# A file limit of 64 KB, with the signal that would kill the writer ignored so that its write
# fails instead: the run goes on and the runner says the video is not written, and leaves none.
rm -f big.mp4
(
    ulimit -f 64
    trap '' XFSZ
    exec "$headless" game --until "$until_ms" --video big.mp4
) > big.out 2> big.err
status=$?
[ "$status" -eq 2 ] || fail "a video beyond the file limit: status $status, not 2"
[ "$(wc -l < big.err)" -eq 1 ] || fail "a video beyond the file limit: $(cat big.err)"
grep -q 'big.mp4": File too large' big.err || fail "a video beyond the file limit: $(cat big.err)"
[ ! -e big.mp4 ] || fail "a video beyond the file limit is left behind"
echo "a video beyond the file limit: $(cat big.err)"

echo "video test passed"
