# Sourced by the shell tests that read the game's start-up lines.
# checked_pictures ROOT: the pictures the game checks before decoding them, in
# loading order, one a line: the entries of ROOT/src/datafiles.h with a length.
checked_pictures() { sed -n 's/^ *{"\(data\/[^"]*\)", [1-9][0-9]*},$/\1/p' "$1/src/datafiles.h"; }
