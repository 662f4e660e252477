# The Roboto faces every PDF is set in, taken from Debian's
# fonts-roboto-unhinted when the program is built and compiled into it, so a
# PDF looks the same on every machine whatever fonts it has installed.
#
# Each face is pulled in by the assembler (.incbin); the generated assembly
# names each file's SHA-256, so a changed font file changes the compiled
# text and no compiler cache hands back the old bytes. A missing style falls back to the
# regular face.

function(lexora_roboto_paths out_dir)
  execute_process(COMMAND dpkg -L fonts-roboto-unhinted
                  OUTPUT_VARIABLE listed ERROR_QUIET RESULT_VARIABLE status)
  set(found "")
  if(status EQUAL 0)
    string(REGEX MATCH "[^\n]*/Roboto-Regular\\.ttf" found "${listed}")
  endif()
  if(NOT found)
    message(FATAL_ERROR "Roboto-Regular.ttf introuvable : installez le paquet fonts-roboto-unhinted "
                        "(bash scripts/setup.sh).")
  endif()
  get_filename_component(directory "${found}" DIRECTORY)
  set(${out_dir} "${directory}" PARENT_SCOPE)
endfunction()

# Sets `out_var` to the generated source holding the four faces.
function(lexora_embedded_fonts out_var)
  lexora_roboto_paths(font_dir)
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/generated/embedded_fonts.cpp)
  set(regular "${font_dir}/Roboto-Regular.ttf")
  set(LEXORA_FONT_ENTRIES "")
  set(depends "")
  foreach(style Regular Medium Italic MediumItalic)
    set(path "${font_dir}/Roboto-${style}.ttf")
    if(NOT EXISTS "${path}")
      message(WARNING "Roboto-${style}.ttf introuvable : la police normale la remplace.")
      set(path "${regular}")
    endif()
    file(SHA256 "${path}" digest)
    list(APPEND depends "${path}")
    string(APPEND LEXORA_FONT_ENTRIES "embedFont(roboto${style}, \"${path}\", \"${digest}\");\n")
  endforeach()
  configure_file(${PROJECT_SOURCE_DIR}/cmake/embedded_fonts.cpp.in ${generated} @ONLY)
  set_source_files_properties(${generated} PROPERTIES OBJECT_DEPENDS "${depends}")
  set(${out_var} ${generated} PARENT_SCOPE)
endfunction()
