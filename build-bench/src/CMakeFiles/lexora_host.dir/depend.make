# Empty dependencies file for lexora_host.
# This may be replaced when dependencies are built.
