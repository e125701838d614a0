# Writes the viewer's notices as a C++ string literal to OUTPUT: a line "selfdoc-view notices"
# (what `selfdoc info` finds them by), then the text of each file of NOTICES (a list), a rule
# between two. The texts are plain ASCII, as the viewer keeps them in its image.
#   cmake -DOUTPUT=viewer_notices.inc "-DNOTICES=LICENSE;musl.txt" -P ViewerNotices.cmake
cmake_minimum_required(VERSION 3.20)

set(rule "\n------------------------------------------------------------------------------\n\n")
set(text "selfdoc-view notices\n")
set(between "")
foreach(notice IN LISTS NOTICES)
  file(READ "${notice}" part)
  # Printable ASCII, blanks and line ends only; nothing that could end the literal.
  if(NOT part MATCHES "^[ -~\n]*\n$" OR part MATCHES "\\)notices\"")
    message(FATAL_ERROR "${notice}: a notice is plain ASCII text, ended by a line end")
  endif()
  string(APPEND text "${between}${part}")
  set(between "${rule}")
endforeach()
file(WRITE "${OUTPUT}" "// Made from LICENSE and packaging/notices by cmake/ViewerNotices.cmake.\nR\"notices(${text})notices\"\n")
