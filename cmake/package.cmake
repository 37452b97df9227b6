# The service package: the target tovu-package lays out TOVU.app in the
# build tree with tovu-make-package (the same layout routine the tests'
# fixture packages use) and seals it, the GUI client first, naming the team
# TOVU_SIGNING_TEAM. The seal proves the package's integrity, not who made
# it. The package is made only when asked for (or by the tests that read
# it), not by the default build, and again only when one of its programs or
# resources changed; each time it gets a new build id.
set(TOVU_SIGNING_TEAM "TOVUBUILD1" CACHE STRING "The signing team the package's seal names (10 characters A-Z, 0-9)")
string(LENGTH "${TOVU_SIGNING_TEAM}" TOVU_SIGNING_TEAM_LENGTH)
if(NOT TOVU_SIGNING_TEAM_LENGTH EQUAL 10 OR NOT TOVU_SIGNING_TEAM MATCHES "^[A-Z0-9]+$")
  message(FATAL_ERROR "TOVU_SIGNING_TEAM must be 10 characters A-Z or 0-9, not \"${TOVU_SIGNING_TEAM}\"")
endif()

add_executable(tovu-make-package ${PROJECT_SOURCE_DIR}/src/platform/package/package_main.cpp)
target_link_libraries(tovu-make-package PRIVATE tovu_core)
set_target_properties(tovu-make-package PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

set(TOVU_PACKAGE ${PROJECT_BINARY_DIR}/TOVU.app)
set(TOVU_CLIENT_RESOURCES ${PROJECT_SOURCE_DIR}/TovuNative/resources)
file(GLOB_RECURSE TOVU_CLIENT_RESOURCE_FILES CONFIGURE_DEPENDS ${TOVU_CLIENT_RESOURCES}/*)
add_custom_command(
  OUTPUT ${TOVU_PACKAGE}/Contents/_CodeSignature/seal.json
  COMMAND tovu-make-package ${TOVU_PACKAGE}
    --team ${TOVU_SIGNING_TEAM}
    --service $<TARGET_FILE:tovu-service>
    --cli $<TARGET_FILE:tovu>
    --vision $<TARGET_FILE:tovu-vision>
    --client $<TARGET_FILE:TOVUClient>
    --client-resources ${TOVU_CLIENT_RESOURCES}
    --code-alert-mark ${TOVU_CLIENT_RESOURCES}/code-alert-mark.png
  DEPENDS tovu-make-package tovu-service tovu tovu-vision TOVUClient ${TOVU_CLIENT_RESOURCE_FILES}
  COMMENT "Laying out and sealing TOVU.app"
  VERBATIM)
add_custom_target(tovu-package DEPENDS ${TOVU_PACKAGE}/Contents/_CodeSignature/seal.json)
