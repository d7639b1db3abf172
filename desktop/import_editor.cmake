# Patrol file import, its two menu commands and the logger editor's core:
# Qt Core and Sql only.
add_library(tarvolin_import STATIC
    ${CMAKE_CURRENT_LIST_DIR}/patrol_line.cpp
    ${CMAKE_CURRENT_LIST_DIR}/patrol_import.cpp
    ${CMAKE_CURRENT_LIST_DIR}/patrol_import_commands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/logger_editor.cpp)
target_include_directories(tarvolin_import PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(tarvolin_import PUBLIC tplus_database tplus_common tarvolin_dialogs
                      Qt6::Core Qt6::Sql)

# The logger editor window TForm5.
add_library(tarvolin_editor_window STATIC ${CMAKE_CURRENT_LIST_DIR}/logger_editor_window.cpp)
target_include_directories(tarvolin_editor_window PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(tarvolin_editor_window PUBLIC tarvolin_import Qt6::Widgets)
