#!/usr/bin/env bash
# Runs the Linux numbrook-cli and numbrook-cli.exe (under Wine) with the same
# settings, each in a folder of its own, and compares what they leave: the
# output files byte for byte, the exit status, and the message on standard
# output, which the Windows program writes in the ANSI code page (GBK under a
# Chinese locale) with CR LF line ends when it is redirected. A shuffled
# list follows the clock, which the programs do not let a caller fix: its
# numbers must all come from the same list unshuffled, and the two files must
# have the same size.
# Usage: compare_cli.sh <linux numbrook-cli> <numbrook-cli.exe> <scratch folder>
# Wine's settings (WINEPREFIX, LANG) come from the environment.
set -euo pipefail
linux_cli=$1
windows_cli=$2
work=$3

# name | how the output is compared | arguments (--out out.txt unless the
# row names its output; check writes none)
rows=(
    "imei|bytes|generate --start 35693803000000 --count 1000"
    "imei-down-step|bytes|generate --start 35693803001000 --count 300 --step 7 --down"
    "imei-columns|bytes|generate --start 86000000000000 --count 101 --columns 4"
    "imei-copies|bytes|generate --start 35693803000000 --count 50 --copies 3"
    "imei-full-width-start|bytes|generate --start ３５６９３８０３０００００００ --count 20"
    "imei-wraps-at-the-top|bytes|generate --start 99999999999990 --count 25"
    "meid|bytes|generate --meid --start A0000000000000 --count 500 --step 3"
    "meid-columns-copies|bytes|generate --meid --start A00000000000FF --count 40 --columns 3 --copies 2"
    "imei-shuffled|shuffled|generate --start 35693803000000 --count 2000 --copies 2 --shuffle"
    "meid-shuffled|shuffled|generate --meid --start A0000000000000 --count 700 --columns 2 --shuffle"
    "chinese-file-names|bytes|generate --start 35693803000000 --count 30 --out 输出/号码.txt"
    "complete-crlf|bytes|complete --in input-crlf.txt"
    "complete-in-place|bytes|complete --in 输出/号码.txt --out 输出/号码.txt"
    "complete-meid|bytes|complete --meid --in input-meid.txt"
    "complete-missing-input|bytes|complete --in missing.txt"
    "check|none|check 35693803000000"
    "check-rejected|none|check 3569380300000X"
    "check-meid-rejected|none|check --meid A000000000000G"
)

rm -rf "$work"
numbers() { tr -s ' \r' '\n\n' <"$1" | LC_ALL=C sort -u; }
failures=0
fail() {
    echo "compare_cli: $1: $2" >&2
    failures=$((failures + 1))
}

for row in "${rows[@]}"; do
    IFS='|' read -r name compare arguments <<<"$row"
    read -r -a args <<<"$arguments"
    out=out.txt
    if [[ $arguments == *--out* ]]; then
        out=${arguments##*--out }
        out=${out%% *}
    elif [[ ${args[0]} != check ]]; then
        args+=(--out out.txt)
    fi
    for side in linux windows; do
        dir=$work/$name/$side
        mkdir -p "$dir"
        printf '35693803000000\r\n86000000000000\r\n\r\n123\r\n\xD6\xD0\xCE\xC4\r\n3520 9900 1761 48\r\n4901542032375' \
            >"$dir/input-crlf.txt"
        printf 'A0000000000000\r\nA00000000000FF\r\nabcdef01234567\r\n\r\nA0000000000000' \
            >"$dir/input-meid.txt"
        mkdir "$dir/输出"
        printf '35693803000000\r\n86000000000000\r\n' >"$dir/输出/号码.txt"
        set +e
        if [[ $side == linux ]]; then
            if [[ $compare == shuffled ]]; then
                # Every value once: the list a shuffle draws its numbers from.
                unshuffled=()
                for ((i = 0; i < ${#args[@]}; i++)); do
                    case ${args[i]} in
                    --shuffle) ;;
                    --copies) i=$((i + 1)) ;;
                    *) unshuffled+=("${args[i]/out.txt/unshuffled.txt}") ;;
                    esac
                done
                (cd "$dir" && "$linux_cli" "${unshuffled[@]}" >/dev/null)
            fi
            (cd "$dir" && "$linux_cli" "${args[@]}" >stdout 2>stderr)
        else
            (cd "$dir" && wine "$windows_cli" "${args[@]}" >stdout 2>stderr)
        fi
        echo $? >"$dir/status"
        set -e
    done
    linux=$work/$name/linux
    windows=$work/$name/windows
    cmp -s "$linux/status" "$windows/status" ||
        fail "$name" "exit status $(cat "$linux/status") on Linux, $(cat "$windows/status") on Windows"
    case $compare in
    bytes)
        if [[ -f $linux/$out || -f $windows/$out ]]; then
            cmp "$linux/$out" "$windows/$out" || fail "$name" "the output files differ"
        fi
        ;;
    shuffled)
        [[ -s $linux/out.txt ]] || fail "$name" "no output on Linux"
        [[ $(stat -c %s "$linux/out.txt") == $(stat -c %s "$windows/out.txt") ]] ||
            fail "$name" "the shuffled outputs differ in size"
        strays=$(LC_ALL=C comm -23 <(numbers "$windows/out.txt") \
            <(numbers "$linux/unshuffled.txt") | wc -l)
        ((strays == 0)) || fail "$name" "$strays numbers of the Windows output are not in the list"
        ;;
    esac
    # The reason a system gives for a failure is its own; the rest of the
    # message is the program's.
    windows_message=$(iconv -f GBK -t UTF-8 "$windows/stdout" | tr -d '\r') ||
        fail "$name" "standard output is not GBK"
    if [[ $(cat "$linux/status") == 0 || $name == check* ]]; then
        [[ $windows_message == "$(cat "$linux/stdout")" ]] ||
            fail "$name" "messages differ: '$(cat "$linux/stdout")' and '$windows_message'"
    fi
    echo "compare_cli: $name: $(cat "$linux/stdout" "$linux/stderr" | head -n 1)"
done

if ((failures)); then
    echo "compare_cli: $failures of ${#rows[@]} rows differ (files in $work)" >&2
    exit 1
fi
echo "compare_cli: all ${#rows[@]} rows agree"
