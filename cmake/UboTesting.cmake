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
