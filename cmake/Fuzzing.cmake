# Instruments everything this tree compiles for the fuzz harnesses: the
# coverage hooks libFuzzer steers by, AddressSanitizer and
# UndefinedBehaviorSanitizer. An undefined-behaviour report stops the run like
# a crash, so that it leaves its input behind.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TPLUS_FUZZ needs clang (CMAKE_CXX_COMPILER=clang++), "
                        "not ${CMAKE_CXX_COMPILER_ID}")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
# Qt's inline preconditions (an index within a string's size, which the
# sanitizers cannot see inside the string's spare capacity) are checked too.
add_compile_definitions(QT_FORCE_ASSERTS)
