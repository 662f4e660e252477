file(REMOVE_RECURSE
  "CMakeFiles/lexora_core.dir/core/amounts.cpp.o"
  "CMakeFiles/lexora_core.dir/core/amounts.cpp.o.d"
  "CMakeFiles/lexora_core.dir/core/countries.cpp.o"
  "CMakeFiles/lexora_core.dir/core/countries.cpp.o.d"
  "CMakeFiles/lexora_core.dir/core/dates.cpp.o"
  "CMakeFiles/lexora_core.dir/core/dates.cpp.o.d"
  "CMakeFiles/lexora_core.dir/core/module_definitions.cpp.o"
  "CMakeFiles/lexora_core.dir/core/module_definitions.cpp.o.d"
  "CMakeFiles/lexora_core.dir/core/numbers.cpp.o"
  "CMakeFiles/lexora_core.dir/core/numbers.cpp.o.d"
  "CMakeFiles/lexora_core.dir/core/organisation_settings.cpp.o"
  "CMakeFiles/lexora_core.dir/core/organisation_settings.cpp.o.d"
  "CMakeFiles/lexora_core.dir/core/profile.cpp.o"
  "CMakeFiles/lexora_core.dir/core/profile.cpp.o.d"
  "CMakeFiles/lexora_core.dir/core/record_rules.cpp.o"
  "CMakeFiles/lexora_core.dir/core/record_rules.cpp.o.d"
  "CMakeFiles/lexora_core.dir/core/schema.cpp.o"
  "CMakeFiles/lexora_core.dir/core/schema.cpp.o.d"
  "CMakeFiles/lexora_core.dir/core/timestamps.cpp.o"
  "CMakeFiles/lexora_core.dir/core/timestamps.cpp.o.d"
  "liblexora_core.a"
  "liblexora_core.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/lexora_core.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
