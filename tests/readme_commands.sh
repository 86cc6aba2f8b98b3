#!/usr/bin/env bash
# Runs the commands of the code blocks of README.md and docs/*.md as a reader
# would: from the repository root, in the order the page gives them, and
# checks that each one ends with status 0 and prints what the page shows.
#
#   bash tests/readme_commands.sh SOURCE_DIR BUILD_DIR TARGETS_FILE WORK_DIR
#
# SOURCE_DIR is the repository, BUILD_DIR the build tree this test belongs
# to, TARGETS_FILE the programs the pages may build (written by
# tests/CMakeLists.txt: one line "<target> <file>" each, or "<target> -" for
# an optional target this build does not have), WORK_DIR a folder of its own
# for the scratch copies.
#
# Where the commands run. Each page gets a fresh scratch copy of the sources
# (the files git knows, as on a fresh clone; every file but build*/ and .git
# where there is no git), and its blocks run there one after the other, each
# in a bash of its own. Files a block makes stay for the next one, as in the
# reader's clone; the README runs as one page from top to bottom, every
# docs/ page on its own from the start.
#
# How the build commands are run. Configuring and building again inside the
# test would take minutes and would rebuild the tree the test runs in, so
# `cmake` is a shell function here that does what the reader's cmake would
# leave behind, with what this build has already made:
#   - `cmake --preset P` checks that the configure preset P exists and
#     that its folder is build/P, and makes that folder;
#   - `cmake --build --preset P [--target T...]` checks that the build
#     preset exists and that build/P was configured first, then links each
#     target's program (every program without --target) into build/P at its
#     place in this build tree.
# A program that no command built is therefore missing, exactly as on a
# fresh clone: running it fails with status 127. Any other form of cmake
# command fails with a message saying so, so that a new form in the pages
# is noticed and taught to this script instead of being run for minutes.
#
# Transcripts. In a block that has lines starting with "$ ", those lines are
# the commands and the lines under a command are its whole standard output
# (compared without the CR of the line ends); a command with no lines under
# it is not checked for output. Every other block is a script whose complete
# commands (one line, or the lines of one compound command) run in turn.
#
# Commands that cannot run in a test are skipped by the rules in
# `skip_reason` below, which look at the command's text, and listed with
# the reason. After a command that installs packages the block goes on (the
# machine that runs the tests has what they need), and a command that starts
# with `tools/prerequisites PURPOSE &&` runs without that step; after any
# other skipped command the rest of its block is skipped too. A skipped command's programs
# (its words build/<folder>/...) must still have been built by the commands
# before it. The test fails when no command at all ran.
set -uo pipefail

if [ $# -ne 4 ]; then
    echo "usage: $0 SOURCE_DIR BUILD_DIR TARGETS_FILE WORK_DIR" >&2
    exit 2
fi
source_dir=$(cd "$1" && pwd)
build_dir=$(cd "$2" && pwd)
targets_file=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
work=$4
if [ ! -f "$targets_file" ]; then
    echo "no list of targets at $3" >&2
    exit 2
fi

failures=0
ran=0
skipped=0

fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}

# The reason a command is not run, or nothing when it runs. The rules look at
# words that mark what a test cannot do, wherever the command has them, so
# that they still hold when the Quick start, Prerequisites and Install
# sections are rewritten.
skip_reason() {
    local c=$1
    if [[ $c =~ (^|[^[:alnum:]_-])sudo([^[:alnum:]_-]|$) ]]; then
        echo "installs into the system with sudo"
    elif [[ $c =~ apt-get|(^|[^[:alnum:]_-])apt[[:space:]]|tools/prerequisites|(^|[^[:alnum:]_-])npm[[:space:]] ]]; then
        echo "installs packages"
    elif [[ $c == *--workflow* || $c == *.ci/run* ]]; then
        echo "the whole test suite or the package; this test is part of that suite"
    elif [[ $c == *fuzz* ]]; then
        echo "fuzzing: a clang build of its own and runs of minutes"
    elif [[ $c == *build/wasm/* ]]; then
        echo "needs the WebAssembly build (the wasm preset), whose own tests run these programs"
    elif [[ $c == *build/web/* ]]; then
        echo "needs the web page (the web preset), whose own tests open it in a browser"
    elif [[ $c == *bench/* ]]; then
        echo "a benchmark: half a minute and more, and timings that depend on the load"
    elif [[ $c == *xvfb-run* || $c == *f3d* || $c == *rsvg-convert* ]]; then
        echo "renders the docs' pictures (f3d under Xvfb, rsvg-convert), which no test needs"
    elif [[ $c == */usr/local* || $c == *'~/'* ]]; then
        echo "needs the installed copy"
    elif [[ $c =~ ^trk2scene[[:space:]]+input\.trk[[:space:]]+output$ ]]; then
        echo "the form of the command line, not a command"
    fi
}

# ---- cmake, as the reader's would leave the build tree ---------------------

# The folder of configure preset $1: build/<name>, the layout of every preset
# in CMakePresets.json. Fails for a preset that is not listed or lies
# elsewhere.
preset_dir() {
    local preset=$1 kind=$2
    if ! command cmake ${kind:+"$kind"} --list-presets 2>/dev/null | grep -qF "\"$preset\""; then
        echo "readme test: no preset '$preset' in CMakePresets.json" >&2
        return 1
    fi
    if ! grep -qF "\"\${sourceDir}/build/$preset\"" CMakePresets.json; then
        echo "readme test: preset '$preset' does not build in build/$preset; teach tests/readme_commands.sh where it does" >&2
        return 1
    fi
    echo "build/$preset"
}

# Links the program of target $2 into the build folder $1, at its place in
# this build tree. Status 77 for an optional target this build lacks.
link_target() {
    local into=$1 target=$2 file
    file=$(awk -v t="$target" '$1 == t { print $2 }' "$targets_file")
    if [ -z "$file" ]; then
        echo "readme test: no target '$target' among the programs tests/CMakeLists.txt lists for the docs" >&2
        return 1
    fi
    if [ "$file" = - ]; then
        echo "readme test: target '$target' is not part of this build (an optional part that is missing)" >&2
        return 77
    fi
    local place=$into/${file#"$build_dir"/}
    mkdir -p "$(dirname "$place")"
    ln -sf "$file" "$place"
}

cmake() {
    if [ $# -eq 2 ] && [ "$1" = --preset ]; then
        local dir
        dir=$(preset_dir "$2" "") || return 1
        mkdir -p "$dir"
        echo "(readme test) configured preset '$2': $dir"
        return 0
    fi
    if [ $# -ge 3 ] && [ "$1" = --build ] && [ "$2" = --preset ]; then
        local dir preset=$3
        dir=$(preset_dir "$preset" --build) || return 1
        if [ ! -d "$dir" ]; then
            echo "Error: $dir is not configured: run cmake --preset $preset first" >&2
            return 1
        fi
        shift 3
        local targets=()
        while [ $# -gt 0 ]; do
            case $1 in
            --target | -t)
                shift
                while [ $# -gt 0 ] && [[ $1 != -* ]]; do
                    targets+=("$1")
                    shift
                done
                ;;
            -j | --parallel) shift 2 ;;
            -j* | --parallel=*) shift ;;
            *)
                echo "readme test: cmake --build option '$1' is not one this test knows" >&2
                return 1
                ;;
            esac
        done
        if [ ${#targets[@]} -eq 0 ]; then
            # Everything: every program of this build.
            local t f
            while read -r t f; do
                if [ "$f" != - ]; then
                    link_target "$dir" "$t" || return
                fi
            done <"$targets_file"
        else
            local t
            for t in "${targets[@]}"; do
                link_target "$dir" "$t" || return
            done
        fi
        echo "(readme test) built in $dir: ${targets[*]:-everything}"
        return 0
    fi
    echo "readme test: 'cmake $*' is not a form this test knows; teach tests/readme_commands.sh" >&2
    return 1
}
export -f cmake preset_dir link_target
export build_dir targets_file

# ---- the pages --------------------------------------------------------------

# A fresh copy of the sources in $1.
make_scratch() {
    local into=$1
    rm -rf "$into"
    mkdir -p "$into"
    if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
            while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
            tar --null -T - -cf -) | tar -xf - -C "$into"
    else
        (cd "$source_dir" && tar --exclude='./build' --exclude='./build-*' --exclude=./.git -cf - .) |
            tar -xf - -C "$into"
    fi
}

# Writes the fenced code blocks of page $1 into folder $2: block N as N.txt,
# its first line's number in the page as N.line.
extract_blocks() {
    awk -v out="$2" '
        /^```/ {
            if (fence) { fence = 0; if (file != "") close(file); file = ""; next }
            fence = 1
            lang = substr($0, 4)
            if (lang == "" || lang == "sh" || lang == "bash" || lang == "console") {
                n++; file = out "/" n ".txt"
                printf "" > file
                print NR + 1 > (out "/" n ".line"); close(out "/" n ".line")
            }
            next
        }
        fence && file != "" { print > file }
        END { if (fence) { print "unclosed code block" > "/dev/stderr"; exit 1 } }
    ' "$1"
}

# Runs every block of page $1 (a path relative to the sources) in scratch $2.
run_page() {
    local page=$1 scratch=$2
    local blocks=$work/${page//\//_}.blocks
    mkdir -p "$blocks"
    extract_blocks "$source_dir/$page" "$blocks" || {
        fail "$page: its code blocks could not be read"
        return
    }
    local n=1
    while [ -f "$blocks/$n.txt" ]; do
        run_block "$page" "$scratch" "$blocks/$n" "$(<"$blocks/$n.line")"
        n=$((n + 1))
    done
}

# Splits block $2 of page $1, which starts at line $3 of the page, into the
# arrays commands, lines and expected of the caller.
split_block() {
    local page=$1 block=$2 number=$3 line
    if grep -q '^\$ ' "$block"; then
        # A transcript: "$ command", then its output.
        local i=-1
        while IFS= read -r line; do
            if [[ $line == '$ '* ]]; then
                i=$((i + 1))
                commands[i]=${line#'$ '}
                lines[i]=$number
                expected[i]=""
            elif [ $i -ge 0 ]; then
                expected[i]+="$line"$'\n'
            fi
            number=$((number + 1))
        done <"$block"
        return 0
    fi
    # A script: complete commands, each one line or the lines of one compound
    # command, as bash reads them.
    local text="" start=$number
    while IFS= read -r line; do
        if [ -z "$text" ] && [[ -z ${line//[[:space:]]/} ]]; then
            number=$((number + 1))
            start=$number
            continue
        fi
        text+="$line"$'\n'
        if [[ $line != *\\ ]] && bash -n <<<"$text" 2>/dev/null; then
            commands+=("${text%$'\n'}")
            lines+=("$start")
            expected+=("")
            text=""
            start=$((number + 1))
        fi
        number=$((number + 1))
    done <"$block"
    if [ -n "$text" ]; then
        fail "$page:$start: a command that does not end: $text"
        return 1
    fi
}

# The commands of one block, in order, in one bash, as a reader types them
# into one shell (a variable set by one holds for the next). A command that
# installs something is left out and the block goes on (the test machine has
# what the tests need); at any other skipped command, and at the first
# failure, the block stops, since what follows may build on it.
run_block() {
    local page=$1 scratch=$2 block=$3 first=$4
    local -a commands=() lines=() expected=() skip=()
    split_block "$page" "$block.txt" "$first" || return
    local k count=${#commands[@]} stop=${#commands[@]} reason
    for ((k = 0; k < count; k++)); do
        # A command that first installs what it needs runs without that step:
        # the machine that runs the tests has it.
        if [[ ${commands[k]} =~ ^tools/prerequisites[[:space:]]+[a-z[:space:]]+'&&'[[:space:]]*(.+)$ ]]; then
            commands[k]=${BASH_REMATCH[1]}
        fi
        reason=$(skip_reason "${commands[k]}")
        skip[k]=$reason
        if [ -n "$reason" ] && [[ $reason != "installs "* ]]; then
            stop=$k
            break
        fi
    done
    # Each command's output goes to files of its own and its status to a
    # third; the script ends at the first command that fails.
    local script=$block.sh
    : >"$script"
    for ((k = 0; k < stop; k++)); do
        [ -z "${skip[k]}" ] || continue
        # shellcheck disable=SC2016 # the script, not this shell, expands them
        printf '{ %s\n} >%q 2>%q\necho $? >%q\n[ "$(<%q)" = 0 ] || exit 0\n' \
            "${commands[k]}" "$block.$k.out" "$block.$k.err" "$block.$k.status" \
            "$block.$k.status" >>"$script"
    done
    (cd "$scratch" && bash "$script" </dev/null)
    local status where
    for ((k = 0; k < stop; k++)); do
        where=$page:${lines[k]}
        if [ -n "${skip[k]}" ]; then
            skipped_command "$where" "${commands[k]}" "${skip[k]}" "$scratch"
            continue
        fi
        if [ ! -f "$block.$k.status" ]; then
            fail "$where: did not run: ${commands[k]}"
            return
        fi
        status=$(<"$block.$k.status")
        if [ "$status" -eq 77 ]; then
            # An optional part this build lacks (see link_target): what
            # follows on the page may need it.
            optional_missing=1
            skip[k]=$(tail -n 1 "$block.$k.err")
            stop=$k
            break
        fi
        ran=$((ran + 1))
        if [ "$status" -ne 0 ]; then
            fail "$where: status $status: ${commands[k]}"
            tail -n 15 "$block.$k.out" | sed 's/^/    out: /'
            tail -n 15 "$block.$k.err" | sed 's/^/    err: /'
            return
        fi
        if [ -n "${expected[k]}" ] &&
            [ "$(tr -d '\r' <"$block.$k.out")"$'\n' != "${expected[k]}" ]; then
            fail "$where: ${commands[k]}"
            echo "    printed:"
            tr -d '\r' <"$block.$k.out" | sed 's/^/      /'
            echo "    the page shows:"
            printf '%s' "${expected[k]}" | sed 's/^/      /'
            continue
        fi
        echo "ok   $where: ${commands[k]%%$'\n'*}"
        printf '%s\t%s\n' "$block.$k.out" "${commands[k]//$'\n'/ }" >>"$work/${page//\//_}.outputs"
    done
    for ((k = stop; k < count; k++)); do
        if [ "$k" -eq "$stop" ]; then
            reason=${skip[k]}
        else
            reason="follows a skipped command"
        fi
        skipped_command "$page:${lines[k]}" "${commands[k]}" "$reason" "$scratch"
    done
}

skipped_command() {
    local where=$1 command=$2 reason=$3 scratch=$4
    echo "SKIP $where: $command"
    echo "     ($reason)"
    skipped=$((skipped + 1))
    if [ -z "$optional_missing" ]; then
        check_built "$where" "$command" "$scratch"
    fi
}

# A skipped command still may only use programs that the commands before it
# have built: every word build/<preset>/... or build-<name>/... it holds
# must exist by then, unless a skipped command configures that folder (like
# the fuzz preset's).
check_built() {
    local where=$1 command=$2 scratch=$3 word folder=""
    local -a words
    read -ra words <<<"${command//$'\n'/ }"
    for word in "${words[@]}"; do
        if [ "$folder" = next ]; then
            skipped_folders+=" build/$word "
        fi
        folder=""
        if [ "$word" = --preset ]; then
            folder=next
        fi
    done
    for word in "${words[@]}"; do
        [[ $word =~ ^(build/[^/]+|build-[^/]+)/[^*?]+$ ]] || continue
        folder=${BASH_REMATCH[1]}
        if [[ $skipped_folders != *" $folder "* ]] && [ ! -e "$scratch/$word" ]; then
            fail "$where: $word is not there: no command before this one builds it"
        fi
    done
}

# What the first command of page $1 whose text holds $2 printed.
output_of() {
    local file command
    while IFS=$'\t' read -r file command; do
        if [[ $command == *"$2"* ]]; then
            cat "$file"
            return 0
        fi
    done <"$work/${1//\//_}.outputs"
    return 1
}

# Claims the README makes in words about what its commands give.
check_readme_claims() {
    local scratch=$1 out
    # "The converter prints `Rotated 0.00 degrees`; the scene has `objects 34`."
    if ! out=$(output_of README.md "mine.trk mine.scene"); then
        fail "README.md: no command converts mine.trk any more; update check_readme_claims"
        return
    fi
    grep -qx $'Rotated 0.00 degrees\r' <<<"$out" ||
        fail "README.md: converting mine.trk did not print 'Rotated 0.00 degrees': $out"
    grep -qx $'objects 34\r' "$scratch/mine.scene" ||
        fail "README.md: mine.scene has no line 'objects 34'"
}

rm -rf "$work"
mkdir -p "$work"
pages=(README.md)
for page in "$source_dir"/docs/*.md; do
    pages+=("docs/$(basename "$page")")
done
for page in "${pages[@]}"; do
    scratch=$work/${page//\//_}.root
    make_scratch "$scratch"
    optional_missing=""
    skipped_folders=""
    : >"$work/${page//\//_}.outputs"
    echo "== $page"
    run_page "$page" "$scratch"
    if [ "$page" = README.md ]; then
        check_readme_claims "$scratch"
    fi
done

echo "== $ran commands ran, $skipped skipped (listed above), $failures failed"
if [ $ran -eq 0 ]; then
    echo "FAIL no command ran: are the code blocks still found?"
    exit 1
fi
[ $failures -eq 0 ]
