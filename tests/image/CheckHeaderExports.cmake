# Compares the dynamic symbols LIBRARY defines with the functions HEADER declares on its KIMG_API lines:
#   cmake -DLIBRARY=... -DHEADER=... -DWORK_DIR=... -P CheckHeaderExports.cmake
file(STRINGS ${HEADER} declarations REGEX "^KIMG_API ")
list(TRANSFORM declarations REPLACE "^KIMG_API [^(]*[ *]([A-Za-z0-9_]+)\\(.*$" "\\1")
list(JOIN declarations "\n" names)
set(EXPECTED ${WORK_DIR}/kestrelimage-header-exports.txt)
file(WRITE ${EXPECTED} "${names}\n")
include(${CMAKE_CURRENT_LIST_DIR}/../api/CheckExports.cmake)
