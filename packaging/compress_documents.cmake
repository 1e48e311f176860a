# Run by cpack after it has installed into its staging folder, before it
# packs: compresses each file of CPACK_KALEIDOSCOPE_COMPRESSED (relative to
# the installation prefix) in place with gzip -9n.
set(stage "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
foreach(document IN LISTS CPACK_KALEIDOSCOPE_COMPRESSED)
  if(NOT EXISTS "${stage}/${document}")
    message(FATAL_ERROR "compress_documents: ${stage}/${document} was not installed")
  endif()
  execute_process(COMMAND gzip -9nf "${stage}/${document}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
