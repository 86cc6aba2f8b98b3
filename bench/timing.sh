# Helpers shared by the whole-process benchmark scripts (sourced, not run).

# The median of the numbers on standard input, one a line.
median_of() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Every run time (seconds, one a line) of the want-th command (1, 2, ...) in
# the hyperfine JSON exports "$scratch"/times-*.json.
times_of() {
    awk -v want="$1" '
        FNR == 1 { n = 0 }
        /"command":/ { n++ }
        /"times":/ { inside = (n == want); next }
        inside && /\]/ { inside = 0 }
        inside { gsub(/[ ,]/, ""); print }' "$scratch"/times-*.json
}
