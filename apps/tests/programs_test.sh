#!/usr/bin/env bash
# programs_test.sh: the installed programs as a user meets them, run from a temporary prefix
# and another folder, with standard input closed. One case a run:
#   programs_test.sh install <cmake> <build folder> <prefix>   installs the programs there
#   programs_test.sh <case> <prefix> <work folder> [<source folder>]
#                                                              runs one case against them, the
#                                                              source folder hidden where it can be
# Cases: help (every program in bin/: --help and an unknown argument), cad (drawings that
# cannot be opened, on the command line and in a script), servers (stopped by SIGTERM with
# standard input closed), tray (the tray program on a terminal), moved-home (the road's run
# folder moved and a file of it deleted), two-runs (two roads at once on one run folder),
# com-servers (the installed in-process servers registered from the prefix), numbers (every
# program's numeric options, with values that are not whole numbers in range).
set -uo pipefail
case_name=$1
fail() { echo "FAILED: $*"; exit 1; }

if [ "$case_name" = install ]; then
  cmake=$2 build=$3 prefix=$4
  rm -rf "$prefix"
  "$cmake" --install "$build" --prefix "$prefix" > /dev/null || fail "install into $prefix"
  echo PASSED
  exit 0
fi

prefix=$2 work=$3 source=${4-}
[ -x "$prefix/bin/vellumtide-road" ] || fail "no installed programs in $prefix"
if [ -z "${VT_SOURCE_HIDDEN-}" ]; then
  rm -rf "$work"
  mkdir -p "$work"
  # The source tree out of reach: the case runs again in a mount namespace of its own, with an
  # empty folder mounted over the source tree and the prefix and work folder mounted elsewhere
  # (they may lie inside it), from a copy of this script. Where the system allows no namespace,
  # the case runs with the source tree in reach, and says so.
  # The namespace is tried first on a folder of its own: some systems allow the namespace but
  # not the mounts in it.
  probe=$(mktemp -d "${TMPDIR:-/tmp}/vt-probe-XXXXXX")
  mkdir -p "$probe/a" "$probe/b"
  hide=no
  unshare -rm sh -c 'mount --bind "$1/a" "$1/b" && mount -t tmpfs none "$1/a"' _ "$probe" 2> /dev/null && hide=yes
  rm -rf "$probe"
  if [ -n "$source" ] && [ $hide = yes ]; then
    stage=$(mktemp -d "${TMPDIR:-/tmp}/vt-programs-XXXXXX")
    mkdir -p "$stage/prefix" "$stage/work"
    cp "$0" "$stage/programs_test.sh"
    unshare -rm bash -c 'mount --bind "$1" "$2/prefix" && mount --bind "$3" "$2/work" && mount -t tmpfs none "$4" &&
      [ -z "$(ls -A "$4")" ] && VT_SOURCE_HIDDEN=1 exec bash "$2/programs_test.sh" "$5" "$2/prefix" "$2/work"' \
      _ "$prefix" "$stage" "$work" "$source" "$case_name"
    rc=$?
    rm -rf "$stage"
    exit $rc
  fi
  echo "note: no mount namespace here; the source tree stays in reach"
else
  echo "source tree hidden: yes"
fi
bin=$prefix/bin
# A program's run is bounded only by a guard against a hang (testing/Guard.h): minutes, times
# VT_TEST_GUARD_FACTOR; a road's by three times that.
factor=${VT_TEST_GUARD_FACTOR:-1}
[[ $factor =~ ^[1-9][0-9]*$ ]] || factor=1
guard=$((300 * factor))
road_guard=$((900 * factor))
cd "$work" || exit 1
export VELLUMTIDE_HOME=$work/home VELLUMTIDE_REGISTRY=$work/registry
failed=0
bad() { echo "[$1] FAILED: $2"; failed=1; }
# Bytes a terminal would act on: control characters other than tab and line feed.
has_controls() { LC_ALL=C grep -q $'[\x01-\x08\x0b-\x1f\x7f]' "$1"; }

case $case_name in
help)
  # Every program in bin/, so that a new one cannot slip through without a usage.
  count=0
  for program in "$bin"/*; do
    [ -x "$program" ] || continue
    name=$(basename "$program")
    count=$((count + 1))
    timeout $guard "$program" --help > out 2> err <&-
    rc=$?
    [ $rc -eq 0 ] || bad "$name --help" "exit $rc, wanted 0: $(cat err)"
    grep -q "^usage: $name" out || bad "$name --help" "no usage on standard output: $(cat out)"
    [ -s err ] && bad "$name --help" "wrote on standard error: $(cat err)"
    timeout $guard "$program" -h > out 2> err <&-
    [ $? -eq 0 ] && grep -q "^usage: $name" out || bad "$name -h" "no usage"
    timeout $guard "$program" --no-such-option > out 2> err <&-
    rc=$?
    [ $rc -eq 2 ] || bad "$name --no-such-option" "exit $rc, wanted 2"
    grep -q "usage: $name" err || bad "$name --no-such-option" "no usage on standard error: $(cat err)"
    [ -s out ] && bad "$name --no-such-option" "wrote on standard output: $(cat out)"
  done
  [ $count -ge 8 ] || bad help "only $count programs in $bin"
  # Nothing ran: no settings or data were made.
  [ -e "$VELLUMTIDE_REGISTRY" ] && bad help "a program made settings in $VELLUMTIDE_REGISTRY"
  [ -e "$VELLUMTIDE_HOME" ] && bad help "a program made data in $VELLUMTIDE_HOME"
  ;;

cad)
  template=$prefix/share/vellumtide/host/template.dwg
  : > empty.dwg
  head -c 2000 "$template" > truncated.dwg
  printf 'GARBAGE\x01\x02\x1b[31m\x07\x00\xff\xfe binary\n\x1b]0;title\x07\n' > garbage.dwg
  for d in missing empty truncated garbage; do
    drawing=$work/$d.dwg
    timeout $guard "$bin/vellumtide-cad" "$d.dwg" > out 2> err <&-
    rc=$?
    [ $rc -eq 1 ] || bad "cad $d" "exit $rc, wanted 1"
    grep -qF "vellumtide-cad: Cannot open $drawing: " err || bad "cad $d" "no message naming $drawing: $(cat -v err)"
    grep -qF 'Z:\' out err && bad "cad $d" "a Windows path was shown: $(cat -v out err)"
    cat out err > both
    has_controls both && bad "cad $d" "raw control bytes reached the terminal: $(cat -v both)"
  done
  grep -q "line [0-9]" err || bad "cad garbage" "the reader's line is not given: $(cat err)"
  # In a script: the failed OPEN ends it; its next lines are not taken as answers.
  printf 'OPEN\ngarbage.dwg\nQSAVE\nQUIT\n' > open.scr
  timeout $guard "$bin/vellumtide-cad" --script open.scr > out 2> err <&-
  rc=$?
  [ $rc -eq 1 ] || bad "cad script" "exit $rc, wanted 1"
  grep -qF "vellumtide-cad: the script open.scr failed: Cannot open $work/garbage.dwg: " err ||
    bad "cad script" "no message: $(cat -v err)"
  ls ./*QUIT* ./*QSAVE* > /dev/null 2>&1 && bad "cad script" "a later line was taken as a file name"
  grep -q "QSAVE" out && bad "cad script" "the script went on after the failed OPEN: $(cat -v out)"
  # A good drawing still opens.
  cp "$template" good.dwg
  printf 'QUIT\n' > quit.scr
  timeout $guard "$bin/vellumtide-cad" --script quit.scr good.dwg > out 2> err <&- || bad "cad good" "$(cat err)"
  ;;

servers)
  # Started with standard input closed, each ends on SIGTERM within a second, every time. (The
  # leak check a sanitizer build makes at exit takes a good part of a second on a loaded machine,
  # and is made by the other tests that start these servers: it is left out here.)
  export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
  mkdir -p root
  run_server() { # <rounds> <program> <args...>
    local rounds=$1 program=$2
    shift 2
    local i
    for ((i = 1; i <= rounds; i++)); do
      # The last round's port line must be gone before this round starts: the new program's
      # shell truncates the file only after the fork, so a stale line could be read first and
      # the signal sent before the program has taken over its termination signals.
      rm -f port
      "$program" "$@" > port 2> err <&- &
      local pid=$! waited=0 until=$((SECONDS + guard))
      until grep -q '^PORT [0-9]' port 2> /dev/null; do
        sleep 0.02
        if [ $SECONDS -gt $until ] || ! kill -0 $pid 2> /dev/null; then
          bad "$(basename "$program")" "round $i: no port: $(cat err)"; kill -9 $pid 2> /dev/null; return
        fi
      done
      kill -TERM $pid
      waited=0
      while kill -0 $pid 2> /dev/null && [ $waited -lt 50 ]; do sleep 0.02; waited=$((waited + 1)); done
      if kill -0 $pid 2> /dev/null; then
        kill -9 $pid; wait $pid 2> /dev/null
        bad "$(basename "$program")" "round $i: still running a second after SIGTERM"; return
      fi
      wait $pid
      local rc=$?
      [ $rc -eq 0 ] || { bad "$(basename "$program")" "round $i: exit $rc: $(cat err)"; return; }
    done
  }
  run_server 50 "$bin/portal-server" --port 0 --data "$prefix/share/vellumtide/portal"
  run_server 10 "$bin/vellumtide-update-server" --root root
  # Standard input ending stops them as well.
  out=$(: | timeout $guard "$bin/portal-server" --port 0 --data "$prefix/share/vellumtide/portal") ||
    bad portal-server "did not end with its input: $out"
  ;;

moved-home)
  # The road's run folder moved, the data-manager steps' mapping file deleted: the next run goes
  # on from what it finds there (the kept drawing, its project), and asks for the mapping file
  # again and makes it.
  road() { timeout $road_guard "$bin/vellumtide-road" --out "$2" > "$1" 2>&1 <&-; }
  road out-first run || { cat out-first; fail "the first run"; }
  mv "$work/run" "$work/moved"
  maps=$work/moved/data-manager/home/c/Vellumtide/Entity\ maps.qrvmap
  [ -f "$maps" ] || fail "the data-manager steps made no mapping file $maps"
  rm "$maps"
  road out-moved moved || { cat out-moved; bad moved-home "the run after the run folder was moved"; }
  grep -qF "The drawing $work/moved/drawings/Road.dwg of an earlier run is used" out-moved ||
    { cat out-moved; bad moved-home "the moved drawing was not used"; }
  grep -qF "1 project(s)" "$work/moved/report.txt" || bad moved-home "$(cat "$work/moved/report.txt")"
  [ -f "$maps" ] || bad moved-home "the mapping file was not made again"
  grep -qF 'file dialog "Open/Create an entity mapping file" -> ' out-moved || bad moved-home "the mapping file was not asked for"
  grep -qF "Do you want to create it?\" -> IDYES" out-moved || { cat out-moved; bad moved-home "the mapping file was not made on the scenario's answer"; }
  ;;

two-runs)
  # Two roads at once on one run folder: the second waits for the first, then goes on from what
  # it kept; nothing is made twice, and each talks to its own loopback portals.
  ( timeout $road_guard "$bin/vellumtide-road" --out run > one 2>&1 <&- ) & a=$!
  ( timeout $road_guard "$bin/vellumtide-road" --out run > two 2>&1 <&- ) & b=$!
  wait $a; ra=$?
  wait $b; rb=$?
  [ $ra -eq 0 ] || { cat one; bad two-runs "the first road failed ($ra)"; }
  [ $rb -eq 0 ] || { cat two; bad two-runs "the second road failed ($rb)"; }
  waited=$(cat one two | grep -c "Another road runs in this folder; waiting.")
  [ "$waited" -eq 1 ] || bad two-runs "$waited roads waited for the other"
  [ "$(cat run/runs.txt)" = 2 ] || bad two-runs "runs.txt says $(cat run/runs.txt)"
  grep -qF "1 project(s)" run/report.txt || bad two-runs "$(cat run/report.txt)"
  # One database each, and nothing left of a second creation.
  n=$(find run -name '*.qrvprj' -o -name '*.creating*' | wc -l)
  [ "$n" -eq 2 ] || bad two-runs "$n project database files: $(find run -name '*.qrvprj*')"
  stored=$(cat one two | grep -c "^Portal: stored the sample project as project 1$")
  found=$(cat one two | grep -c "^Portal: found project 1, the sample project an earlier run stored$")
  # The transcript is the later run's: it found the drawing attached, and made no project.
  grep -qF "QrvDwgDBID is: " run/transcript.txt || bad two-runs "the later run's transcript shows no attached drawing"
  # Each run kept its own transcript, checker output and report, and its report names them:
  # the run that waited did not write over the other's.
  for n in 1 2; do
    for name in report transcript checker checker-schedule; do
      [ -s "run/$name-$n.txt" ] || bad two-runs "no run/$name-$n.txt: $(ls run)"
      grep -qF "  $PWD/run/$name-$n.txt" "run/report-$n.txt" 2> /dev/null ||
        bad two-runs "report-$n.txt does not name $name-$n.txt"
    done
  done
  grep -qF '"Project Information"' run/transcript-1.txt || bad two-runs "the first run's transcript was not kept"
  cmp -s run/transcript.txt run/transcript-2.txt || bad two-runs "transcript.txt is not the later run's"
  cmp -s run/report.txt run/report-2.txt || bad two-runs "report.txt is not the later run's"
  grep -qF '"Project Information"' run/transcript.txt && bad two-runs "the later run made a project again"
  [ "$stored" -eq 1 ] && [ "$found" -eq 1 ] || { cat one two; bad two-runs "the sample project was stored $stored times"; }
  # The portal steps' discovery reached the portal that road started for them, and no other.
  for out in one two; do
    port=$(sed -n 's/^Portal: started the loopback portal on port \([0-9]*\) .*/\1/p' $out | head -n 1)
    [ -n "$port" ] || { cat $out; bad two-runs "$out started no portal"; continue; }
    found=$(grep -E '^  [A-Z]+ \(.*\) at http://' $out)
    [ -n "$found" ] || { cat $out; bad two-runs "$out: discovery found nothing"; continue; }
    others=$(grep -cvF "http://127.0.0.1:$port/" <<<"$found")
    [ "$others" -eq 0 ] || { cat $out; bad two-runs "$out reached a portal other than its own (port $port)"; }
  done
  ;;

tray)
  # Without a display: the end of its input ends it, --exit-after ends it with its input still
  # open, and a typed menu command reaches it (113: Exit). Each would run until killed before.
  # The input stays open longer than the guard: a program that ran until its input closed took
  # that long, one that ended by itself took less, however busy the machine.
  held=$((2 * guard))
  timed() { # <what> <command...>: runs it, fails on an exit code or when it ran the guard's time
    local what=$1
    shift
    local start=$SECONDS
    timeout $((3 * guard)) "$@" > out 2> err
    local rc=$?
    [ $rc -eq 0 ] || bad tray "$what: exit $rc: $(cat err)"
    [ $((SECONDS - start)) -lt "$guard" ] || bad tray "$what: took $((SECONDS - start)) s"
  }
  timed "input closed" "$bin/plansmith" <&-
  timed "--exit-after" "$bin/plansmith" --exit-after 500 < <(exec 2> /dev/null; sleep $held)
  kill $! 2> /dev/null
  timed "command 113" "$bin/plansmith" < <(exec 2> /dev/null; sleep 1; echo "command 113"; sleep $held)
  kill $! 2> /dev/null
  grep -q "command <id>" err || bad tray "the terminal's usage line was not shown"
  ;;

numbers)
  # Every number a program's command line takes (the others take none), refused unless it is a
  # whole number in range: the usage on standard error and exit 2, as for an unknown option,
  # before anything runs. <program> <arguments before the number> | <arguments after> | <range's
  # refused edges>.
  mkdir -p root
  options=(
    "portal-server --port||65536"
    "vellumtide-update-server --root root --port||65536"
    "plansmith --exit-after||2147483648"
    "vt-widget-sample --png $work/sample.png --exit-after||2147483648"
    "vellumtide-jet-reader missing.mdb|KEYNOTES all|0"
  )
  for row in "${options[@]}"; do
    IFS='|' read -r before after edges <<<"$row"
    read -ra head <<<"$before"
    read -ra tail <<<"$after"
    name=${head[0]}
    for value in abc "" -1 1.5 12abc " 5" "5 " +5 0x10 1e3 99999999999999999999999 $edges; do
      timeout $guard "$bin/$name" "${head[@]:1}" "$value" "${tail[@]}" > out 2> err <&-
      rc=$?
      [ $rc -eq 2 ] || bad numbers "$before \"$value\" $after: exit $rc, wanted 2: $(cat out err)"
      grep -q "usage: $name" err || bad numbers "$before \"$value\" $after: no usage on standard error: $(cat err)"
      [ -s out ] && bad numbers "$before \"$value\" $after: wrote on standard output: $(cat out)"
    done
  done
  [ -e "$VELLUMTIDE_REGISTRY" ] && bad numbers "a refused number still made settings in $VELLUMTIDE_REGISTRY"
  # A good number is taken: each ends by itself here, for its own reason.
  timeout $guard "$bin/plansmith" --exit-after 0 > out 2> err < <(exec 2> /dev/null; sleep 45)
  rc=$?
  [ $rc -eq 0 ] || bad numbers "plansmith --exit-after 0: exit $rc: $(cat err)"
  timeout $guard "$bin/vt-widget-sample" --png "$work/sample.png" --exit-after 10 > out 2> err <&- ||
    bad numbers "vt-widget-sample --exit-after 10: $(cat err)"
  timeout $guard "$bin/vellumtide-jet-reader" missing.mdb 30 > out 2> err <&-
  rc=$?
  [ $rc -ne 2 ] || bad numbers "vellumtide-jet-reader missing.mdb 30: the usage: $(cat err)"
  ;;

com-servers)
  # The in-process servers lie in lib/vellumtide with the files each finds beside itself. The
  # installed vellumtide-regsvr registers each from there (loading it with the prefix's platform
  # library, the build tree out of reach), and the registration names the installed library.
  servers=$prefix/lib/vellumtide
  for f in icon109.png icon110.png icon8003.png icon8004.png icon8005.png icon8006.png DataManager.rc widgets.png \
    appimages.png Tessaplan.png; do
    [ -f "$servers/$f" ] || bad com-servers "no $f in $servers"
  done
  hive=$VELLUMTIDE_REGISTRY/HKEY_CLASSES_ROOT.reg
  # <library> <class id>...: registered, each class's in-process server is the installed library.
  registered() {
    local library=$1 clsid
    shift
    timeout $guard "$bin/vellumtide-regsvr" "$servers/$library" > out 2> err <&- ||
      { bad com-servers "$library: $(cat out err)"; return; }
    grep -qF "DllRegisterServer in $servers/$library succeeded." out || bad com-servers "$library: $(cat out)"
    local windows
    windows=$(printf 'Z:%s' "$servers/$library" | sed 's#/#\\\\#g')
    for clsid in "$@"; do
      grep -A1 -F "[HKEY_CLASSES_ROOT\\CLSID\\$clsid\\InprocServer32]" "$hive" | grep -qxF "@=\"$windows\"" ||
        bad com-servers "$library: $clsid is not served by $windows: $(grep -A1 -F "$clsid" "$hive")"
    done
  }
  registered libclausewell.so {DB1ED9D5-DFDA-4FE1-B8CA-21F0D8A146E6}
  registered libvtspecdoc.so {4CB3EBBD-FF93-4901-A92F-2FED2664F970} {6F2201A7-FDA0-4ABF-BE58-9084FACE638D}
  registered libtessacom.so {336AB16E-9104-11D1-82FF-00A0C91BC942}
  for progid in Clausewell.ComDialogFactory tessacom.Doorway; do
    grep -qxF "[HKEY_CLASSES_ROOT\\$progid\\CLSID]" "$hive" || bad com-servers "no ProgID $progid"
  done
  ;;

*)
  fail "unknown case $case_name"
  ;;
esac

[ $failed = 0 ] && echo PASSED
exit $failed
