# Putting content/ together into the descriptions tavix-data builds, when the build is configured: mainData (the
# global managers, the boot scene, the build settings' levels and the resource map), a level per further scene,
# the shared asset files and resources.assets (prefabs, configuration documents and other texts as text assets,
# the generated sounds as clips). Each staged description is written only when its text changes, so a build after
# an unchanged configuration rebuilds nothing.

# _tavix_content_read(FILE OUT): the file's text, and configuring again when it changes; a file that is no JSON
# stops configuring naming it.
function(_tavix_content_read file out)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(READ ${file} _text)
  string(JSON _type ERROR_VARIABLE _error TYPE "${_text}")
  if(_error OR NOT _type STREQUAL "OBJECT")
    message(FATAL_ERROR "${file}: not a JSON object: ${_error}")
  endif()
  set(${out} "${_text}" PARENT_SCOPE)
endfunction()

# _tavix_content_names(FILE LIST_MEMBER OUT): the "name" of every element of the description's LIST_MEMBER array.
function(_tavix_content_names file member out)
  _tavix_content_read(${file} _text)
  string(JSON _count ERROR_VARIABLE _error LENGTH "${_text}" ${member})
  if(_error)
    message(FATAL_ERROR "${file}: no '${member}' list: ${_error}")
  endif()
  set(_names "")
  if(_count GREATER 0)
    math(EXPR _last "${_count} - 1")
    foreach(_index RANGE ${_last})
      string(JSON _name GET "${_text}" ${member} ${_index} name)
      list(APPEND _names ${_name})
    endforeach()
  endif()
  set(${out} ${_names} PARENT_SCOPE)
endfunction()

# tavix_content_outputs(KIND DESCRIPTION FOLDER OUT): the files generator KIND (art, sound) writes into FOLDER.
function(tavix_content_outputs kind description folder out)
  if(kind STREQUAL "art")
    _tavix_content_names(${description} images _names)
    get_filename_component(_stem ${description} NAME_WE)
    set(_outputs ${folder}/${_stem}.art.json)
    foreach(_name IN LISTS _names)
      list(APPEND _outputs ${folder}/${_name}.png)
    endforeach()
  else()
    _tavix_content_names(${description} sounds _names)
    set(_outputs "")
    foreach(_name IN LISTS _names)
      list(APPEND _outputs ${folder}/${_name}.wav)
    endforeach()
  endif()
  set(${out} ${_outputs} PARENT_SCOPE)
endfunction()

# _tavix_content_append(JSON_VAR MEMBER ELEMENT): ELEMENT (JSON) added at the end of the array MEMBER of the
# object in JSON_VAR, the array made when it is missing.
macro(_tavix_content_append json member element)
  string(JSON _append_count ERROR_VARIABLE _append_error LENGTH "${${json}}" ${member})
  if(_append_error)
    string(JSON ${json} SET "${${json}}" ${member} "[]")
    set(_append_count 0)
  endif()
  string(JSON ${json} SET "${${json}}" ${member} ${_append_count} "${element}")
endmacro()

# _tavix_content_write(FILE TEXT): FILE holds TEXT, touched only when that changes.
function(_tavix_content_write file text)
  set(_staged_text "${text}")
  file(CONFIGURE OUTPUT ${file} CONTENT "@_staged_text@\n" @ONLY)
endfunction()

# _tavix_content_entry(OUT_LIST PATH PATH_ID): a resource map entry for the asset at PATH_ID of resources.assets
# under PATH, lower-cased as the engine asks for it, added to OUT_LIST.
macro(_tavix_content_entry list path path_id)
  string(TOLOWER "${path}" _entry_path)
  list(APPEND ${list} "{\"first\": \"${_entry_path}\", \"second\": {\"file\": @RESOURCES_FILE@, \"pathID\": ${path_id}}}")
endmacro()

# tavix_stage_content(SOURCE DIR STAGE DIR SCENES NAME... CONFIG_FOLDER TEXT)
# Sets TAVIX_STAGED_LEVELS (level0, ...), TAVIX_STAGED_SHARED (the shared files' names without ".assets") and
# TAVIX_STAGED_CONFIG_FILES (the documents' and texts' copies in the stage, made at build time) in the caller's scope.
function(tavix_stage_content)
  cmake_parse_arguments(ARG "" "SOURCE;STAGE;CONFIG_FOLDER" "SCENES" ${ARGN})
  set(_source ${ARG_SOURCE})
  set(_stage ${ARG_STAGE})
  file(MAKE_DIRECTORY ${_stage})

  # resources.assets: every prefab's objects (its root game object first, its art's textures and sprites beside
  # it), then a text asset per document, then a clip per generated sound, path IDs counted from 1 in that order
  # (an object giving its own keeps it).
  # Prefabs reach the built-in resources (the sprites' default material) as file 1.
  set(_resources "{\"externals\": [{\"path\": \"Library/tavix default resources\"}], \"objects\": []}")
  set(_entries "")
  set(_path_id 0)
  file(GLOB_RECURSE _prefabs CONFIGURE_DEPENDS RELATIVE ${_source}/resources ${_source}/resources/*.json)
  list(SORT _prefabs)
  foreach(_prefab IN LISTS _prefabs)
    _tavix_content_read(${_source}/resources/${_prefab} _text)
    string(REGEX REPLACE "\\.json$" "" _path ${_prefab})
    string(JSON _count ERROR_VARIABLE _error LENGTH "${_text}" objects)
    if(_error OR _count EQUAL 0)
      message(FATAL_ERROR "${_source}/resources/${_prefab}: a prefab needs its objects, its root game object first")
    endif()
    math(EXPR _last "${_count} - 1")
    set(_root "")
    foreach(_index RANGE ${_last})
      string(JSON _object GET "${_text}" objects ${_index})
      # An object that gives its own path ID keeps it (in a range the counted ones never reach), so that a scene can
      # refer to it in resources.assets whatever the other prefabs hold.
      string(JSON _given ERROR_VARIABLE _error GET "${_object}" pathID)
      if(_error)
        math(EXPR _path_id "${_path_id} + 1")
        string(JSON _object SET "${_object}" pathID ${_path_id})
        set(_given ${_path_id})
      endif()
      if(_root STREQUAL "")
        set(_root ${_given})
      endif()
      _tavix_content_append(_resources objects "${_object}")
    endforeach()
    _tavix_content_entry(_entries ${_path} ${_root})
  endforeach()

  # The documents, copied beside the description at build time; each is the text of a TextAsset named by its file
  # name without the extension, in the configuration folder of the resources.
  file(GLOB _documents CONFIGURE_DEPENDS ${_source}/config/*.json ${_source}/config/*.xml)
  list(SORT _documents)
  set(_config_files "")
  foreach(_document IN LISTS _documents)
    get_filename_component(_file ${_document} NAME)
    get_filename_component(_name ${_document} NAME_WE)
    add_custom_command(
      OUTPUT ${_stage}/config/${_file}
      COMMAND ${CMAKE_COMMAND} -E copy ${_document} ${_stage}/config/${_file}
      DEPENDS ${_document}
      VERBATIM)
    list(APPEND _config_files ${_stage}/config/${_file})
    math(EXPR _path_id "${_path_id} + 1")
    _tavix_content_append(_resources objects
      "{\"class\": \"TextAsset\", \"pathID\": ${_path_id}, \"fields\": {\"m_Name\": \"${_name}\", \"m_Script\": {\"textFile\": \"config/${_file}\"}}}")
    _tavix_content_entry(_entries ${ARG_CONFIG_FOLDER}/${_name} ${_path_id})
  endforeach()

  # Text documents at resource paths of their own (outside the configuration folder): texts/PATH.xml is the text
  # asset PATH, named by its file name without the extension.
  file(GLOB_RECURSE _texts CONFIGURE_DEPENDS RELATIVE ${_source}/texts ${_source}/texts/*.json ${_source}/texts/*.xml)
  list(SORT _texts)
  foreach(_text_file IN LISTS _texts)
    get_filename_component(_name ${_text_file} NAME_WE)
    string(REGEX REPLACE "\\.(json|xml)$" "" _path ${_text_file})
    add_custom_command(
      OUTPUT ${_stage}/texts/${_text_file}
      COMMAND ${CMAKE_COMMAND} -E copy ${_source}/texts/${_text_file} ${_stage}/texts/${_text_file}
      DEPENDS ${_source}/texts/${_text_file}
      VERBATIM)
    list(APPEND _config_files ${_stage}/texts/${_text_file})
    math(EXPR _path_id "${_path_id} + 1")
    _tavix_content_append(_resources objects
      "{\"class\": \"TextAsset\", \"pathID\": ${_path_id}, \"fields\": {\"m_Name\": \"${_name}\", \"m_Script\": {\"textFile\": \"texts/${_text_file}\"}}}")
    _tavix_content_entry(_entries ${_path} ${_path_id})
  endforeach()

  # The sounds, at the resource paths their recipes are named by.
  file(GLOB _recipes CONFIGURE_DEPENDS ${_source}/sounds/*.json)
  list(SORT _recipes)
  foreach(_recipe IN LISTS _recipes)
    _tavix_content_names(${_recipe} sounds _names)
    foreach(_name IN LISTS _names)
      get_filename_component(_clip ${_name} NAME)
      math(EXPR _path_id "${_path_id} + 1")
      _tavix_content_append(_resources objects
        "{\"class\": \"AudioClip\", \"pathID\": ${_path_id}, \"sound\": \"sounds/${_name}.wav\", \"fields\": {\"m_Name\": \"${_clip}\"}}")
      _tavix_content_entry(_entries ${_name} ${_path_id})
    endforeach()
  endforeach()
  _tavix_content_write(${_stage}/resources.assets.json "${_resources}")

  # The scenes: the first joins the global managers in mainData, each further one is a level of its own.
  list(POP_FRONT ARG_SCENES _boot)
  _tavix_content_read(${_source}/globalManagers.json _main)
  _tavix_content_read(${_source}/scenes/${_boot}.json _scene)
  string(JSON _count LENGTH "${_scene}" objects)
  math(EXPR _last "${_count} - 1")
  foreach(_index RANGE ${_last})
    string(JSON _object GET "${_scene}" objects ${_index})
    _tavix_content_append(_main objects "${_object}")
  endforeach()
  string(JSON _externals ERROR_VARIABLE _error GET "${_scene}" externals)
  if(_error)
    set(_externals "[]")
  endif()
  string(JSON _main SET "${_main}" externals "${_externals}")
  _tavix_content_append(_main externals "{\"path\": \"resources.assets\"}")
  string(JSON _resources_file LENGTH "${_main}" externals)

  set(_levels "\"Assets/Scenes/${_boot}.scene\"")
  set(_staged_levels "")
  # The player reads the second scene of the build settings from "level0", the third from "level1", ...
  set(_level 0)
  foreach(_name IN LISTS ARG_SCENES)
    _tavix_content_read(${_source}/scenes/${_name}.json _text)
    _tavix_content_write(${_stage}/level${_level}.json "${_text}")
    list(APPEND _staged_levels level${_level})
    string(APPEND _levels ", \"Assets/Scenes/${_name}.scene\"")
    math(EXPR _level "${_level} + 1")
  endforeach()

  # The build settings' levels and the resource map go into the managers mainData already holds.
  list(JOIN _entries ", " _container)
  string(REPLACE "@RESOURCES_FILE@" "${_resources_file}" _container "${_container}")
  string(JSON _count LENGTH "${_main}" objects)
  math(EXPR _last "${_count} - 1")
  foreach(_index RANGE ${_last})
    string(JSON _class GET "${_main}" objects ${_index} class)
    if(_class STREQUAL "BuildSettings")
      string(JSON _main SET "${_main}" objects ${_index} fields levels "[${_levels}]")
    elseif(_class STREQUAL "ResourceManager")
      string(JSON _fields ERROR_VARIABLE _error GET "${_main}" objects ${_index} fields)
      if(_error)
        string(JSON _main SET "${_main}" objects ${_index} fields "{}")
      endif()
      string(JSON _main SET "${_main}" objects ${_index} fields m_Container "[${_container}]")
    endif()
  endforeach()
  _tavix_content_write(${_stage}/mainData.json "${_main}")

  # The shared asset files, each staged under its own name.
  file(GLOB _shared_files CONFIGURE_DEPENDS ${_source}/shared/*.json)
  list(SORT _shared_files)
  set(_staged_shared "")
  foreach(_shared IN LISTS _shared_files)
    get_filename_component(_name ${_shared} NAME_WE)
    _tavix_content_read(${_shared} _text)
    _tavix_content_write(${_stage}/${_name}.json "${_text}")
    list(APPEND _staged_shared ${_name})
  endforeach()

  set(TAVIX_STAGED_LEVELS ${_staged_levels} PARENT_SCOPE)
  set(TAVIX_STAGED_SHARED ${_staged_shared} PARENT_SCOPE)
  set(TAVIX_STAGED_CONFIG_FILES ${_config_files} PARENT_SCOPE)
endfunction()
