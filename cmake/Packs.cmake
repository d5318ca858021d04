# The content tool and the game's level packs.

set(TOBIN_PACK_MAIN ${CMAKE_SOURCE_DIR}/tools/tobin_pack_main.cpp)
add_executable(tobin-pack ${TOBIN_PACK_MAIN})
target_link_libraries(tobin-pack PRIVATE tobin_tools)
# Each rasterised picture is written again without row filters (tools/PlainPng.h): the window's
# first frame waits on decoding the phone-sized background.
add_executable(tobin-png-plain ${CMAKE_SOURCE_DIR}/tools/png-plain/main.cpp)
target_link_libraries(tobin-png-plain PRIVATE tobin_tools)

# The sprites' pictures: <sources>/art/<sprite>.svg rasterised to <out>/<sprite>.png at the size
# <sources>/sprites.json declares, one command per sprite so only a changed drawing is rasterised
# again; the story's (story/ into pictures/), the home's (story/home/ into pictures/home/), the
# skins' (story/hero/ into pictures/hero/) and the screen's (story/screen/ into pictures/screen/). Nothing
# else is rasterised: a drawing no sprite names is left alone. A sprite without a drawing gets no
# command; the content tool names what is missing.
find_program(TOBIN_RSVG_CONVERT rsvg-convert)
if(NOT TOBIN_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert (Debian package librsvg2-bin) rasterises the story's pictures; scripts/setup.sh installs it")
endif()
# A sprite's `scale` (in hundredths; the people's, so they stand at the hero's size) rasterises its
# drawing at its listed size times the scale, rounded half up to whole pixels, as the content tool
# expects it (tools::LevelSourceCompiler::ScaledPixels). CMake's JSON gives the number's text with
# all its digits ("2.1000000000000001"), so the hundredths are rounded from its first three decimals.
function(tobin_scaled_pixels listed scale out)
  if(NOT scale MATCHES "^([0-9]+)(\\.([0-9]*))?$")
    set(${out} ${listed} PARENT_SCOPE)  # the content tool says what is wrong with the scale
    return()
  endif()
  set(_whole "${CMAKE_MATCH_1}")
  set(_decimals "${CMAKE_MATCH_3}000")
  string(SUBSTRING "${_decimals}" 0 3 _decimals)
  string(REGEX REPLACE "^0+([0-9])" "\\1" _decimals "${_decimals}")
  math(EXPR _hundredths "(${_whole} * 1000 + ${_decimals} + 5) / 10")
  math(EXPR _pixels "(${listed} * ${_hundredths} + 50) / 100")
  set(${out} ${_pixels} PARENT_SCOPE)
endfunction()
set(TOBIN_PICTURES_DIR ${CMAKE_BINARY_DIR}/pictures)
set(TOBIN_PICTURES)
set(TOBIN_ART_FILES)
function(tobin_rasterise_sprites sources out shown)
  set(_sprites_file ${sources}/sprites.json)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_sprites_file})
  file(GLOB _art CONFIGURE_DEPENDS ${sources}/art/*.svg)
  file(MAKE_DIRECTORY ${out})
  set(_pictures)
  set(_sprite_count 0)
  if(EXISTS ${_sprites_file})
    file(READ ${_sprites_file} _sprites)
    string(JSON _sprite_count ERROR_VARIABLE _sprites_error LENGTH "${_sprites}")
    if(_sprites_error)
      set(_sprite_count 0)  # the content tool reports what is wrong with the file
    endif()
  endif()
  if(_sprite_count GREATER 0)
    math(EXPR _last_sprite "${_sprite_count} - 1")
    foreach(_i RANGE ${_last_sprite})
      string(JSON _name ERROR_VARIABLE _error MEMBER "${_sprites}" ${_i})
      string(JSON _width ERROR_VARIABLE _error_w GET "${_sprites}" "${_name}" width)
      string(JSON _height ERROR_VARIABLE _error_h GET "${_sprites}" "${_name}" height)
      set(_svg ${sources}/art/${_name}.svg)
      if(_error OR _error_w OR _error_h OR NOT EXISTS ${_svg} OR NOT _width MATCHES "^[0-9]+$" OR NOT _height MATCHES "^[0-9]+$")
        continue()
      endif()
      string(JSON _scale ERROR_VARIABLE _error_s GET "${_sprites}" "${_name}" scale)
      if(NOT _error_s)
        tobin_scaled_pixels(${_width} "${_scale}" _width)
        tobin_scaled_pixels(${_height} "${_scale}" _height)
      endif()
      set(_png ${out}/${_name}.png)
      add_custom_command(
        OUTPUT ${_png}
        COMMAND ${TOBIN_RSVG_CONVERT} --width ${_width} --height ${_height} --format png --output ${_png} ${_svg}
        COMMAND tobin-png-plain ${_png}
        DEPENDS ${_svg} tobin-png-plain
        COMMENT "Rasterising ${shown}/art/${_name}.svg at ${_width}x${_height}"
        VERBATIM)
      list(APPEND _pictures ${_png})
    endforeach()
  endif()
  set(TOBIN_PICTURES ${TOBIN_PICTURES} ${_pictures} PARENT_SCOPE)
  set(TOBIN_ART_FILES ${TOBIN_ART_FILES} ${_art} PARENT_SCOPE)
endfunction()
tobin_rasterise_sprites(${CMAKE_SOURCE_DIR}/story ${TOBIN_PICTURES_DIR} story)
tobin_rasterise_sprites(${CMAKE_SOURCE_DIR}/story/home ${TOBIN_PICTURES_DIR}/home story/home)
tobin_rasterise_sprites(${CMAKE_SOURCE_DIR}/story/hero ${TOBIN_PICTURES_DIR}/hero story/hero)
tobin_rasterise_sprites(${CMAKE_SOURCE_DIR}/story/screen ${TOBIN_PICTURES_DIR}/screen story/screen)

# ${CMAKE_BINARY_DIR}/packs holds every pack (what a pack server hosts); ${CMAKE_BINARY_DIR}/assets
# is the app's built-in files folder: the source assets plus the packs the app ships.
file(GLOB TOBIN_LEVEL_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/story/sprites.json ${CMAKE_SOURCE_DIR}/story/levels/*.json ${CMAKE_SOURCE_DIR}/story/home/sprites.json
  ${CMAKE_SOURCE_DIR}/story/screen/sprites.json)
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

# The game's logo, which the consent screen shows (TandemSettings.json's GameLogo names it): a
# picture of the built-in files, not a sprite of a bundle, so it is rasterised straight into them.
set(TOBIN_LOGO_SVG ${CMAKE_SOURCE_DIR}/story/screen/logo/tobin-logo.svg)
set(TOBIN_LOGO ${CMAKE_BINARY_DIR}/assets/tobin-logo.png)
add_custom_command(
  OUTPUT ${TOBIN_LOGO}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/assets
  COMMAND ${TOBIN_RSVG_CONVERT} --width 432 --height 468 --format png --output ${TOBIN_LOGO} ${TOBIN_LOGO_SVG}
  COMMAND tobin-png-plain ${TOBIN_LOGO}
  DEPENDS ${TOBIN_LOGO_SVG} tobin-png-plain
  COMMENT "Rasterising story/screen/logo/tobin-logo.svg at 432x468"
  VERBATIM)
add_custom_target(tobin_logo ALL DEPENDS ${TOBIN_LOGO})
# The built-in files are whole only with it: scripts that build just the packs for a run get it too.
add_dependencies(tobin_packs tobin_logo)
