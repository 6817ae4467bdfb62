#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The include-direction check finds what it is there for: a folder including one above it, and
# a game header reaching a Qt Widgets header through a header of a lower layer.
set -euo pipefail
check=$1; widgets=$2
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src/sprite" "$work/src/game" "$work/src/ui" "$work/src/platform"
printf '#include "platform/Base.h"\n' >"$work/src/sprite/Sprite.h"
printf '#include <QString>\n' >"$work/src/platform/Base.h"
printf '#include "sprite/Sprite.h"\n' >"$work/src/game/Rules.h"
printf '#include "ui/Window.h"\n' >"$work/src/ui/Window.h"
bash "$check" "$work/src" "$widgets" >/dev/null || { echo "a clean tree was refused"; exit 1; }

printf '#include "game/Rules.h"\n' >>"$work/src/sprite/Sprite.h"
printf '#include <QWidget>\n' >>"$work/src/platform/Base.h"
if out=$(bash "$check" "$work/src" "$widgets" 2>&1); then echo "the findings were missed"; exit 1; fi
grep -q 'sprite/Sprite.h: includes "game/Rules.h" of game, a layer above sprite' <<<"$out" || { echo "$out"; exit 1; }
grep -q 'game/Rules.h: reaches the Qt Widgets header <QWidget> (in platform/Base.h)' <<<"$out" || { echo "$out"; exit 1; }
echo "both findings reported"
