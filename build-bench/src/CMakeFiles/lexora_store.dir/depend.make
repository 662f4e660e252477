# Empty dependencies file for lexora_store.
# This may be replaced when dependencies are built.
