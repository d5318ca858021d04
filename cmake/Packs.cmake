# The content tool and the game's level packs.
#
# tools/*.cpp is globbed into tobin_app; the tool's entry point must stay out of that library, or
# every binary linking it (the test suites) would pick up a second main.
set(TOBIN_PACK_MAIN ${CMAKE_SOURCE_DIR}/tools/tobin_pack_main.cpp)
get_target_property(_tobin_app_sources tobin_app SOURCES)
if(_tobin_app_sources)
  list(REMOVE_ITEM _tobin_app_sources ${TOBIN_PACK_MAIN})
  set_target_properties(tobin_app PROPERTIES SOURCES "${_tobin_app_sources}")
endif()

add_executable(tobin-pack ${TOBIN_PACK_MAIN})
target_link_libraries(tobin-pack PRIVATE tobin_app)

# ${CMAKE_BINARY_DIR}/packs holds every pack (what a pack server hosts); ${CMAKE_BINARY_DIR}/assets
# is the app's built-in files folder: the source assets plus the packs the app ships.
file(GLOB TOBIN_LEVEL_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/story/sprites.json ${CMAKE_SOURCE_DIR}/story/levels/*.json)
file(GLOB_RECURSE TOBIN_ASSET_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
set(TOBIN_PACKS_STAMP ${CMAKE_BINARY_DIR}/packs/.built)

add_custom_command(
  OUTPUT ${TOBIN_PACKS_STAMP}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/assets ${CMAKE_BINARY_DIR}/assets
  COMMAND tobin-pack build
          --sources ${CMAKE_SOURCE_DIR}/story
          --table ${CMAKE_SOURCE_DIR}/assets/game.json
          --out ${CMAKE_BINARY_DIR}/packs
          --included-out ${CMAKE_BINARY_DIR}/assets
  COMMAND ${CMAKE_COMMAND} -E touch ${TOBIN_PACKS_STAMP}
  DEPENDS tobin-pack ${TOBIN_LEVEL_SOURCES} ${TOBIN_ASSET_FILES}
  COMMENT "Building level packs"
  VERBATIM)
add_custom_target(tobin_packs ALL DEPENDS ${TOBIN_PACKS_STAMP})
