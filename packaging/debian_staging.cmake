# Run by cpack on its staging folder before it packs, as debhelper's
# dh_fixperms and dh_compress would on a Debian build:
# - every folder 0755, whatever the umask that made it;
# - each file of CPACK_KALEIDOSCOPE_COMPRESSED (relative to the installation
#   prefix: the manual page and the changelog) compressed in place with
#   gzip -9n, which keeps no name or time stamp, so the same sources give the
#   same package.
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
    file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
      GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()

set(prefix "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
foreach(document IN LISTS CPACK_KALEIDOSCOPE_COMPRESSED)
  if(NOT EXISTS "${prefix}/${document}")
    message(FATAL_ERROR "debian_staging: ${prefix}/${document} was not installed")
  endif()
  execute_process(COMMAND gzip -9nf "${prefix}/${document}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
