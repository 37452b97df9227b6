# tovu_embed_text(<target> <file> <namespace> <function>): <target> gets
# `std::string_view <namespace>::<function>()`, the bytes of <file> as they
# stand, made again whenever <file> changes. Run as a script
# (cmake -DINPUT= -DOUTPUT= -DNAMESPACE= -DFUNCTION= -P embed_text.cmake) it
# writes that source file.
if(CMAKE_SCRIPT_MODE_FILE)
  file(READ ${INPUT} text)
  # A raw string literal holds the text unchanged; its closing sequence
  # must not occur in it.
  set(delimiter "tovu_text")
  string(FIND "${text}" ")${delimiter}\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${INPUT} holds the closing sequence of its literal")
  endif()
  file(WRITE ${OUTPUT}.new "// Made by cmake/embed_text.cmake from ${INPUT}; not to be edited.\n"
    "#include <string_view>\n\n"
    "namespace ${NAMESPACE} {\n\n"
    "std::string_view ${FUNCTION}() {\n"
    "  static constexpr char kText[] = R\"${delimiter}(${text})${delimiter}\";\n"
    "  return std::string_view(kText, sizeof kText - 1);\n"
    "}\n\n"
    "}  // namespace ${NAMESPACE}\n")
  file(RENAME ${OUTPUT}.new ${OUTPUT})
  return()
endif()

set(TOVU_EMBED_TEXT_SCRIPT ${CMAKE_CURRENT_LIST_FILE})
function(tovu_embed_text target file namespace function)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${function}.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${file} -DOUTPUT=${output} -DNAMESPACE=${namespace} -DFUNCTION=${function}
      -P ${TOVU_EMBED_TEXT_SCRIPT}
    DEPENDS ${file} ${TOVU_EMBED_TEXT_SCRIPT}
    COMMENT "Embedding ${file}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
