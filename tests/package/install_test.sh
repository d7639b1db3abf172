#!/usr/bin/env bash
# The packages as an administrator meets them: built with cpack, checked with
# lintian, installed into a fresh Debian 12 root with their dependencies from
# the configured Debian mirror, run without TPLUS_HOME, reinstalled with an
# unreachable PostgreSQL alias, upgraded with a running gateway and purged.
#   install_test.sh BUILD_DIR SOURCE_DIR
# Needs root (chroot, mounts) and debootstrap; exits 77 (skipped) without them.
set -euo pipefail
BUILD=$(cd "$1" && pwd)
SRC=$(cd "$2" && pwd)
WORK=$BUILD/tests/package-install
if [ "$(id -u)" -ne 0 ] || ! command -v debootstrap >/dev/null; then
    echo "skipped: needs root and debootstrap"
    exit 77
fi

failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}
step() { echo "== $*"; }

mkdir -p "$WORK"
ROOT=$WORK/root
cleanup() {
    if [ -f "$ROOT/run/tplus-gateway.pid" ]; then
        kill "$(cat "$ROOT/run/tplus-gateway.pid")" 2>/dev/null || true
    fi
    for m in dev/pts dev proc; do
        mountpoint -q "$ROOT/$m" && umount -l "$ROOT/$m" || true
    done
}
trap cleanup EXIT
cleanup
# Never through a mount left over: --one-file-system stops at the bound /dev.
rm -rf --one-file-system "$WORK/debs1" "$WORK/debs2" "$ROOT"

step "packages"
cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK/debs1" >"$WORK/cpack1.log"
TPLUS_PACKAGE_RELEASE=2 cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK/debs2" \
    >"$WORK/cpack2.log"
for p in tplus-gateway tplus-desktop; do
    for d in debs1:1.0-1 debs2:1.0-2; do
        [ -f "$WORK/${d%%:*}/${p}_${d#*:}_amd64.deb" ] || fail "no ${p}_${d#*:}_amd64.deb"
        [ -f "$WORK/${d%%:*}/${p}-dbgsym_${d#*:}_amd64.ddeb" ] || fail "no ${p}-dbgsym_${d#*:}"
    done
done
contents=$(dpkg-deb --contents "$WORK/debs1/tplus-gateway_1.0-1_amd64.deb"
           dpkg-deb --contents "$WORK/debs1/tplus-desktop_1.0-1_amd64.deb")
for absent in startup_baseline startup_browser_baseline tplus-screens bench_ _test; do
    if grep -q -- "$absent" <<<"$contents"; then fail "the packages hold $absent"; fi
done

step "lintian"
if ! lintian --fail-on error,warning \
    "$WORK"/debs1/*.deb "$WORK"/debs1/*.ddeb >"$WORK/lintian.log" 2>&1; then
    fail "lintian: $(cat "$WORK/lintian.log")"
fi
if grep -E '^[EW]:' "$WORK/lintian.log"; then fail "lintian reports errors or warnings"; fi

step "a fresh Debian 12 root"
# The mirror apt uses on this machine.
MIRROR=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1)
[ -n "$MIRROR" ] || MIRROR=$(awk '/^deb /{print $2; exit}' /etc/apt/sources.list)
BASE=$WORK/bookworm-minbase.tar
if [ ! -f "$BASE" ]; then
    rm -rf "$WORK/base"
    mkdir -p "$WORK/base/var/cache/apt/archives"
    # What the machine already downloaded need not come again.
    cp -l /var/cache/apt/archives/*.deb "$WORK/base/var/cache/apt/archives/" 2>/dev/null || true
    debootstrap --variant=minbase bookworm "$WORK/base" "$MIRROR" >"$WORK/debootstrap.log" 2>&1 ||
        { cat "$WORK/debootstrap.log"; exit 1; }
    rm -f "$WORK/base/var/cache/apt/archives/"*.deb
    tar -C "$WORK/base" -cf "$BASE" .
    rm -rf "$WORK/base"
fi
mkdir -p "$ROOT"
tar -C "$ROOT" -xf "$BASE"
mount -t proc proc "$ROOT/proc"
mount --bind /dev "$ROOT/dev"
mount --bind /dev/pts "$ROOT/dev/pts"
cp /etc/resolv.conf "$ROOT/etc/resolv.conf" 2>/dev/null || true
echo "127.0.1.1 $(hostname)" >>"$ROOT/etc/hosts"
cp -l /var/cache/apt/archives/*.deb "$ROOT/var/cache/apt/archives/" 2>/dev/null || true
mkdir -p "$ROOT/tmp/debs1" "$ROOT/tmp/debs2"
cp "$WORK"/debs1/*.deb "$ROOT/tmp/debs1/"
cp "$WORK"/debs2/*.deb "$ROOT/tmp/debs2/"

# No systemd runs in a chroot: a service manager of the test's own runs the
# unit's ExecStart as its user, enough for the maintainer scripts' calls.
# systemd, when the packages' recommendations bring it, keeps its own aside.
mkdir -p "$ROOT/run/systemd/system"
chroot "$ROOT" dpkg-divert --local --rename --divert /bin/systemctl.distrib --add /bin/systemctl \
    >/dev/null
cat >"$ROOT/usr/bin/systemctl" <<'SH'
#!/bin/sh
pidfile=/run/tplus-gateway.pid
action=""
ours=""
for word in "$@"; do
    case "$word" in
        -*) ;;
        tplus-gateway | tplus-gateway.service) ours=yes ;;
        *) [ -n "$action" ] || action=$word ;;
    esac
done
# Other packages' units (systemd's own, dbus) are not run here.
if [ -z "$ours" ]; then
    case "$action" in is-active) exit 3 ;; *) exit 0 ;; esac
fi
running() { [ -f $pidfile ] && kill -0 "$(cat $pidfile)" 2>/dev/null; }
start() {
    command=$(sed -n 's/^ExecStart=//p' /lib/systemd/system/tplus-gateway.service | sed 's/\$\$/$/g')
    QT_QPA_PLATFORM=offscreen setsid setpriv --reuid tplus --regid tplus --init-groups \
        /bin/sh -c "exec $command" </dev/null >>/var/log/tplus-gateway.log 2>&1 &
    echo $! >$pidfile
}
stop() {
    if running; then
        kill "$(cat $pidfile)"
        while running; do sleep 0.2; done
    fi
    rm -f $pidfile
}
case "$action" in
    is-enabled) echo enabled ;;
    enable) case " $* " in *" --now "*) running || start ;; esac ;;
    is-active) running ;;
    start) running || start ;;
    stop) stop ;;
    restart) stop; start ;;
    *) ;;
esac
SH
chmod 755 "$ROOT/usr/bin/systemctl"

in_root() {
    chroot "$ROOT" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        DEBIAN_FRONTEND=noninteractive LANG=C.UTF-8 "$@"
}
as_tplus() { in_root setpriv --reuid tplus --regid tplus --init-groups "$@"; }

# The README's "Install the package" section, its Nth block of commands.
readme_block() {
    awk -v n="$1" '/^## Install the package/ { on = 1; next } on && /^## / { exit }
        on && /^```sh/ { block++; inside = 1; next } inside && /^```/ { inside = 0; next }
        inside && block == n' "$SRC/README.md"
}

step "the gateway package alone, with its dependencies, as the README installs it"
in_root apt-get update -q >"$WORK/apt-update.log" 2>&1 || { cat "$WORK/apt-update.log"; exit 1; }
in_root apt-get install -y -q --no-install-recommends sudo >"$WORK/sudo.log" 2>&1 ||
    { cat "$WORK/sudo.log"; exit 1; }
mkdir -p "$ROOT/root/build"
cp "$WORK"/debs1/*.deb "$ROOT/root/build/"
gateway_line=$(readme_block 1 | grep 'tplus-gateway_')
desktop_line=$(readme_block 1 | grep 'tplus-desktop_')
[ -n "$gateway_line" ] && [ -n "$desktop_line" ] || fail "the README names no package to install"
in_root bash -c "cd /root && ${gateway_line/apt-get install/apt-get install -y -q}" \
    >"$WORK/install-gateway.log" 2>&1 || { cat "$WORK/install-gateway.log"; exit 1; }
webengine=$(in_root dpkg-query -W -f '${Package}\n' | grep -i -E 'webengine|qt6-declarative|libqt6quick' || true)
[ -z "$webengine" ] || fail "the gateway package brings $webengine"
in_root getent passwd tplus >/dev/null || fail "no user tplus"
[ "$(in_root stat -c '%U:%G %a' /var/lib/tplus)" = "tplus:tplus 2775" ] ||
    fail "/var/lib/tplus is $(in_root stat -c '%U:%G %a' /var/lib/tplus)"
for db in t+.mdb t+it.mdb; do
    [ "$(in_root stat -c %U "/var/lib/tplus/$db" 2>/dev/null)" = tplus ] || fail "$db is not the user tplus's"
    # The operators of the group write them too.
    [ -n "$(in_root find "/var/lib/tplus/$db" -perm -g+w)" ] || fail "$db is not group-writable"
    # They hold the FTP password: others may not read them.
    [ -z "$(in_root find "/var/lib/tplus/$db" -perm /o=r)" ] || fail "$db is readable by others"
done
if grep -i "warning" "$WORK/install-gateway.log" | grep -q -i tplus; then
    fail "the install warns: $(grep -i warning "$WORK/install-gateway.log")"
fi

step "the README's first settings; the programs without TPLUS_HOME write nothing under /usr"
touch "$WORK/marker"
sleep 1
# The editor leaves the template as it is (no modem: COM0).
readme_block 2 >"$ROOT/root/first-settings.sh"
in_root env SUDO_EDITOR=true bash -x /root/first-settings.sh >"$WORK/first-settings.log" 2>&1 || true
[ "$(in_root stat -c '%U:%G %a' /var/lib/tplus/modem.ini 2>/dev/null)" = "tplus:tplus 660" ] ||
    fail "modem.ini from the template: $(cat "$WORK/first-settings.log")"
in_root systemctl is-active tplus-gateway.service ||
    fail "the README did not start the gateway: $(cat "$WORK/first-settings.log")"
in_root install -o tplus -g tplus -m 664 \
    /usr/share/doc/tplus-gateway/examples/site/sample-report.vesk /var/lib/tplus/
out=$(as_tplus tplus-db create 2>&1) || fail "tplus-db create: $out"
out=$(in_root tplus-db check /var/lib/tplus/t+.mdb 2>&1) || fail "tplus-db check: $out"
in_root pellinor --status >/dev/null 2>&1 || true
out=$(cd /; as_tplus env QT_QPA_PLATFORM=offscreen VESK_PASS_DELAY_MS=0 vesk 2>&1) ||
    fail "vesk: $out"
[ ! -e "$ROOT/var/lib/tplus/sample-report.vesk" ] || fail "vesk left the message file: $out"
sleep 3
gateway_pid=$(cat "$ROOT/run/tplus-gateway.pid" 2>/dev/null || true)
if ! in_root systemctl is-active tplus-gateway.service; then
    fail "the gateway did not stay up: $(cat "$ROOT/var/log/tplus-gateway.log")"
elif [ "$(readlink "/proc/$gateway_pid/exe")" != "$ROOT/usr/lib/tplus/pellinor" ]; then
    fail "the service runs $(readlink "/proc/$gateway_pid/exe"), not pellinor"
elif [ "$(stat -c %U "/proc/$gateway_pid")" != "$(stat -c %U "$ROOT/var/lib/tplus")" ]; then
    fail "the gateway does not run as tplus"
elif [ "$(readlink "/proc/$gateway_pid/cwd")" != "$ROOT/var/lib/tplus" ]; then
    fail "the gateway runs in $(readlink "/proc/$gateway_pid/cwd")"
fi
written=$(find "$ROOT/usr" -newer "$WORK/marker" || true)
[ -z "$written" ] || fail "written under /usr: $written"
for made in histo outbox failed; do
    [ -d "$ROOT/var/lib/tplus/$made" ] || fail "no /var/lib/tplus/$made"
done

step "the desktop package, as the README installs it"
in_root bash -c "cd /root && ${desktop_line/apt-get install/apt-get install -y -q}" \
    >"$WORK/install-desktop.log" 2>&1 || fail "desktop: $(tail -20 "$WORK/install-desktop.log")"
[ "$(in_root dpkg-query -W -f '${Status}' tplus-desktop)" = "install ok installed" ] ||
    fail "tplus-desktop is not installed: $(tail -20 "$WORK/install-desktop.log")"
in_root tarvolin --help >/dev/null 2>&1 || fail "tarvolin --help"
for page in man1/pellinor.1 man1/tarvolin.1 man5/modem.ini.5; do
    [ -f "$ROOT/usr/share/man/$page.gz" ] || fail "no $page.gz"
done

step "upgrade with a running gateway"
before=$(cat "$ROOT/run/tplus-gateway.pid")
in_root apt-get install -y -q /tmp/debs2/tplus-gateway_1.0-2_amd64.deb \
    /tmp/debs2/tplus-desktop_1.0-2_amd64.deb >"$WORK/upgrade.log" 2>&1 ||
    fail "upgrade: $(cat "$WORK/upgrade.log")"
after=$(cat "$ROOT/run/tplus-gateway.pid" 2>/dev/null || true)
if [ -z "$after" ] || [ "$after" = "$before" ]; then
    fail "the gateway was not restarted ($before, $after)"
elif ! kill -0 "$after" 2>/dev/null; then
    fail "the restarted gateway is gone: $(tail -5 "$ROOT/var/log/tplus-gateway.log")"
elif [ "$(readlink "/proc/$after/exe")" != "$ROOT/usr/lib/tplus/pellinor" ]; then
    fail "the gateway runs $(readlink "/proc/$after/exe"), not the new pellinor"
fi

step "reinstall with an unreachable PostgreSQL alias"
printf 't+it=postgresql://tplus@127.0.0.1:1/tplusit\n' >"$ROOT/var/lib/tplus/databases.ini"
in_root chown tplus:tplus /var/lib/tplus/databases.ini
chmod 600 "$ROOT/var/lib/tplus/databases.ini"
if ! in_root apt-get install -y -q --reinstall /tmp/debs2/tplus-gateway_1.0-2_amd64.deb \
    >"$WORK/reinstall.log" 2>&1; then
    fail "reinstall failed: $(cat "$WORK/reinstall.log")"
fi
grep -q "tplus-db create" "$WORK/reinstall.log" || fail "no command named: $(cat "$WORK/reinstall.log")"
[ "$(in_root dpkg-query -W -f '${Status}' tplus-gateway)" = "install ok installed" ] ||
    fail "tplus-gateway is $(in_root dpkg-query -W -f '${Status}' tplus-gateway)"
rm "$ROOT/var/lib/tplus/databases.ini"

step "another program directory, named in /etc/default/tplus-gateway"
echo 'TPLUS_HOME="/srv/tplus"' >>"$ROOT/etc/default/tplus-gateway"
in_root dpkg-reconfigure tplus-gateway >"$WORK/reconfigure.log" 2>&1 ||
    fail "dpkg-reconfigure: $(cat "$WORK/reconfigure.log")"
for db in t+.mdb t+it.mdb; do
    [ "$(in_root stat -c %U "/srv/tplus/$db" 2>/dev/null)" = tplus ] || fail "no /srv/tplus/$db of tplus"
done
out=$(as_tplus tplus-db check /srv/tplus/t+.mdb 2>&1) || fail "tplus-db check: $out"
# Without TPLUS_HOME every program takes the folder the file names.
out=$(as_tplus tplus-db backup t+ /tmp/t+-copy.mdb 2>&1) || fail "tplus-db backup: $out"
grep -q "/srv/tplus/t+.mdb" <<<"$out" || fail "tplus-db used another folder: $out"
# The gateway starts only on a folder with its settings.
in_root bash -c 'cd /usr/share/doc/tplus-gateway/examples/site &&
    install -o tplus -g tplus -m 660 modem.ini norquadi.ini vesk.ini /srv/tplus/'
in_root systemctl restart tplus-gateway.service
sleep 3
gateway_pid=$(cat "$ROOT/run/tplus-gateway.pid" 2>/dev/null || true)
[ "$(readlink "/proc/$gateway_pid/cwd")" = "$ROOT/srv/tplus" ] ||
    fail "the gateway runs in $(readlink "/proc/$gateway_pid/cwd"), not /srv/tplus:" \
        "$(tail -3 "$ROOT/var/log/tplus-gateway.log")"

step "purge"
printf '127.0.0.1:5432:*:tplus:secret\n' >"$ROOT/var/lib/tplus/.pgpass"
chmod 644 "$ROOT/var/lib/tplus/.pgpass"
in_root apt-get purge -y -q tplus-desktop tplus-gateway >"$WORK/purge.log" 2>&1 ||
    fail "purge: $(cat "$WORK/purge.log")"
for kept in /var/lib/tplus /srv/tplus; do
    grep -q "purge kept $kept " "$WORK/purge.log" || fail "purge did not say it kept $kept: $(cat "$WORK/purge.log")"
done
if [ -f "$ROOT/run/tplus-gateway.pid" ] && kill -0 "$(cat "$ROOT/run/tplus-gateway.pid")" 2>/dev/null; then
    fail "the gateway still runs after purge"
fi
for secret in .pgpass modem.ini t+.mdb /srv/tplus/t+.mdb; do
    case "$secret" in /*) path=$secret ;; *) path=/var/lib/tplus/$secret ;; esac
    if in_root setpriv --reuid nobody --regid nogroup --clear-groups cat "$path" \
        >/dev/null 2>&1; then
        fail "$secret is readable by others after purge"
    fi
done
[ ! -e "$ROOT/usr/lib/tplus" ] || fail "/usr/lib/tplus is left: $(ls -A "$ROOT/usr/lib/tplus")"

if [ "$failures" -ne 0 ]; then
    echo "$failures failed"
    exit 1
fi
# A passing root is of no further use: 2 GB less in the build tree.
cleanup
rm -rf --one-file-system "$ROOT"
echo "every step passed"
