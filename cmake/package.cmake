# The service package: the target tovu-package lays out TOVU.app in the
# build tree with tovu-make-package (the same layout routine the tests'
# fixture packages use) and seals it, the GUI client first, naming the team
# TOVU_SIGNING_TEAM. The seal proves the package's integrity, not who made
# it. The package is made only when asked for (or by the tests that read
# it), not by the default build, and again only when one of its programs,
# resources or face models changed; each time it gets a new build id.
set(TOVU_SIGNING_TEAM "TOVUBUILD1" CACHE STRING "The signing team the package's seal names (10 characters A-Z, 0-9)")
string(LENGTH "${TOVU_SIGNING_TEAM}" TOVU_SIGNING_TEAM_LENGTH)
if(NOT TOVU_SIGNING_TEAM_LENGTH EQUAL 10 OR NOT TOVU_SIGNING_TEAM MATCHES "^[A-Z0-9]+$")
  message(FATAL_ERROR "TOVU_SIGNING_TEAM must be 10 characters A-Z or 0-9, not \"${TOVU_SIGNING_TEAM}\"")
endif()

add_executable(tovu-make-package ${PROJECT_SOURCE_DIR}/src/platform/package/package_main.cpp)
target_link_libraries(tovu-make-package PRIVATE tovu_core)
set_target_properties(tovu-make-package PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

# The owner's face: a folder holding the face detector and recogniser under
# the names the service reads, sealed into the package's Resources/models.
# No model ships with the sources and none is downloaded; without a folder
# the package has none (and, sealed, takes none afterwards). The first
# configure takes the environment variable of the same name.
set(TOVU_FACE_MODEL_NAMES face_detection_yunet_2023mar.onnx face_recognition_sface_2021dec.onnx CACHE INTERNAL
    "The face models' names in the package: the detector, the recogniser")
set(TOVU_FACE_MODELS_DIR "$ENV{TOVU_FACE_MODELS_DIR}" CACHE PATH
    "A folder with face_detection_yunet_2023mar.onnx and face_recognition_sface_2021dec.onnx to seal into the package (empty: none)")
set(TOVU_FACE_MODEL_FILES "")
if(TOVU_FACE_MODELS_DIR)
  get_filename_component(TOVU_FACE_MODELS_DIR "${TOVU_FACE_MODELS_DIR}" ABSOLUTE)
  foreach(name IN LISTS TOVU_FACE_MODEL_NAMES)
    if(NOT EXISTS "${TOVU_FACE_MODELS_DIR}/${name}" OR IS_DIRECTORY "${TOVU_FACE_MODELS_DIR}/${name}")
      message(FATAL_ERROR "TOVU_FACE_MODELS_DIR: ${TOVU_FACE_MODELS_DIR} holds no ${name}")
    endif()
    list(APPEND TOVU_FACE_MODEL_FILES "${TOVU_FACE_MODELS_DIR}/${name}")
  endforeach()
endif()

# tovu_package(TARGET APP [FACE_MODELS DETECTOR RECOGNIZER]): the target that
# lays out and seals the package APP from the build's programs, with the two
# face model files (which may be made by the build) under the names the
# service reads; only those two files go into its models. Callable from any
# folder of the build.
function(tovu_package target app)
  cmake_parse_arguments(PARSE_ARGV 2 PACKAGE "" "" "FACE_MODELS")
  set(client_resources ${PROJECT_SOURCE_DIR}/TovuNative/resources)
  file(GLOB_RECURSE client_resource_files CONFIGURE_DEPENDS ${client_resources}/*)
  set(models_option "")
  set(models "")
  if(PACKAGE_FACE_MODELS)
    list(LENGTH PACKAGE_FACE_MODELS count)
    if(NOT count EQUAL 2)
      message(FATAL_ERROR "tovu_package: FACE_MODELS takes the detector and the recogniser")
    endif()
    set(staged ${CMAKE_CURRENT_BINARY_DIR}/${target}-models)
    foreach(from name IN ZIP_LISTS PACKAGE_FACE_MODELS TOVU_FACE_MODEL_NAMES)
      add_custom_command(
        OUTPUT ${staged}/${name}
        COMMAND ${CMAKE_COMMAND} -E copy ${from} ${staged}/${name}
        DEPENDS ${from}
        VERBATIM)
      list(APPEND models ${staged}/${name})
    endforeach()
    set(models_option --models ${staged})
  endif()
  add_custom_command(
    OUTPUT ${app}/Contents/_CodeSignature/seal.json
    COMMAND tovu-make-package ${app}
      --team ${TOVU_SIGNING_TEAM}
      --service $<TARGET_FILE:tovu-service>
      --cli $<TARGET_FILE:tovu>
      --vision $<TARGET_FILE:tovu-vision>
      --client $<TARGET_FILE:TOVUClient>
      --client-resources ${client_resources}
      --code-alert-mark ${client_resources}/code-alert-mark.png
      ${models_option}
    DEPENDS tovu-make-package tovu-service tovu tovu-vision TOVUClient ${client_resource_files} ${models}
    COMMENT "Laying out and sealing ${app}"
    VERBATIM)
  add_custom_target(${target} DEPENDS ${app}/Contents/_CodeSignature/seal.json)
endfunction()

tovu_package(tovu-package ${PROJECT_BINARY_DIR}/TOVU.app FACE_MODELS ${TOVU_FACE_MODEL_FILES})
