# CPack runs this after staging the install tree and before archiving it: every
# file and folder gets the time SOURCE_DATE_EPOCH names, so the archives do not
# carry the time of the build. Without SOURCE_DATE_EPOCH the times are left.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  message(STATUS "SOURCE_DATE_EPOCH not set: package files keep their build times")
  return()
endif()
execute_process(
  COMMAND find ${CPACK_TEMPORARY_DIRECTORY} -exec touch --no-dereference --date=@$ENV{SOURCE_DATE_EPOCH} {} +
  COMMAND_ERROR_IS_FATAL ANY)
