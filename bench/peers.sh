# What the benchmark scripts share (sourced by bench/run.sh and
# bench/engines/run.sh): installing the peers from Debian's packages,
# building a Rust program offline against Debian's crates, and waiting for a
# quiet machine. The caller sets log (a file for the tools' output) and
# defines note (a message to stderr).

# Installs the Debian packages given that are missing; one that fails to
# install is reported, not fatal (its peer is skipped later).
peers_install() {
    local missing=() pkg sudo=""
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    note "Installing: ${missing[*]}"
    $sudo apt-get update -qq -o DPkg::Lock::Timeout=600 || note "apt-get update failed; trying the install anyway"
    if ! DEBIAN_FRONTEND=noninteractive $sudo apt-get install -o DPkg::Lock::Timeout=600 -y -qq --no-install-recommends "${missing[@]}" >>"$log" 2>&1; then
        for pkg in "${missing[@]}"; do
            DEBIAN_FRONTEND=noninteractive $sudo apt-get install -o DPkg::Lock::Timeout=600 -y -qq --no-install-recommends "$pkg" >>"$log" 2>&1 ||
                note "could not install $pkg"
        done
    fi
}

# Builds the Cargo package in folder $2 offline against Debian's crate
# registry, in folder $1; prints the path of its program $3, or nothing when
# it cannot be built.
peers_cargo_build() {
    local dir=$1 source=$2 program=$3 cargo=/usr/bin/cargo rustc=/usr/bin/rustc
    # Debian's cargo and rustc by full path: a rustup shim may come first in PATH.
    if [ ! -x "$cargo" ] || [ ! -x "$rustc" ] || [ ! -d /usr/share/cargo/registry ]; then
        note "$program skipped: Debian's cargo, rustc or /usr/share/cargo/registry is missing"
        return 0
    fi
    mkdir -p "$dir/src" "$dir/home"
    cp -a "$source/." "$dir/src/"
    cat >"$dir/home/config.toml" <<'TOML'
[source.crates-io]
replace-with = "debian"
[source.debian]
directory = "/usr/share/cargo/registry"
[net]
offline = true
TOML
    if (cd "$dir/src" && CARGO_HOME="$dir/home" CARGO_TARGET_DIR="$dir/target" RUSTC="$rustc" \
        "$cargo" build --offline --release --quiet) >>"$log" 2>&1; then
        echo "$dir/target/release/$program"
    else
        note "$program skipped: cargo build --offline failed (see $log)"
    fi
}

# Waits for the 1-minute load average to drop below MAX_LOAD, 10 minutes at most.
peers_wait_for_load() {
    [ -z "${MAX_LOAD:-}" ] && return 0
    local i
    for i in $(seq 40); do
        awk -v max="$MAX_LOAD" '{ exit !($1 < max) }' /proc/loadavg && return 0
        [ "$i" -eq 1 ] && note "waiting for the load average to drop below $MAX_LOAD"
        sleep 15
    done
    note "load average still at or above $MAX_LOAD; measuring anyway"
}

peers_loadavg() { cut -d' ' -f1-3 /proc/loadavg; }
