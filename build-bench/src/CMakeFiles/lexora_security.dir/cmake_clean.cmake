file(REMOVE_RECURSE
  "CMakeFiles/lexora_security.dir/security/hashing.cpp.o"
  "CMakeFiles/lexora_security.dir/security/hashing.cpp.o.d"
  "CMakeFiles/lexora_security.dir/security/permissions.cpp.o"
  "CMakeFiles/lexora_security.dir/security/permissions.cpp.o.d"
  "CMakeFiles/lexora_security.dir/security/random.cpp.o"
  "CMakeFiles/lexora_security.dir/security/random.cpp.o.d"
  "liblexora_security.a"
  "liblexora_security.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/lexora_security.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
