# Writes OUTPUT: the description of the game's mainData (DESCRIPTION) with one more scene object, a root game
# object with CHILDREN children, each a game object with its transform.
# cmake -DDESCRIPTION=... -DOUTPUT=... -DCHILDREN=N -P wide_hierarchy_main_data.cmake
file(READ "${DESCRIPTION}" _description)
string(JSON _objects GET "${_description}" objects)
string(JSON _count LENGTH "${_objects}")
# The files its references point into stay the same.
string(JSON _externals ERROR_VARIABLE _noExternals GET "${_description}" externals)
# The path IDs above every one the description gives.
set(_first 1000)

set(_children "")
set(_added "")
math(EXPR _last "${CHILDREN} - 1")
foreach(_i RANGE 0 ${_last})
  math(EXPR _go "${_first} + 2 + 2 * ${_i}")
  math(EXPR _t "${_go} + 1")
  if(_i GREATER 0)
    string(APPEND _children ", ")
  endif()
  string(APPEND _children "{\"file\": 0, \"pathID\": ${_t}}")
  string(APPEND _added
    ",\n    {\"class\": \"GameObject\", \"pathID\": ${_go}, \"fields\": {\"m_Name\": \"Child${_i}\", \"m_IsActive\": true, "
    "\"m_Component\": [{\"first\": 4, \"second\": {\"file\": 0, \"pathID\": ${_t}}}]}}"
    ",\n    {\"class\": \"Transform\", \"pathID\": ${_t}, \"fields\": {\"m_GameObject\": {\"file\": 0, \"pathID\": ${_go}}, "
    "\"m_Father\": {\"file\": 0, \"pathID\": ${_first}}}}")
endforeach()
math(EXPR _rootGo "${_first} + 1")

set(_text "{\n")
if(NOT _noExternals)
  string(APPEND _text "  \"externals\": ${_externals},\n")
endif()
string(APPEND _text "  \"objects\": [\n")
math(EXPR _lastObject "${_count} - 1")
foreach(_i RANGE 0 ${_lastObject})
  string(JSON _object GET "${_objects}" ${_i})
  if(_i GREATER 0)
    string(APPEND _text ",\n")
  endif()
  string(APPEND _text "    ${_object}")
endforeach()
string(APPEND _text
  ",\n    {\"class\": \"GameObject\", \"pathID\": ${_rootGo}, \"fields\": {\"m_Name\": \"WideRoot\", \"m_IsActive\": true, "
  "\"m_Component\": [{\"first\": 4, \"second\": {\"file\": 0, \"pathID\": ${_first}}}]}}"
  ",\n    {\"class\": \"Transform\", \"pathID\": ${_first}, \"fields\": {\"m_GameObject\": {\"file\": 0, \"pathID\": ${_rootGo}}, "
  "\"m_Children\": [${_children}]}}"
  "${_added}\n  ]\n}\n")
file(WRITE "${OUTPUT}" "${_text}")
