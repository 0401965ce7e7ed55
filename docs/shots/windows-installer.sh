#!/bin/bash
# The pictures of the chapter on installing under Windows (docs/ru/15-install-windows.md): the
# Wine test's installer cases are run (after packaging/windows/build-windows.sh), and their
# screenshots, cut to the windows, are saved under docs/ru/images/.
#
#   docs/shots/windows-installer.sh
set -euo pipefail
TREE=$(cd "$(dirname "$0")/../.." && pwd)
SCREENS=$TREE/build-windows/screens
IMAGES=$TREE/docs/ru/images
"$TREE/packaging/windows/test-wine.sh" folder_page running_copy old_windows
mkdir -p "$IMAGES"
# test-wine.sh's screenshot -> the chapter's picture
while read -r shot picture; do
    convert "$SCREENS/$shot.png" -trim +repage "$IMAGES/$picture.png"
done <<'LIST'
installer-folder-page windows-install-folder
installer-folder-other-files windows-install-other-files
installer-running-copy windows-install-running
installer-old-windows windows-install-old-windows
LIST
echo "saved in $IMAGES"
