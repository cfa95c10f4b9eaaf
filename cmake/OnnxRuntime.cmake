# Imports the ONNX Runtime that scripts/setup.sh unpacked into third_party/onnxruntime.
set(ONNXRUNTIME_ROOT "${PROJECT_SOURCE_DIR}/third_party/onnxruntime" CACHE PATH "Unpacked ONNX Runtime")
set(_ort_lib "${ONNXRUNTIME_ROOT}/lib/libonnxruntime.so.1")
if(NOT EXISTS "${_ort_lib}" OR NOT EXISTS "${ONNXRUNTIME_ROOT}/include/onnxruntime_cxx_api.h")
  message(FATAL_ERROR "ONNX Runtime not found in ${ONNXRUNTIME_ROOT}: run scripts/setup.sh first")
endif()

# The library's SONAME is libonnxruntime.so.1: stage it under that name beside our own libraries.
set(_ort_stage "${CMAKE_BINARY_DIR}/lib")
file(MAKE_DIRECTORY "${_ort_stage}")
file(COPY_FILE "${_ort_lib}" "${_ort_stage}/libonnxruntime.so.1" ONLY_IF_DIFFERENT)
file(CREATE_LINK libonnxruntime.so.1 "${_ort_stage}/libonnxruntime.so" SYMBOLIC)

add_library(onnxruntime::onnxruntime SHARED IMPORTED GLOBAL)
set_target_properties(onnxruntime::onnxruntime PROPERTIES
  IMPORTED_LOCATION "${_ort_stage}/libonnxruntime.so.1"
  IMPORTED_SONAME "libonnxruntime.so.1"
  INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${ONNXRUNTIME_ROOT}/include"
  INTERFACE_INCLUDE_DIRECTORIES "${ONNXRUNTIME_ROOT}/include")
