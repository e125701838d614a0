# Run by cpack before it packs: without dpkg-shlibdeps the package would silently lack its Depends.
find_program(SELFDOC_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT SELFDOC_DPKG_SHLIBDEPS)
  message(FATAL_ERROR "dpkg-shlibdeps not found: it comes with the Debian package dpkg-dev")
endif()
