# Empty compiler generated dependencies file for lexora.
# This may be replaced when dependencies are built.
