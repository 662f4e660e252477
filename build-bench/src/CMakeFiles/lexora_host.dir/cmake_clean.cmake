file(REMOVE_RECURSE
  "CMakeFiles/lexora_host.dir/host/cli.cpp.o"
  "CMakeFiles/lexora_host.dir/host/cli.cpp.o.d"
  "CMakeFiles/lexora_host.dir/host/platform_paths.cpp.o"
  "CMakeFiles/lexora_host.dir/host/platform_paths.cpp.o.d"
  "liblexora_host.a"
  "liblexora_host.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/lexora_host.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
