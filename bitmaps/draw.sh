#!/bin/sh
# Draws the board pictures that annotated HTML pages name: a light (w) and a dark (b) square,
# empty (sq) and with each man (w or b, then p n b r q k), from the chess glyphs of the
# DejaVu Sans font (Debian's fonts-dejavu-core) with ImageMagick (Debian's imagemagick).
# The pictures are kept in the repository; run this only to draw them anew.
set -eu
CONVERT=${CONVERT:-convert}
FONT=${FONT:-/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf}
SIZE=40
POINTS=34
LIGHT='#e8dcc0'
DARK='#a67c52'
cd "$(dirname "$0")"

# The outlined glyph of each man and the solid one, whose shape is filled for a white man.
outline() {
  case $1 in p) echo '♙' ;; n) echo '♘' ;; b) echo '♗' ;; r) echo '♖' ;; q) echo '♕' ;; k) echo '♔' ;; esac
}
solid() {
  case $1 in p) echo '♟' ;; n) echo '♞' ;; b) echo '♝' ;; r) echo '♜' ;; q) echo '♛' ;; k) echo '♚' ;; esac
}

for square in w b; do
  if [ "$square" = w ]; then colour=$LIGHT; else colour=$DARK; fi
  board="-size ${SIZE}x${SIZE} xc:$colour -font $FONT -pointsize $POINTS -gravity center"
  # shellcheck disable=SC2086
  "$CONVERT" $board -strip "${square}sq.gif"
  for man in p n b r q k; do
    # shellcheck disable=SC2086
    "$CONVERT" $board -fill white -annotate +0+0 "$(solid $man)" -fill black -annotate +0+0 "$(outline $man)" \
      -strip "${square}w${man}.gif"
    # shellcheck disable=SC2086
    "$CONVERT" $board -fill black -annotate +0+0 "$(solid $man)" -strip "${square}b${man}.gif"
  done
done
