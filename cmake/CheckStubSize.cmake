# Fails the build of a viewer stub that has grown past the size every document pays for it, and
# removes the stub, so that the next build links it again and checks it again.
#   cmake -DSTUB=selfdoc-view -P CheckStubSize.cmake
cmake_minimum_required(VERSION 3.20)
set(StubSizeLimit 131072)

file(SIZE ${STUB} size)
if(size GREATER StubSizeLimit)
  file(REMOVE ${STUB})
  message(FATAL_ERROR "${STUB}: ${size} bytes, more than the ${StubSizeLimit} a viewer stub may take")
endif()
message(STATUS "${STUB}: ${size} bytes")
