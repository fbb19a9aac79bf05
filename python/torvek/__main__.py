"""python3 -m torvek: see torvek.cli."""
import sys

from torvek.cli import main

sys.exit(main())
