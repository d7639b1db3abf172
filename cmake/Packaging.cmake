# The Debian packages, one per kind of PC:
#   tplus-gateway: the gateway, the analyzer, tplus-db and the case-fold
#     extension of SQLite, the service, the service user and the program
#     directory; nothing of Qt WebEngine, so a headless PC stays small.
#   tplus-desktop: the desktop manager and the reports with their pages and
#     report projects; it needs the gateway package's user, program directory
#     and tplus-db.
# Each ships stripped, with its debug symbols in a -dbgsym package. The
# programs live in one folder, where they find their companions and shipped
# files; the commands on the PATH link there.
include(GNUInstallDirs)

set(TPLUS_LIBEXEC lib/tplus)
set(TPLUS_PACKAGE_RELEASE 1)
set(TPLUS_GATEWAY_PROGRAMS pellinor vesk tplus-db modem-sim)
set(TPLUS_DESKTOP_PROGRAMS tarvolin tplus-report)
set(bin ${CMAKE_BINARY_DIR}/bin)
set(pkg ${PROJECT_SOURCE_DIR}/packaging)
set(out ${CMAKE_BINARY_DIR}/packaging)

foreach(program ${TPLUS_GATEWAY_PROGRAMS})
    install(PROGRAMS ${bin}/${program} DESTINATION ${TPLUS_LIBEXEC} COMPONENT gateway)
endforeach()
install(FILES ${bin}/tplus_fold.so DESTINATION ${TPLUS_LIBEXEC} COMPONENT gateway)
foreach(program ${TPLUS_DESKTOP_PROGRAMS})
    install(PROGRAMS ${bin}/${program} DESTINATION ${TPLUS_LIBEXEC} COMPONENT desktop)
endforeach()
# The pages and report projects the desktop copies into a program directory.
install(DIRECTORY ${bin}/ DESTINATION ${TPLUS_LIBEXEC} COMPONENT desktop
        FILES_MATCHING PATTERN "*.html" PATTERN "*.js" PATTERN "*.css" PATTERN "*.png"
        PATTERN "*.rav")

function(tplus_install_commands component)
    set(link_dir ${out}/bin-${component})
    file(MAKE_DIRECTORY ${link_dir})
    foreach(program ${ARGN})
        file(CREATE_LINK ../${TPLUS_LIBEXEC}/${program} ${link_dir}/${program} SYMBOLIC)
    endforeach()
    install(DIRECTORY ${link_dir}/ DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
endfunction()
tplus_install_commands(gateway ${TPLUS_GATEWAY_PROGRAMS})
tplus_install_commands(desktop ${TPLUS_DESKTOP_PROGRAMS})

install(FILES ${pkg}/tplus-gateway.service DESTINATION lib/systemd/system COMPONENT gateway)
install(FILES ${pkg}/tplus-gateway.default DESTINATION /etc/default RENAME tplus-gateway
        COMPONENT gateway)
install(FILES ${pkg}/tarvolin.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT desktop)
install(FILES ${pkg}/tarvolin.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        COMPONENT desktop)

# Man pages and the Debian changelog go compressed, as Debian's tools leave them.
set(compressed)
function(tplus_gzip source target)
    add_custom_command(OUTPUT ${target}
        COMMAND gzip -9nc ${source} > ${target}
        DEPENDS ${source} VERBATIM)
    set_property(GLOBAL APPEND PROPERTY TPLUS_COMPRESSED ${target})
endfunction()
set(man_pages
    gateway:1:pellinor gateway:1:vesk gateway:1:tplus-db gateway:1:modem-sim
    desktop:1:tarvolin desktop:1:tplus-report
    gateway:5:modem.ini gateway:5:mail.ini gateway:5:databases.ini gateway:5:vesk.ini
    gateway:5:modem_waits.ini gateway:5:alerts.ini desktop:5:pages.ini desktop:5:pda.ini)
file(MAKE_DIRECTORY ${out}/man ${out}/doc)
foreach(entry ${man_pages})
    string(REPLACE ":" ";" parts ${entry})
    list(GET parts 0 component)
    list(GET parts 1 section)
    list(GET parts 2 page)
    if(EXISTS ${pkg}/man/${page}.${section})
        tplus_gzip(${pkg}/man/${page}.${section} ${out}/man/${page}.${section}.gz)
        install(FILES ${out}/man/${page}.${section}.gz
                DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
    endif()
endforeach()
tplus_gzip(${pkg}/debian/changelog ${out}/doc/changelog.Debian.gz)
get_property(compressed_files GLOBAL PROPERTY TPLUS_COMPRESSED)
add_custom_target(tplus_package_files ALL DEPENDS ${compressed_files})

foreach(component gateway desktop)
    set(doc ${CMAKE_INSTALL_DATADIR}/doc/tplus-${component})
    install(FILES ${pkg}/debian/copyright ${out}/doc/changelog.Debian.gz
            DESTINATION ${doc} COMPONENT ${component})
    install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${doc} COMPONENT ${component})
endforeach()
# Built here, not in Debian's archive: no bug to close.
foreach(component gateway desktop)
    file(WRITE ${out}/overrides-${component}
         "tplus-${component}: initial-upload-closes-no-bugs\n")
    install(FILES ${out}/overrides-${component} DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
            RENAME tplus-${component} COMPONENT ${component})
endforeach()
# A template program directory for the README's walk-throughs.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/site
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tplus-gateway/examples COMPONENT gateway)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tplus)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "T+ logger suite team <tplus@tplus.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL gateway desktop)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TPLUS_PACKAGE_RELEASE})
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Linked libraries from the binaries; the Qt plugins loaded at run time by name.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_GATEWAY_PACKAGE_NAME tplus-gateway)
set(CPACK_DEBIAN_GATEWAY_PACKAGE_SECTION net)
set(CPACK_DEBIAN_GATEWAY_PACKAGE_DEPENDS
    "adduser, init-system-helpers (>= 1.52), libqt6sql6-sqlite, libqt6sql6-psql, qt6-qpa-plugins")
set(CPACK_COMPONENT_GATEWAY_DESCRIPTION
   "T+ leak logger suite: SMS gateway, report analyzer and database tool
The gateway PC of a T+ leak logger site: pellinor reads the loggers' SMS
from a GSM modem and their mails from a mailbox, sorts them and queues the
answers; vesk analyzes the reports into the logger databases (SQLite files
or a PostgreSQL server); tplus-db makes, upgrades, checks and copies those
databases, and opens them in the sqlite3 or psql shell. The service
tplus-gateway runs the gateway as the user tplus in /var/lib/tplus.

This package needs no display and no web engine.")
set(CPACK_DEBIAN_GATEWAY_PACKAGE_CONTROL_EXTRA
    ${pkg}/debian/postinst ${pkg}/debian/prerm ${pkg}/debian/postrm ${pkg}/debian/conffiles)

set(CPACK_DEBIAN_DESKTOP_PACKAGE_NAME tplus-desktop)
set(CPACK_DEBIAN_DESKTOP_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_DESKTOP_PACKAGE_DEPENDS
    "tplus-gateway (= @RELEASE@), qt6-qpa-plugins, fonts-dejavu-core")
set(CPACK_COMPONENT_DESKTOP_DESCRIPTION
   "T+ leak logger suite: desktop manager and reports
The operator's PC of a T+ leak logger site: tarvolin lists the loggers and
their history, shows them on a map, imports patrols from a handheld and
from FTP, and prints reports; tplus-report makes the reports without a
window.")
# TPLUS_PACKAGE_RELEASE in cpack's environment makes a later release of the
# same programs (an upgrade to try).
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/PackageRelease.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebugPackages.cmake)
include(CPack)
