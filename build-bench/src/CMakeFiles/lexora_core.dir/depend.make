# Empty dependencies file for lexora_core.
# This may be replaced when dependencies are built.
