# ubo_add_gtest(NAME KIND unit|ui|e2e|fuzz SOURCES ... LIBS ... [QT_MAIN] [ENV K=V ...] [TIMEOUT s])
#
# One GoogleTest executable whose cases CTest discovers when the tests run (never at build time).
# KIND becomes the CTest label and the aggregate target tests-KIND, so a sanitizer tree can build
# and run one kind alone. QT_MAIN links a main() that creates a QApplication on the offscreen
# platform first, for tests that need an event loop or widgets.
function(ubo_add_gtest NAME)
  cmake_parse_arguments(T "QT_MAIN" "KIND;TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT T_KIND)
    message(FATAL_ERROR "ubo_add_gtest(${NAME}): KIND is required")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${NAME} ${T_SOURCES})
  target_link_libraries(${NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  if(T_QT_MAIN)
    target_link_libraries(${NAME} PRIVATE ubo_test_qtmain)
  else()
    target_link_libraries(${NAME} PRIVATE GTest::gtest_main)
  endif()
  gtest_discover_tests(${NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${T_KIND} TIMEOUT ${T_TIMEOUT}
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${T_ENV}")
  if(NOT TARGET tests-${T_KIND})
    add_custom_target(tests-${T_KIND})
  endif()
  add_dependencies(tests-${T_KIND} ${NAME})
endfunction()

# ubo_add_fuzz_target(NAME SOURCES ... LIBS ... [MUTATIONS n])
#
# One fuzz target: SOURCES define LLVMFuzzerTestOneInput (and, when it needs one, the
# LLVMFuzzerInitialize libFuzzer calls first). Every build gets the unit test NAME_fuzz_replay,
# which runs the target over the corpus/ folder beside the calling CMakeLists.txt and over MUTATIONS
# fixed mutations of each of its files (default 50). With UBO_FUZZ the libFuzzer program
# NAME_fuzzer is built as well.
function(ubo_add_fuzz_target NAME)
  cmake_parse_arguments(F "" "MUTATIONS" "SOURCES;LIBS" ${ARGN})
  if(NOT F_MUTATIONS)
    set(F_MUTATIONS 50)
  endif()
  set(common ${PROJECT_SOURCE_DIR}/tests/fuzz/common)
  add_library(${NAME}_fuzz_target OBJECT ${F_SOURCES})
  set_target_properties(${NAME}_fuzz_target PROPERTIES AUTOMOC OFF)
  target_include_directories(${NAME}_fuzz_target PUBLIC ${common})
  target_link_libraries(${NAME}_fuzz_target PUBLIC ${F_LIBS})

  ubo_add_gtest(${NAME}_fuzz_replay KIND unit SOURCES ${common}/CorpusReplayTest.cpp LIBS ${NAME}_fuzz_target)
  set_target_properties(${NAME}_fuzz_replay PROPERTIES AUTOMOC OFF)
  target_compile_definitions(${NAME}_fuzz_replay PRIVATE UBO_FUZZ_CORPUS="${CMAKE_CURRENT_SOURCE_DIR}/corpus"
                                                         UBO_FUZZ_MUTATIONS=${F_MUTATIONS} UBO_FUZZ_SUITE=${NAME}Fuzz)
  if(UBO_FUZZ)
    add_executable(${NAME}_fuzzer)
    set_target_properties(${NAME}_fuzzer PROPERTIES AUTOMOC OFF)
    target_link_libraries(${NAME}_fuzzer PRIVATE ${NAME}_fuzz_target)
    target_link_options(${NAME}_fuzzer PRIVATE -fsanitize=fuzzer)
    if(NOT TARGET fuzzers)
      add_custom_target(fuzzers)
    endif()
    add_dependencies(fuzzers ${NAME}_fuzzer)
  endif()
endfunction()
