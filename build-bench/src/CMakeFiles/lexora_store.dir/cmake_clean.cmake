file(REMOVE_RECURSE
  "CMakeFiles/lexora_store.dir/store/database.cpp.o"
  "CMakeFiles/lexora_store.dir/store/database.cpp.o.d"
  "CMakeFiles/lexora_store.dir/store/journal.cpp.o"
  "CMakeFiles/lexora_store.dir/store/journal.cpp.o.d"
  "CMakeFiles/lexora_store.dir/store/record_store.cpp.o"
  "CMakeFiles/lexora_store.dir/store/record_store.cpp.o.d"
  "CMakeFiles/lexora_store.dir/store/settings.cpp.o"
  "CMakeFiles/lexora_store.dir/store/settings.cpp.o.d"
  "CMakeFiles/lexora_store.dir/store/tables.cpp.o"
  "CMakeFiles/lexora_store.dir/store/tables.cpp.o.d"
  "CMakeFiles/lexora_store.dir/store/tombstones.cpp.o"
  "CMakeFiles/lexora_store.dir/store/tombstones.cpp.o.d"
  "liblexora_store.a"
  "liblexora_store.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/lexora_store.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
