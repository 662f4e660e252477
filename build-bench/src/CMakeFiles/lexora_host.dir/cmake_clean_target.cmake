file(REMOVE_RECURSE
  "liblexora_host.a"
)
