# The Debian package: the programs and everything shipped beside them in one
# folder (pages, report projects), commands on the PATH, the gateway service,
# the desktop entry, man pages, and the scripts that make the service user and
# the program directory.
include(GNUInstallDirs)

set(TPLUS_PROGRAMS pellinor vesk tarvolin tplus-db tplus-report modem-sim)
set(TPLUS_LIBEXEC lib/tplus)

# Everything the build puts beside the executables, benchmarks left out.
install(DIRECTORY ${CMAKE_BINARY_DIR}/bin/ DESTINATION ${TPLUS_LIBEXEC}
        USE_SOURCE_PERMISSIONS
        PATTERN "bench_*" EXCLUDE)

# Commands on the PATH link to the programs' folder, where they find their
# companions and shipped files.
set(link_dir ${CMAKE_BINARY_DIR}/packaging/bin)
file(MAKE_DIRECTORY ${link_dir})
foreach(program ${TPLUS_PROGRAMS})
    file(CREATE_LINK ../${TPLUS_LIBEXEC}/${program} ${link_dir}/${program} SYMBOLIC)
endforeach()
install(DIRECTORY ${link_dir}/ DESTINATION ${CMAKE_INSTALL_BINDIR})

set(pkg ${PROJECT_SOURCE_DIR}/packaging)
install(FILES ${pkg}/tplus-gateway.service DESTINATION lib/systemd/system)
install(FILES ${pkg}/tplus-gateway.default DESTINATION /etc/default RENAME tplus-gateway)
install(FILES ${pkg}/tarvolin.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${pkg}/tarvolin.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(program ${TPLUS_PROGRAMS})
    install(FILES ${pkg}/man/${program}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
install(FILES ${pkg}/man/alerts.ini.5 DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tplus)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "T+ logger suite team <tplus@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "T+ leak logger suite: SMS gateway, report analyzer, desktop manager")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME tplus_${PROJECT_VERSION}_amd64.deb)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# Linked libraries from the binaries; the Qt plugins loaded at run time by name.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "adduser, libqt6sql6-sqlite, libqt6sql6-psql, qt6-qpa-plugins, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${pkg}/debian/postinst ${pkg}/debian/prerm ${pkg}/debian/postrm ${pkg}/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
