
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/src/store/database.cpp" "src/CMakeFiles/lexora_store.dir/store/database.cpp.o" "gcc" "src/CMakeFiles/lexora_store.dir/store/database.cpp.o.d"
  "/work/main/src/store/journal.cpp" "src/CMakeFiles/lexora_store.dir/store/journal.cpp.o" "gcc" "src/CMakeFiles/lexora_store.dir/store/journal.cpp.o.d"
  "/work/main/src/store/record_store.cpp" "src/CMakeFiles/lexora_store.dir/store/record_store.cpp.o" "gcc" "src/CMakeFiles/lexora_store.dir/store/record_store.cpp.o.d"
  "/work/main/src/store/settings.cpp" "src/CMakeFiles/lexora_store.dir/store/settings.cpp.o" "gcc" "src/CMakeFiles/lexora_store.dir/store/settings.cpp.o.d"
  "/work/main/src/store/tables.cpp" "src/CMakeFiles/lexora_store.dir/store/tables.cpp.o" "gcc" "src/CMakeFiles/lexora_store.dir/store/tables.cpp.o.d"
  "/work/main/src/store/tombstones.cpp" "src/CMakeFiles/lexora_store.dir/store/tombstones.cpp.o" "gcc" "src/CMakeFiles/lexora_store.dir/store/tombstones.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/main/build-bench/src/CMakeFiles/lexora_core.dir/DependInfo.cmake"
  "/work/main/build-bench/src/CMakeFiles/lexora_security.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
