
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/src/core/amounts.cpp" "src/CMakeFiles/lexora_core.dir/core/amounts.cpp.o" "gcc" "src/CMakeFiles/lexora_core.dir/core/amounts.cpp.o.d"
  "/work/main/src/core/countries.cpp" "src/CMakeFiles/lexora_core.dir/core/countries.cpp.o" "gcc" "src/CMakeFiles/lexora_core.dir/core/countries.cpp.o.d"
  "/work/main/src/core/dates.cpp" "src/CMakeFiles/lexora_core.dir/core/dates.cpp.o" "gcc" "src/CMakeFiles/lexora_core.dir/core/dates.cpp.o.d"
  "/work/main/src/core/module_definitions.cpp" "src/CMakeFiles/lexora_core.dir/core/module_definitions.cpp.o" "gcc" "src/CMakeFiles/lexora_core.dir/core/module_definitions.cpp.o.d"
  "/work/main/src/core/numbers.cpp" "src/CMakeFiles/lexora_core.dir/core/numbers.cpp.o" "gcc" "src/CMakeFiles/lexora_core.dir/core/numbers.cpp.o.d"
  "/work/main/src/core/organisation_settings.cpp" "src/CMakeFiles/lexora_core.dir/core/organisation_settings.cpp.o" "gcc" "src/CMakeFiles/lexora_core.dir/core/organisation_settings.cpp.o.d"
  "/work/main/src/core/profile.cpp" "src/CMakeFiles/lexora_core.dir/core/profile.cpp.o" "gcc" "src/CMakeFiles/lexora_core.dir/core/profile.cpp.o.d"
  "/work/main/src/core/record_rules.cpp" "src/CMakeFiles/lexora_core.dir/core/record_rules.cpp.o" "gcc" "src/CMakeFiles/lexora_core.dir/core/record_rules.cpp.o.d"
  "/work/main/src/core/schema.cpp" "src/CMakeFiles/lexora_core.dir/core/schema.cpp.o" "gcc" "src/CMakeFiles/lexora_core.dir/core/schema.cpp.o.d"
  "/work/main/src/core/timestamps.cpp" "src/CMakeFiles/lexora_core.dir/core/timestamps.cpp.o" "gcc" "src/CMakeFiles/lexora_core.dir/core/timestamps.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
