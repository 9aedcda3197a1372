# cmake -DPAGE_FOLDER=DIR -DTEMPLATE=FILE -P write_service_worker.cmake
#
# Writes DIR/service_worker.js from the template: @PAGE_FILES@ becomes the list of every file in
# DIR (but the worker itself), @PAGE_VERSION@ a digest of their names and contents. The same
# files give the same worker byte for byte; any change gives another, and so a new cache.

file(GLOB_RECURSE files RELATIVE ${PAGE_FOLDER} ${PAGE_FOLDER}/*)
list(REMOVE_ITEM files service_worker.js)
list(SORT files)
set(listing "")
set(names "  './',\n")
foreach(name ${files})
    file(SHA256 ${PAGE_FOLDER}/${name} digest)
    string(APPEND listing "${name} ${digest}\n")
    string(APPEND names "  '${name}',\n")
endforeach()
string(SHA256 version "${listing}")
string(SUBSTRING ${version} 0 16 PAGE_VERSION)
string(STRIP "${names}" PAGE_FILES)
configure_file(${TEMPLATE} ${PAGE_FOLDER}/service_worker.js @ONLY)
