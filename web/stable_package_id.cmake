# cmake -DLOADER=FILE -DDATA=FILE -P stable_package_id.cmake
#
# Emscripten's file packager names each build of the packed data by a random UUID, written into
# the program's loader (LOADER) as "package_uuid"; only its preload cache, which the page does
# not use, reads it. This names the data by a UUID drawn from its contents instead, so that the
# same sources give the same loader byte for byte, and another data file another name.

file(READ ${LOADER} loader)
file(SHA256 ${DATA} digest)
string(UUID package_uuid NAMESPACE 6ba7b811-9dad-11d1-80b4-00c04fd430c8 NAME "pinwheel.data ${digest}"
       TYPE SHA1)
string(REGEX REPLACE "\"package_uuid\":\"[0-9a-f-]+\"" "\"package_uuid\":\"${package_uuid}\""
       stable "${loader}")
if(NOT stable MATCHES "\"package_uuid\":\"${package_uuid}\"")
    message(FATAL_ERROR "${LOADER} names its data by no package_uuid: the packager has changed")
endif()
if(NOT stable STREQUAL loader)
    file(WRITE ${LOADER} "${stable}")
endif()
