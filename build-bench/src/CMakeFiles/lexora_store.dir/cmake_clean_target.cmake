file(REMOVE_RECURSE
  "liblexora_store.a"
)
