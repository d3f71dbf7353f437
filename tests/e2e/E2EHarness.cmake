# The e2e harness: a tavix-player carrying a chosen script library, a Data folder built for it with tavix-data,
# and a shell test that runs the player on that folder and reads its log (tests/e2e/lib.sh has the shared steps).
#
#   tavix_e2e_player(tavix-player-script-api SCRIPTS tavix_e2e_test_scripts)
#   tavix_e2e_data(tavix_e2e_script_api_data PLAYER tavix-player-script-api FOLDER ${CMAKE_CURRENT_BINARY_DIR}/x/Data
#                  FILES mainData ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/x/mainData.json)
#   add_test(NAME ... COMMAND bash e2e/x.sh $<TARGET_FILE:tavix-player-script-api> ${CMAKE_CURRENT_BINARY_DIR}/x/Data)

# tavix_e2e_player(NAME SCRIPTS LIBRARY...)
# The game executable (the shell's main on the host device) with the script-side engine API and the given script
# libraries instead of the game's scripts; every object of them is linked, so their classes register at start-up.
function(tavix_e2e_player name)
  cmake_parse_arguments(ARG "" "" "SCRIPTS" ${ARGN})
  add_executable(${name} ${PROJECT_SOURCE_DIR}/shell/app/TavixPlayer.cpp)
  target_link_libraries(${name} PRIVATE tavix_player_wiring tavix_shell tavix_gles tavix_platform_ios tavix_render
                        "$<LINK_LIBRARY:WHOLE_ARCHIVE,tavix_script_core>")
  foreach(_library IN LISTS ARG_SCRIPTS)
    target_link_libraries(${name} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${_library}>")
  endforeach()
endfunction()

# tavix_e2e_data(TARGET PLAYER PLAYER_TARGET FOLDER DATA_FOLDER FILES NAME DESCRIPTION [NAME DESCRIPTION...])
# Builds a Data folder for the player at build time: first Managed/Metadata/global-metadata.dat written by the
# player from the script classes it carries (tavix-data learns the script components from it, and the player
# refuses a Data folder written for other scripts), then each asset file NAME ("mainData", "level0", ...) from
# its JSON description, mainData first since its script manager names the assemblies.
function(tavix_e2e_data target)
  cmake_parse_arguments(ARG "" "PLAYER;FOLDER" "FILES" ${ARGN})
  set(_metadata ${ARG_FOLDER}/Managed/Metadata/global-metadata.dat)
  add_custom_command(
    OUTPUT ${_metadata}
    COMMAND ${ARG_PLAYER} --write-script-metadata ${_metadata}
    DEPENDS ${ARG_PLAYER}
    COMMENT "Writing the script metadata of ${ARG_PLAYER}"
    VERBATIM)
  set(_outputs ${_metadata})
  set(_depends ${_metadata})
  set(_files ${ARG_FILES})
  while(_files)
    list(POP_FRONT _files _name _description)
    tavix_data_file(${ARG_FOLDER}/${_name} ${_description} DEPENDS ${_depends})
    list(APPEND _outputs ${ARG_FOLDER}/${_name})
    if(_name STREQUAL "mainData")
      list(APPEND _depends ${ARG_FOLDER}/mainData)
    endif()
  endwhile()
  add_custom_target(${target} ALL DEPENDS ${_outputs})
endfunction()
