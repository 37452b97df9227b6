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
