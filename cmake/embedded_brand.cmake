# The maker's brand images (logo, manager's signature, stamp), the same SVG
# files the interface shows, compiled into the PDF writer so certificates are
# drawn from them. Pulled in by the assembler like the fonts; the digest ties
# the compiled text to each file's content.
function(lexora_embedded_brand out_var)
  set(folder ${PROJECT_SOURCE_DIR}/ui/public/marque)
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/generated/embedded_brand.cpp)
  set(LEXORA_BRAND_ENTRIES "")
  set(depends "")
  foreach(entry logo:brandLogo signature:brandSignature cachet:brandStamp)
    string(REPLACE ":" ";" parts "${entry}")
    list(GET parts 0 file)
    list(GET parts 1 symbol)
    set(path "${folder}/${file}.svg")
    file(SHA256 "${path}" digest)
    list(APPEND depends "${path}")
    string(APPEND LEXORA_BRAND_ENTRIES "embedBrand(${symbol}, \"${path}\", \"${digest}\");\n")
  endforeach()
  configure_file(${PROJECT_SOURCE_DIR}/cmake/embedded_brand.cpp.in ${generated} @ONLY)
  set_source_files_properties(${generated} PROPERTIES OBJECT_DEPENDS "${depends}")
  set(${out_var} ${generated} PARENT_SCOPE)
endfunction()
