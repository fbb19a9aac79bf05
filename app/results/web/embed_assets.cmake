# Turns the report page's assets (the vendored charting library, the page's
# script and style) into C++ string constants, so that torvek writes a
# self-contained HTML file without looking for files at run time.
set(TORVEK_WEB_ASSETS
  chartJs ${CMAKE_SOURCE_DIR}/third_party/chartjs/chart.umd.min.js
  reportJs ${CMAKE_SOURCE_DIR}/app/results/web/report.js
  reportCss ${CMAKE_SOURCE_DIR}/app/results/web/report.css)
set(_gen ${CMAKE_BINARY_DIR}/generated)
set(_hdr "#pragma once\nnamespace torvek_app::web {\n")
set(_src "#include \"web_assets.h\"\nnamespace torvek_app::web {\n")
list(LENGTH TORVEK_WEB_ASSETS _n)
math(EXPR _last "${_n} - 1")
foreach(_i RANGE 0 ${_last} 2)
  math(EXPR _j "${_i} + 1")
  list(GET TORVEK_WEB_ASSETS ${_i} _name)
  list(GET TORVEK_WEB_ASSETS ${_j} _file)
  file(READ ${_file} _text)
  # A source-map comment would make a browser's developer tools fetch a file
  # that the report does not carry.
  string(REGEX REPLACE "\n//# sourceMappingURL=[^\n]*" "" _text "${_text}")
  string(FIND "${_text}" ")TVKWEB\"" _clash)
  if(NOT _clash EQUAL -1)
    message(FATAL_ERROR "${_file} holds the raw-string delimiter )TVKWEB\"")
  endif()
  string(APPEND _hdr "extern const char* const ${_name};\n")
  string(APPEND _src "const char* const ${_name} = R\"TVKWEB(${_text})TVKWEB\";\n")
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_file})
endforeach()
string(APPEND _hdr "}\n")
string(APPEND _src "}\n")
# Rewritten only when changed, so a new configure does not rebuild the front end.
foreach(_pair "web_assets.h;_hdr" "web_assets.cpp;_src")
  list(GET _pair 0 _out)
  list(GET _pair 1 _var)
  set(_old "")
  if(EXISTS ${_gen}/${_out})
    file(READ ${_gen}/${_out} _old)
  endif()
  if(NOT _old STREQUAL "${${_var}}")
    file(WRITE ${_gen}/${_out} "${${_var}}")
  endif()
endforeach()
