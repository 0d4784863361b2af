# The folders below app/ are layers: a file includes only files of its own layer or a lower one,
# and nothing below the screen kit includes QtWidgets; the repository's internals stay inside
# data/repo/. Run as
#   cmake -DAPP=<app folder> -P layers.cmake
# It prints every include that breaks the order and fails when there is one.

# From the bottom. Folders on one line share a layer.
set(LAYERS
  "core"
  "data"
  "net"
  "sync"
  "services"
  "selling;barcode;updates"
  "widgets"
  "screens"
  "host")
# The first layer that may use QtWidgets.
set(WIDGET_LAYER 6)

if(NOT APP)
  message(FATAL_ERROR "layers.cmake: pass -DAPP=<app folder>")
endif()

set(rank 0)
foreach(layer ${LAYERS})
  string(REPLACE ";" " " folders "${layer}")
  separate_arguments(folders)
  foreach(folder ${folders})
    set(RANK_${folder} ${rank})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

file(GLOB_RECURSE files RELATIVE ${APP} ${APP}/*.h ${APP}/*.cpp)
set(faults)
foreach(file ${files})
  string(REGEX MATCH "^[^/]+" own "${file}")
  if(NOT DEFINED RANK_${own})
    list(APPEND faults "${file}: its folder '${own}' is not a layer; add it to tests/layers.cmake")
    continue()
  endif()
  set(own_rank ${RANK_${own}})
  file(STRINGS ${APP}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line ${lines})
    if(line MATCHES "#[ \t]*include[ \t]*\"([^/\"]+)/[^\"]*\"")
      set(target ${CMAKE_MATCH_1})
      if(NOT DEFINED RANK_${target})
        list(APPEND faults "${file}: includes from '${target}', which is not a layer")
      elseif(RANK_${target} GREATER own_rank)
        list(APPEND faults "${file}: '${own}' includes the higher layer '${target}' (${line})")
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*<(QtWidgets|QtPrintSupport|QtMultimediaWidgets|Q[A-Za-z]*(Widget|Dialog|Layout|Button|Label|Edit|Box|Menu|Action|Application))[/>]")
      # Gui classes whose names only look like widgets: the application objects and the text
      # and page layouts that documents are drawn with.
      set(header ${CMAKE_MATCH_1})
      if(own_rank LESS WIDGET_LAYER AND NOT header MATCHES "^(QGuiApplication|QCoreApplication|QTextLayout|QPageLayout)$")
        list(APPEND faults "${file}: '${own}' is below the screen kit and includes ${header}")
      endif()
    endif()
  endforeach()
endforeach()

# The repository's internals (Repo::detail, its "_" names and its internal headers) belong to
# data/repo/ alone; every other file goes through the area headers.
foreach(file ${files})
  if(file MATCHES "^data/repo/")
    continue()
  endif()
  file(STRINGS ${APP}/${file} lines
       REGEX "Repo::(detail|_)|#[ \t]*include[ \t]*\"data/repo/(detail|document|sell_support|party_support)\\.h\"")
  foreach(line ${lines})
    string(STRIP "${line}" line)
    list(APPEND faults "${file}: reaches into the repository's internals (${line})")
  endforeach()
endforeach()

# What calvora_logic links, as the build computed it.
if(DEFINED LOGIC_LINKS)
  string(REPLACE "," ";" links "${LOGIC_LINKS}")
  foreach(l ${links})
    if(l MATCHES "Widgets|PrintSupport")
      list(APPEND faults "calvora_logic links ${l}, but the logic below the screen kit must link no widgets")
    endif()
  endforeach()
endif()

# The screen areas never include each other, and nothing outside them (the frame in root and
# shell, the page table in nav, the shared pieces) includes any of them: a page of another area
# opens by its registered id. Only the composition, the one place that knows every area, does.
cmake_policy(SET CMP0057 NEW)
set(AREAS selling stock purchases dashboard accounts people settings account help)
set(COMPOSITION compose)
foreach(file ${files})
  if(NOT file MATCHES "^screens/([^/]+)/")
    continue()
  endif()
  set(own ${CMAKE_MATCH_1})
  if(own IN_LIST COMPOSITION)
    continue()
  endif()
  file(STRINGS ${APP}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"screens/")
  foreach(line ${lines})
    if(line MATCHES "\"(screens/([^/\"]+)/[^\"]+)\"")
      set(header ${CMAKE_MATCH_1})
      set(target ${CMAKE_MATCH_2})
      if(NOT target STREQUAL own AND target IN_LIST AREAS)
        list(APPEND faults "${file}: includes ${header} of the screen area '${target}', whose pages open by their registered ids")
      endif()
    endif()
  endforeach()
endforeach()

if(faults)
  list(LENGTH faults n)
  foreach(f ${faults})
    message("${f}")
  endforeach()
  message(FATAL_ERROR "${n} fault(s) in the layer order")
endif()
message("layers: every include goes to its own or a lower layer")
