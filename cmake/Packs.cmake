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

# The sprites' pictures: story/art/<sprite>.svg rasterised to ${CMAKE_BINARY_DIR}/pictures/<sprite>.png
# at the size story/sprites.json declares, one command per sprite so only a changed drawing is
# rasterised again. Nothing else is rasterised: a drawing no sprite names is left alone. A sprite
# without a drawing gets no command; the content tool names what is missing.
find_program(TOBIN_RSVG_CONVERT rsvg-convert)
if(NOT TOBIN_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert (Debian package librsvg2-bin) rasterises the story's pictures; scripts/setup.sh installs it")
endif()
set(TOBIN_SPRITES_FILE ${CMAKE_SOURCE_DIR}/story/sprites.json)
set(TOBIN_PICTURES_DIR ${CMAKE_BINARY_DIR}/pictures)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TOBIN_SPRITES_FILE})
file(GLOB TOBIN_ART_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/story/art/*.svg)
file(MAKE_DIRECTORY ${TOBIN_PICTURES_DIR})
set(TOBIN_PICTURES)
file(READ ${TOBIN_SPRITES_FILE} _tobin_sprites)
string(JSON _tobin_sprite_count ERROR_VARIABLE _tobin_sprites_error LENGTH "${_tobin_sprites}")
if(_tobin_sprites_error)
  set(_tobin_sprite_count 0)  # the content tool reports what is wrong with the file
endif()
if(_tobin_sprite_count GREATER 0)
  math(EXPR _tobin_last_sprite "${_tobin_sprite_count} - 1")
  foreach(_i RANGE ${_tobin_last_sprite})
    string(JSON _name ERROR_VARIABLE _error MEMBER "${_tobin_sprites}" ${_i})
    string(JSON _width ERROR_VARIABLE _error_w GET "${_tobin_sprites}" "${_name}" width)
    string(JSON _height ERROR_VARIABLE _error_h GET "${_tobin_sprites}" "${_name}" height)
    set(_svg ${CMAKE_SOURCE_DIR}/story/art/${_name}.svg)
    if(_error OR _error_w OR _error_h OR NOT EXISTS ${_svg} OR NOT _width MATCHES "^[0-9]+$" OR NOT _height MATCHES "^[0-9]+$")
      continue()
    endif()
    set(_png ${TOBIN_PICTURES_DIR}/${_name}.png)
    add_custom_command(
      OUTPUT ${_png}
      COMMAND ${TOBIN_RSVG_CONVERT} --width ${_width} --height ${_height} --format png --output ${_png} ${_svg}
      DEPENDS ${_svg}
      COMMENT "Rasterising story/art/${_name}.svg at ${_width}x${_height}"
      VERBATIM)
    list(APPEND TOBIN_PICTURES ${_png})
  endforeach()
endif()

# ${CMAKE_BINARY_DIR}/packs holds every pack (what a pack server hosts); ${CMAKE_BINARY_DIR}/assets
# is the app's built-in files folder: the source assets plus the packs the app ships.
file(GLOB TOBIN_LEVEL_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/story/sprites.json ${CMAKE_SOURCE_DIR}/story/levels/*.json)
# The hero and the skins' models (written into the built-in files with the packs the app ships).
file(GLOB TOBIN_HERO_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/story/hero/*.json ${CMAKE_SOURCE_DIR}/story/hero/skins/*.json)
file(GLOB_RECURSE TOBIN_ASSET_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
set(TOBIN_PACKS_STAMP ${CMAKE_BINARY_DIR}/packs/.built)

add_custom_command(
  OUTPUT ${TOBIN_PACKS_STAMP}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/assets ${CMAKE_BINARY_DIR}/assets
  COMMAND tobin-pack build
          --sources ${CMAKE_SOURCE_DIR}/story
          --pictures ${TOBIN_PICTURES_DIR}
          --table ${CMAKE_SOURCE_DIR}/assets/game.json
          --out ${CMAKE_BINARY_DIR}/packs
          --included-out ${CMAKE_BINARY_DIR}/assets
  COMMAND ${CMAKE_COMMAND} -E touch ${TOBIN_PACKS_STAMP}
  DEPENDS tobin-pack ${TOBIN_LEVEL_SOURCES} ${TOBIN_HERO_SOURCES} ${TOBIN_ART_FILES} ${TOBIN_PICTURES} ${TOBIN_ASSET_FILES}
  COMMENT "Building level packs"
  VERBATIM)
add_custom_target(tobin_packs ALL DEPENDS ${TOBIN_PACKS_STAMP})
