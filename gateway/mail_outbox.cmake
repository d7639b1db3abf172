# The gateway's mail intake (POP3 on VMime) and outgoing SMS. Included by
# gateway/CMakeLists.txt once pellinor_core exists.
pkg_check_modules(VMIME REQUIRED IMPORTED_TARGET vmime)

add_library(pellinor_mail_outbox STATIC
    ${CMAKE_CURRENT_LIST_DIR}/mail_entry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mail_intake.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mail_pop3_client.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mail_sorted_ids.cpp
    ${CMAKE_CURRENT_LIST_DIR}/outbox_queue.cpp
    ${CMAKE_CURRENT_LIST_DIR}/outbox_sender.cpp)
target_include_directories(pellinor_mail_outbox PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(pellinor_mail_outbox
    PUBLIC pellinor_core tplus_common Qt6::Core
    PRIVATE PkgConfig::VMIME)
