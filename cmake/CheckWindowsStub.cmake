# Checks the Windows viewer as documents carry it: a PE32+ console program, stripped, that imports
# only DLLs every Windows has (its size is checked after every link: cmake/CheckStubSize.cmake).
#   cmake -DSTUB=STUB.exe -DOBJDUMP=x86_64-w64-mingw32-objdump -P CheckWindowsStub.cmake
cmake_minimum_required(VERSION 3.20)
set(SYSTEM_DLLS KERNEL32.DLL MSVCRT.DLL WINSPOOL.DRV)

execute_process(COMMAND ${OBJDUMP} -p -t ${STUB} OUTPUT_VARIABLE dump RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} cannot read ${STUB}")
endif()
foreach(expected "Magic[ \t]+020b[ \t]+\\(PE32\\+\\)" "Subsystem[ \t]+00000003[ \t]+\\(Windows CUI\\)"
                 "SYMBOL TABLE:\nno symbols")
  if(NOT dump MATCHES "${expected}")
    message(FATAL_ERROR "${STUB}: objdump shows no '${expected}'")
  endif()
endforeach()

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
list(TRANSFORM imports REPLACE "DLL Name: " "")
foreach(dll ${imports})
  string(TOUPPER "${dll}" dll)
  if(NOT dll IN_LIST SYSTEM_DLLS)
    message(FATAL_ERROR "${STUB} imports ${dll}, which is not a DLL of every Windows")
  endif()
endforeach()
list(JOIN imports ", " imports)
message(STATUS "${STUB} imports ${imports}")
