# Run by the tests of zentor_forbid_link: fails when FOUND names a library.
if(FOUND)
  string(REPLACE ";" ", " names "${FOUND}")
  message(FATAL_ERROR "${TARGET} links libraries built from ${FOLDER}/: ${names}")
endif()
message(STATUS "${TARGET} links nothing built from ${FOLDER}/")
