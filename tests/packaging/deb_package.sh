#!/usr/bin/env bash
# The Debian package of a build tree: it holds the program, the share server, the desktop
# entry that handles zivozodu:// links and the icon, depends on the runtime packages, and the
# program it installs starts from its menu entry with a link and handles it. The package is
# unpacked into a folder of its own: the machine's system folders are left alone.
#   deb_package.sh <build folder>   (run on a private desktop: tests/x11/harness)
set -euo pipefail
build=$(realpath "$1")
work=$(mktemp -d)
pid=
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FALHOU: $*" >&2; exit 1; }

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" >/dev/null) || fail "cpack"
deb=$(ls "$work"/zivozodu_*_amd64.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "nenhum zivozodu_<versão>_amd64.deb"

depends=$(dpkg-deb -f "$deb" Depends)
for package in tesseract-ocr-por gstreamer1.0-plugins-good qt6-qpa-plugins gnome-keyring; do
  grep -q "$package" <<<"$depends" || fail "dependência ausente: $package"
done
grep -q 'libqt6widgets6' <<<"$depends" || fail "as dependências das bibliotecas não foram calculadas"

root=$work/root
dpkg-deb -x "$deb" "$root"
for file in usr/bin/zivozodu usr/bin/zivozodu-share usr/share/applications/zivozodu.desktop \
  usr/share/icons/hicolor/scalable/apps/zivozodu.svg usr/lib/systemd/system/zivozodu-share.service; do
  [ -e "$root/$file" ] || fail "falta $file no pacote"
done
desktop-file-validate "$root/usr/share/applications/zivozodu.desktop" || fail "entrada de menu inválida"
dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -q postinst || fail "sem postinst"

# The link handler, as the desktop looks it up once the package's postinst has run.
export XDG_DATA_DIRS=$root/usr/share XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config HOME=$work/home
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
update-desktop-database -q "$root/usr/share/applications"
handler=$(xdg-mime query default x-scheme-handler/zivozodu)
[ "$handler" = zivozodu.desktop ] || fail "o manipulador de zivozodu:// é \"$handler\""

# The menu entry's command line, with the installed program, given a link.
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/zivozodu.desktop")
link='zivozodu://auth?key=veru_invalida'
command=${exec_line/zivozodu/$root/usr/bin/zivozodu}
command=${command/\%u/$link}
export XDG_STATE_HOME=$work/state
log=$XDG_STATE_HOME/Zivozodu/zivozodu.log
$command &
pid=$!
for _ in $(seq 300); do grep -qF "open url: zivozodu://auth" "$log" 2>/dev/null && break; sleep 0.1; done
grep -qF "open url: zivozodu://auth" "$log" || fail "o programa instalado não recebeu o link"
echo "ok"
