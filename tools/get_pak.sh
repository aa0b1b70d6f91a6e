#!/bin/sh
# Run by the game when it starts without a pakset ("-objects DIR/" not given
# and none to choose). It installs nothing: it tells where the demo pakset is
# and how to build it. The argument is 1 for a single-user install, 0
# otherwise; it does not change what is said.
dir=$(cd "$(dirname "$0")" && pwd)
echo "Kelvadore needs a pakset (the graphics and objects of the game)."
if [ -f "$dir/pak.demo/ground.Outside.pak" ]; then
  echo "The demo pakset of this build is $dir/pak.demo/; start the game with it:"
  echo "  \"$dir/kelvadore\" -objects pak.demo/"
else
  echo "The build writes the demo pakset into pak.demo/ beside the program ($dir/),"
  echo "but there is none. Build it from the source folder with"
  echo "  bash setup.sh run"
  echo "which also starts the game with it (\"kelvadore -objects pak.demo/\")."
fi
