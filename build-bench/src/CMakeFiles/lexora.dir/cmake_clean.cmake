file(REMOVE_RECURSE
  "CMakeFiles/lexora.dir/host/main.cpp.o"
  "CMakeFiles/lexora.dir/host/main.cpp.o.d"
  "lexora"
  "lexora.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/lexora.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
