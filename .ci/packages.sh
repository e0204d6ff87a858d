# What the CI steps share (sourced, not run): installing the Debian packages
# a script says it needs, and refusing to go on without a program, each
# failure named by the step.

# Installs the packages that "bash scripts/SCRIPT --packages ARGS..." lists;
# a failed install fails the step.
ci_install_packages() {
  local step=$1 script=$2
  shift 2
  local packages
  read -r -a packages <<<"$(bash "scripts/$script" --packages "$@")"
  if ! bash scripts/deps.sh "${packages[@]}"; then
    echo "$step: could not install ${packages[*]}" >&2
    exit 1
  fi
}

# Fails the step unless every program named is there.
ci_require_programs() {
  local step=$1 program
  shift
  for program in "$@"; do
    if ! command -v "$program" >/dev/null; then
      echo "$step: $program is not available although its package is installed" >&2
      exit 1
    fi
  done
}
