file(REMOVE_RECURSE
  "liblexora_core.a"
)
