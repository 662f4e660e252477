file(REMOVE_RECURSE
  "liblexora_security.a"
)
