# Fails the build of a viewer stub that has grown past the size every document pays for it
# (SELFDOC_STUB_SIZE_LIMIT, cmake/Stub.cmake), and removes the stub, so that the next build links
# it again and checks it again.
#   cmake -DSTUB=selfdoc-view -DLIMIT=131072 -P CheckStubSize.cmake
cmake_minimum_required(VERSION 3.20)

file(SIZE ${STUB} size)
if(size GREATER LIMIT)
  file(REMOVE ${STUB})
  message(FATAL_ERROR "${STUB}: ${size} bytes, more than the ${LIMIT} a viewer stub may take")
endif()
message(STATUS "${STUB}: ${size} bytes")
