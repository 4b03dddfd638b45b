#!/usr/bin/env bash
# Runs uuid_probe under strace with one system call made to fail, and checks
# what the program does about it.
#   usage: strace_probe.sh CASE PROBE
# Exits 77 (a skip for ctest) where strace is missing or cannot trace here.
set -euo pipefail
case_name=$1
probe=$2

if ! command -v strace >/dev/null 2>&1; then
  echo "skip: strace is not installed"
  exit 77
fi
if ! strace -f -qq -o /dev/null true >/dev/null 2>&1; then
  echo "skip: strace cannot trace processes here"
  exit 77
fi
# LeakSanitizer cannot work under ptrace; the leak check runs in the gtests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL ($case_name): $*"
  for f in out err trace; do
    [ -s "$work/$f" ] && { echo "--- $f:"; tail -n 20 "$work/$f"; }
  done
  exit 1
}

# Runs the probe under strace with the given options; sets $status. A run
# takes milliseconds: one still going after 5 seconds is killed, with strace
# and everything under it, and fails the case.
run() {
  status=0
  timeout -s KILL 5 strace -f -qq -o "$work/trace" "$@" "$probe" >"$work/out" 2>"$work/err" ||
    status=$?
  [ "$status" -ne 137 ] || fail "the probe did not finish within 5 seconds and was killed"
}

# One version-4 identifier with the RFC 4122 variant, then a line feed, and
# nothing else: the output came whole and once.
expect_identifier() {
  [ "$status" -eq 0 ] || fail "exit status $status, expected 0"
  [ -s "$work/err" ] && fail "unexpected standard error"
  [ "$(wc -c <"$work/out")" -eq 33 ] || fail "standard output is not 33 bytes"
  grep -Eqx '[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}' "$work/out" ||
    fail "not a version-4 identifier"
}

expect_injected() {  # syscall, errno name
  grep -Eq "^[0-9]+ +$1\(.*= -1 $2 .*\(INJECTED\)" "$work/trace" ||
    fail "no $1 failed with $2: the injection did not reach the program"
}

# The first trace line after line $line that matches $1 becomes $line.
expect_later() {
  local hit
  hit=$(tail -n +"$((line + 1))" "$work/trace" | grep -nE -m 1 "$1") || fail "$2"
  line=$((line + ${hit%%:*}))
}

case $case_name in
  getrandom_enosys)
    # A kernel without getrandom: the device is read in its place.
    run -e inject=getrandom:error=ENOSYS
    expect_identifier
    expect_injected getrandom ENOSYS
    open_line=$(grep -nE '"/dev/urandom"' "$work/trace" | head -n 1)
    [[ $open_line =~ ^([0-9]+):.*\"/dev/urandom\",\ O_RDONLY\|O_CLOEXEC\)\ =\ ([0-9]+)$ ]] ||
      fail "/dev/urandom not opened O_RDONLY|O_CLOEXEC: ${open_line:-no open}"
    line=${BASH_REMATCH[1]} fd=${BASH_REMATCH[2]}
    # Then, in this order: examined, read in full, closed.
    expect_later "(newfstatat|fstat|statx)\($fd, .*S_IFCHR" "descriptor $fd not examined"
    expect_later "read\($fd, .*, 16\) = 16$" "16 bytes not read from $fd"
    expect_later "close\($fd\) += 0$" "descriptor $fd not closed"
    ;;
  getrandom_eio)
    # A failing source: the message, a failure status and no identifier.
    run -e inject=getrandom:error=EIO
    expect_injected getrandom EIO
    [ "$status" -ne 0 ] || fail "exit status 0"
    [ -s "$work/out" ] && fail "something reached standard output"
    printf 'getrandom() failed to provide entropy\n' | cmp -s - "$work/err" ||
      fail "standard error is not the entropy message"
    ;;
  getrandom_eintr)
    # Interrupted getrandom calls are made again.
    run -e inject=getrandom:error=EINTR:when=1..3
    expect_injected getrandom EINTR
    expect_identifier
    ;;
  write_eintr)
    # An interrupted first write is made again; the line still comes once.
    run -e inject=write:error=EINTR:when=1
    expect_injected write EINTR
    expect_identifier
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
echo "ok ($case_name)"
