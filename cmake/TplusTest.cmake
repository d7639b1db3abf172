# tplus_add_test(NAME name SOURCES ... LIBS ...)
# One GoogleTest executable per module; CTest runs every case with the
# offscreen platform and the path of the shared test data folder. POSTGRES:
# the program's cases need the run's PostgreSQL server (tests/CMakeLists.txt).
include(GoogleTest)
set(TPLUS_TEST_POSTGRES_DIR ${CMAKE_BINARY_DIR}/tests/postgres)
function(tplus_add_test)
    cmake_parse_arguments(T "POSTGRES" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} tplus_testsupport GTest::gtest)
    target_compile_definitions(${T_NAME} PRIVATE
        TPLUS_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
        TPLUS_TEST_SUPPORT_DIR="${PROJECT_SOURCE_DIR}/tests/support"
        TPLUS_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set(T_FIXTURES "")
    if(T_POSTGRES)
        set(T_FIXTURES FIXTURES_REQUIRED postgres)
    endif()
    gtest_discover_tests(${T_NAME}
        DISCOVERY_MODE PRE_TEST
        # One variable only: a list here would lose all but its first entry; the
        # test main sets the rest.
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                   TIMEOUT ${T_TIMEOUT} ${T_FIXTURES})
endfunction()
