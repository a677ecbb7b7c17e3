# Shared build rules: every module, test and benchmark target goes through these functions.

if(SELVO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -O0)
  add_link_options(-fsanitize=address,undefined)
  # Test programs carry their sanitizer settings with them.
  set(SELVO_SANITIZER_OPTIONS ${PROJECT_SOURCE_DIR}/tests/support/SanitizerOptions.cpp)
endif()

# libFuzzer coverage for every library; the harnesses link the fuzzer's own main.
if(SELVO_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer -g -O1)
  add_link_options(-fsanitize=address,undefined)
  # Test programs carry their sanitizer settings with them.
  set(SELVO_SANITIZER_OPTIONS ${PROJECT_SOURCE_DIR}/tests/support/SanitizerOptions.cpp)
endif()

# Warnings for our own code only (third-party headers come in as SYSTEM).
function(selvo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(SELVO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# selvo_module(NAME [QT] [DEPENDS targets...])
# A static library from every .cpp under src/NAME/, headers included as "NAME/File.h".
# QT runs moc and rcc over the module (QObject classes, .qrc resources).
function(selvo_module name)
  cmake_parse_arguments(ARG "QT" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  add_library(${name} STATIC ${sources})
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  selvo_warnings(${name})
endfunction()

# selvo_gtest(NAME [SOURCES files...] [DEPENDS targets...])
# One GoogleTest executable; without SOURCES it takes every .cpp in the calling folder.
function(selvo_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_executable(${name} ${ARG_SOURCES} ${SELVO_SANITIZER_OPTIONS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} TestSupport GTest::gmock GTest::gtest_main)
  selvo_warnings(${name})
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "${SELVO_TEST_ENVIRONMENT}" TIMEOUT 600)
endfunction()

# selvo_qtest(NAME SOURCES files... [DEPENDS targets...])
# One Qt Test executable run offscreen.
function(selvo_qtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${SELVO_SANITIZER_OPTIONS})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} TestSupport Qt6::Test)
  selvo_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${SELVO_TEST_ENVIRONMENT}" TIMEOUT 600)
endfunction()

# selvo_benchmark(NAME SOURCES files... [DEPENDS targets...])
function(selvo_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS})
  selvo_warnings(${name})
endfunction()
