# The e2e harness: a tavix-player carrying a chosen script library, a Data folder built for it with tavix-data,
# and a shell test that runs the player on that folder and reads its log (tests/e2e/lib.sh has the shared steps).
#
#   tavix_e2e_player(tavix-player-script-api SCRIPTS tavix_e2e_test_scripts)
#   tavix_e2e_data(tavix_e2e_script_api_data PLAYER tavix-player-script-api FOLDER ${CMAKE_CURRENT_BINARY_DIR}/x/Data
#                  FILES mainData ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/x/mainData.json)
#   add_test(NAME ... COMMAND bash e2e/x.sh $<TARGET_FILE:tavix-player-script-api> ${CMAKE_CURRENT_BINARY_DIR}/x/Data)

# tavix_e2e_player(NAME SCRIPTS LIBRARY...)
# The game executable (the shell's main on the host device) with the script-side engine API, the game's script
# folders (game/sdk, tween, sprites, services, fight, menus; the fight's flow shakes and pauses the tweens) and the
# given script libraries in place of the example scripts; every object of them is linked, so their classes register
# at start-up.
function(tavix_e2e_player name)
  cmake_parse_arguments(ARG "" "" "SCRIPTS" ${ARGN})
  add_executable(${name} ${PROJECT_SOURCE_DIR}/shell/app/TavixPlayer.cpp)
  target_link_libraries(${name} PRIVATE tavix_player_wiring tavix_pelladrome_app_controller tavix_shell tavix_gles
                        tavix_platform_ios tavix_render "$<LINK_LIBRARY:WHOLE_ARCHIVE,tavix_script_core>")
  # The game's script folders, as the game carries them; SCRIPTS adds a test's own (and the example scripts).
  foreach(_library IN ITEMS tavix_sdk_scripts tavix_tween_scripts tavix_sprite_scripts tavix_services_scripts
                            tavix_fight_scripts tavix_menu_scripts)
    target_link_libraries(${name} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${_library}>")
  endforeach()
  foreach(_library IN LISTS ARG_SCRIPTS)
    target_link_libraries(${name} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${_library}>")
  endforeach()
endfunction()

# tavix_e2e_data(TARGET PLAYER PLAYER_TARGET FOLDER DATA_FOLDER FILES NAME DESCRIPTION [NAME DESCRIPTION...])
# Builds a Data folder for the player at build time: first Managed/Metadata/global-metadata.dat written by the
# player from the script classes it carries (tavix-data learns the script components from it, and the player
# refuses a Data folder written for other scripts), then each asset file NAME ("mainData", "level0", ...) from
# its JSON description in the listed order, mainData first since its script manager names the assemblies.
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
  # A description may read another one of the folder (the resource map names the holders a resources description's
  # variant forms add), so each file is built again when any of them changes.
  set(_depends ${_metadata})
  set(_files ${ARG_FILES})
  while(_files)
    list(POP_FRONT _files _name _description)
    list(APPEND _depends ${_description})
  endwhile()
  set(_files ${ARG_FILES})
  while(_files)
    list(POP_FRONT _files _name _description)
    tavix_data_file(${ARG_FOLDER}/${_name} ${_description} DEPENDS ${_depends})
    list(APPEND _outputs ${ARG_FOLDER}/${_name})
    # Each file after those before it: a level may refer to objects of mainData or of the resources listed first.
    list(APPEND _depends ${ARG_FOLDER}/${_name})
  endwhile()
  add_custom_target(${target} ALL DEPENDS ${_outputs})
endfunction()

# tavix_e2e_api_test(NAME NAME COMMAND COMMAND... [MAIN_DATA DESCRIPTION] [LABELS LABEL...] [TIMEOUT SECONDS]
#                    [THREADED])
# One e2e test run twice, as NAME_es2 and NAME_es3: $TAVIX_E2E_API tells lib.sh's build_level, level_bundle and
# make_bundle which rendering API the level's PlayerSettings admit, and expect_graphics_api checks that the player
# made that device. A make_bundle test over a prebuilt Data folder names the description of its mainData
# (MAIN_DATA), which the bundle's copy is rebuilt from. THREADED adds NAME_es2_threaded and NAME_es3_threaded, whose
# runs go once direct and once with --gfx-threaded and compare the screenshots (lib.sh's run_bundle_threaded).
function(tavix_e2e_api_test)
  cmake_parse_arguments(ARG "THREADED" "NAME;MAIN_DATA;TIMEOUT" "COMMAND;LABELS" ${ARGN})
  if(NOT ARG_LABELS)
    set(ARG_LABELS e2e)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 180)
  endif()
  foreach(_api IN ITEMS es2 es3)
    add_test(NAME ${ARG_NAME}_${_api} COMMAND ${ARG_COMMAND})
    set(_environment "TAVIX_E2E_API=${_api}")
    if(ARG_MAIN_DATA)
      list(APPEND _environment "TAVIX_E2E_MAIN_DATA=${ARG_MAIN_DATA}" "TAVIX_E2E_TOOL=$<TARGET_FILE:tavix-data>")
    endif()
    set_tests_properties(${ARG_NAME}_${_api} PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT}
                         ENVIRONMENT "${_environment}")
    if(ARG_THREADED)
      tavix_e2e_threaded_test(${ARG_NAME}_${_api} "${ARG_LABELS}" ${ARG_TIMEOUT} "${_environment}" ${ARG_COMMAND})
    endif()
  endforeach()
endfunction()

# tavix_e2e_threaded_test(BASE LABELS TIMEOUT ENVIRONMENT COMMAND...): BASE_threaded, the test's command with its
# runs made direct and with --gfx-threaded (TAVIX_E2E_THREADED), labelled gl as it needs the OpenGL ES devices.
function(tavix_e2e_threaded_test base labels timeout environment)
  add_test(NAME ${base}_threaded COMMAND ${ARGN})
  list(APPEND environment "TAVIX_E2E_THREADED=1")
  set(_labels ${labels})
  if(NOT "gl" IN_LIST _labels)
    list(APPEND _labels gl)
  endif()
  math(EXPR _timeout "${timeout} * 2")
  set_tests_properties(${base}_threaded PROPERTIES LABELS "${_labels}" TIMEOUT ${_timeout} ENVIRONMENT "${environment}")
endfunction()

# tavix_e2e_fail_on_stub_slots()
# Every e2e test of the calling folder fails when its output holds a device operation that fell to the graphics
# device's unimplemented base ("GfxDevice::X is not implemented by this device"), whatever the script checked.
# Called once at the end of each folder that adds e2e tests.
function(tavix_e2e_fail_on_stub_slots)
  get_property(_tests DIRECTORY PROPERTY TESTS)
  foreach(_test IN LISTS _tests)
    get_test_property(${_test} LABELS _labels)
    if("e2e" IN_LIST _labels)
      set_tests_properties(${_test} PROPERTIES FAIL_REGULAR_EXPRESSION "is not implemented by this device")
    endif()
  endforeach()
endfunction()
