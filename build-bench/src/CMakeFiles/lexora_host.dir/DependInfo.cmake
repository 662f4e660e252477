
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/src/host/cli.cpp" "src/CMakeFiles/lexora_host.dir/host/cli.cpp.o" "gcc" "src/CMakeFiles/lexora_host.dir/host/cli.cpp.o.d"
  "/work/main/src/host/platform_paths.cpp" "src/CMakeFiles/lexora_host.dir/host/platform_paths.cpp.o" "gcc" "src/CMakeFiles/lexora_host.dir/host/platform_paths.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/main/build-bench/src/CMakeFiles/lexora_store.dir/DependInfo.cmake"
  "/work/main/build-bench/src/CMakeFiles/lexora_core.dir/DependInfo.cmake"
  "/work/main/build-bench/src/CMakeFiles/lexora_security.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
