# The interface (ui/) built by npm and Vite, then turned into a C++ source
# that the executable compiles in, so that it always serves the interface it
# was built with.
#
# LEXORA_UI ON (the default) runs `npm ci` when the lock file changes and
# `vite build` when a source of ui/ changes. OFF embeds whatever ui/dist holds,
# or a stand-in page saying that the interface was not built.

option(LEXORA_UI "Build the web interface with npm and embed it" ON)

set(LEXORA_UI_DIR ${PROJECT_SOURCE_DIR}/ui)
set(LEXORA_UI_DIST ${LEXORA_UI_DIR}/dist)

# Sets `out_var` to the generated source of the resource table.
function(lexora_embedded_interface out_var)
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/generated/embedded_interface.cpp)
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/generated)
  set(script ${PROJECT_SOURCE_DIR}/cmake/embed_resources.cmake)

  # Globbed, not tested with EXISTS, so that the build notices when the
  # interface project appears.
  file(GLOB ui_manifest CONFIGURE_DEPENDS ${LEXORA_UI_DIR}/package.json)
  if(LEXORA_UI AND NOT ui_manifest)
    message(WARNING "ui/package.json introuvable : l'interface n'est pas construite, une page "
                    "d'attente est embarquée à sa place.")
  endif()

  if(LEXORA_UI AND ui_manifest)
    find_program(LEXORA_NPM npm REQUIRED)
    find_program(LEXORA_NPX npx REQUIRED)
    # npm rewrites node_modules/.package-lock.json on every install, so it
    # tells whether node_modules matches the lock file.
    set(installed ${LEXORA_UI_DIR}/node_modules/.package-lock.json)
    add_custom_command(
      OUTPUT ${installed}
      COMMAND ${LEXORA_NPM} ci --no-audit --no-fund --loglevel=error
      COMMAND ${CMAKE_COMMAND} -E touch ${installed}
      WORKING_DIRECTORY ${LEXORA_UI_DIR}
      DEPENDS ${LEXORA_UI_DIR}/package.json ${LEXORA_UI_DIR}/package-lock.json
      COMMENT "Installing the interface's npm packages"
      VERBATIM)

    file(GLOB_RECURSE ui_sources CONFIGURE_DEPENDS
         ${LEXORA_UI_DIR}/src/* ${LEXORA_UI_DIR}/public/*)
    file(GLOB ui_config CONFIGURE_DEPENDS
         ${LEXORA_UI_DIR}/*.html ${LEXORA_UI_DIR}/*.json ${LEXORA_UI_DIR}/*.ts
         ${LEXORA_UI_DIR}/*.js ${LEXORA_UI_DIR}/*.mjs)
    set(built ${CMAKE_CURRENT_BINARY_DIR}/generated/interface_built.stamp)
    add_custom_command(
      OUTPUT ${built}
      COMMAND ${LEXORA_NPX} --no-install vite build --logLevel warn
      COMMAND ${CMAKE_COMMAND} -E touch ${built}
      WORKING_DIRECTORY ${LEXORA_UI_DIR}
      DEPENDS ${installed} ${ui_sources} ${ui_config}
      COMMENT "Building the interface with Vite"
      VERBATIM)
    set(inputs ${built})
  else()
    file(GLOB_RECURSE inputs CONFIGURE_DEPENDS ${LEXORA_UI_DIST}/*)
  endif()

  add_custom_command(
    OUTPUT ${generated}
    COMMAND ${CMAKE_COMMAND} -DDIST=${LEXORA_UI_DIST} -DOUTPUT=${generated} -P ${script}
    DEPENDS ${script} ${inputs}
    COMMENT "Embedding the interface"
    VERBATIM)
  set(${out_var} ${generated} PARENT_SCOPE)
endfunction()
