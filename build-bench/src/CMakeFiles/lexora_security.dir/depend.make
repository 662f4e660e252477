# Empty dependencies file for lexora_security.
# This may be replaced when dependencies are built.
