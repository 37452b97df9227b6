# tovu_embed_assets(<target> <directory>): the files under <directory>
# become <target>'s page assets, a table that tovu-asset-pack generates
# (brotli-compressed, keys in byte order, the same bytes for the same files).
function(tovu_embed_assets target directory)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${directory}/*)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}_assets.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND tovu-asset-pack ${directory} ${output}
    DEPENDS tovu-asset-pack ${files}
    COMMENT "Embedding the page of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()

# tovu_embed_manifest(<target> <assets target> <manifest>): the files the
# manifest names (frontend/assets.json) become <target>'s page assets; the
# custom target <assets target> generates them and fails on a file the
# asset pack refuses or a missing vendor file.
function(tovu_embed_manifest target assets_target manifest)
  get_filename_component(root ${manifest} DIRECTORY)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${root}/index.html ${root}/src/* ${root}/styles/* ${root}/icons/*)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}_assets.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND tovu-asset-pack --manifest ${manifest} ${output}
    DEPENDS tovu-asset-pack ${manifest} ${files} ${root}/package-lock.json
    COMMENT "Embedding the page of ${target}"
    VERBATIM)
  add_custom_target(${assets_target} DEPENDS ${output})
  add_dependencies(${target} ${assets_target})
  target_sources(${target} PRIVATE ${output})
endfunction()
